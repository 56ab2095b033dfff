// The input as it is, sampled only inside the image (see image_quad.vert).
#version 130
uniform sampler2D inputTexture;  // never set: samplers start on unit 0
in vec2 vPlace;

void main()
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 inside = clamp(gl_TexCoord[0].st, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
    gl_FragColor = texture(inputTexture, inside);
}
