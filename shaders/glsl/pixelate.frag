// Square blocks, each the colour at its centre.
#version 130
uniform sampler2D inputTexture;
uniform float block;  // the blocks' side in texels (plugin.parameter)
in vec2 vPlace;

void main()
{
    vec2 size = vec2(textureSize(inputTexture, 0));
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;
    vec2 texelAt = gl_TexCoord[0].st * size;
    vec2 centre = (floor(texelAt / block) + 0.5) * block;
    vec2 coord = min(centre / size, imageEnd - 0.5 / size);
    // At level 0: neighbouring pixels on either side of a block edge read
    // texels a block apart, which would make the GPU take this for a
    // minification there and, with the nearest filter many hosts set for it,
    // draw the edges as a grid of lines when the host scales the output up.
    gl_FragColor = textureLod(inputTexture, coord, 0.0);
}
