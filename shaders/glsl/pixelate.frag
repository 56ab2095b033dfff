// Blocks of 8 by 8 texels, each the colour at its centre.
#version 130
uniform sampler2D inputTexture;
in vec2 vPlace;

const float kBlock = 8.0;

void main()
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;
    vec2 texelAt = gl_TexCoord[0].st * size;
    vec2 centre = (floor(texelAt / kBlock) + 0.5) * kBlock;
    vec2 coord = min(centre / size, imageEnd - 0.5 / size);
    gl_FragColor = texture(inputTexture, coord);
}
