// Sobel edge magnitude of the luma, white edges on black.
#version 130
uniform sampler2D inputTexture;
uniform float strength;  // gain on the magnitude (plugin.parameter)
in vec2 vPlace;

float lumaAt(vec2 pCoord, vec2 pLowest, vec2 pHighest)
{
    vec3 colour = texture(inputTexture, clamp(pCoord, pLowest, pHighest)).rgb;
    return dot(colour, vec3(0.2126, 0.7152, 0.0722));
}

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(inputTexture, 0));
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;
    vec2 lowest = 0.5 * texel;
    vec2 highest = imageEnd - 0.5 * texel;
    vec2 at = gl_TexCoord[0].st;

    float l[9];
    for (int i = 0; i < 9; ++i)
        l[i] = lumaAt(at + vec2(i % 3 - 1, i / 3 - 1) * texel, lowest, highest);
    float gx = (l[2] + 2.0 * l[5] + l[8]) - (l[0] + 2.0 * l[3] + l[6]);
    float gy = (l[6] + 2.0 * l[7] + l[8]) - (l[0] + 2.0 * l[1] + l[2]);
    float edge = clamp(strength * length(vec2(gx, gy)), 0.0, 1.0);
    gl_FragColor = vec4(vec3(edge), 1.0);
}
