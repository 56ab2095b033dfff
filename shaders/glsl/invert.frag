// Inverts the colours and keeps the alpha.
#version 130
uniform sampler2D inputTexture;
in vec2 vPlace;

void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
    vec4 colour = texture(inputTexture, inside);
    gl_FragColor = vec4(1.0 - colour.rgb, colour.a);
}
