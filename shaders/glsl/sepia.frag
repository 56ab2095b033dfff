// The classic sepia tone matrix.
#version 130
uniform sampler2D inputTexture;
uniform float amount;  // 0: the input, 1: full sepia (plugin.parameter)
in vec2 vPlace;

void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
    vec4 colour = texture(inputTexture, inside);
    vec3 sepia = vec3(dot(colour.rgb, vec3(0.393, 0.769, 0.189)),
                      dot(colour.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(colour.rgb, vec3(0.272, 0.534, 0.131)));
    gl_FragColor = vec4(mix(colour.rgb, min(sepia, 1.0), amount), colour.a);
}
