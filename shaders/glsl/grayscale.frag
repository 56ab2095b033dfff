// Luma with the Rec. 709 weights.
#version 130
uniform sampler2D inputTexture;
in vec2 vPlace;

void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
    vec4 colour = texture(inputTexture, inside);
    float luma = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(vec3(luma), colour.a);
}
