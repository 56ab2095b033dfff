// A box blur that never reads outside the image: the mean of the
// (2 radius + 1)^2 texels around each one.
#version 130
uniform sampler2D inputTexture;
uniform float radius;  // texels on each side (plugin.parameter)
in vec2 vPlace;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(inputTexture, 0));
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;  // (s, t): where the image ends
    vec2 lowest = 0.5 * texel;
    vec2 highest = imageEnd - 0.5 * texel;
    int reach = int(radius + 0.5);

    vec4 sum = vec4(0.0);
    for (int y = -reach; y <= reach; ++y)
        for (int x = -reach; x <= reach; ++x)
            sum += texture(inputTexture, clamp(gl_TexCoord[0].st + vec2(x, y) * texel, lowest, highest));
    gl_FragColor = sum / float((2 * reach + 1) * (2 * reach + 1));
}
