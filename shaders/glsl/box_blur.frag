// A 5x5 box blur that never reads outside the image.
#version 130
uniform sampler2D inputTexture;
in vec2 vPlace;

const int kRadius = 2;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(inputTexture, 0));
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;  // (s, t): where the image ends
    vec2 lowest = 0.5 * texel;
    vec2 highest = imageEnd - 0.5 * texel;

    vec4 sum = vec4(0.0);
    for (int y = -kRadius; y <= kRadius; ++y)
        for (int x = -kRadius; x <= kRadius; ++x)
            sum += texture(inputTexture, clamp(gl_TexCoord[0].st + vec2(x, y) * texel, lowest, highest));
    gl_FragColor = sum / float((2 * kRadius + 1) * (2 * kRadius + 1));
}
