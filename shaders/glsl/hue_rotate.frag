// Turns every colour's hue around the grey axis as time goes on, keeping
// its luma and saturation.
#version 130
uniform sampler2D inputTexture;
uniform float TIME;    // seconds, set by the plugin
uniform float speed;   // turns a second (plugin.parameter)
uniform float offset;  // a fixed turn added, in turns (plugin.parameter)
in vec2 vPlace;

void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
    vec4 colour = texture(inputTexture, inside);

    // Rodrigues' rotation about (1, 1, 1) / sqrt(3).
    float angle = 6.2831853 * (speed * TIME + offset);
    vec3 axis = vec3(0.57735027);
    float c = cos(angle);
    vec3 turned = colour.rgb * c + cross(axis, colour.rgb) * sin(angle) + axis * dot(axis, colour.rgb) * (1.0 - c);
    gl_FragColor = vec4(clamp(turned, 0.0, 1.0), colour.a);
}
