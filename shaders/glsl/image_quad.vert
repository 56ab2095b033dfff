// The vertex shader for effects that sample the input. The host may allocate
// the input larger than the image (for example at power-of-two sizes); the
// image then fills only texture coordinates 0..s by 0..t and the rest is
// padding. vPlace runs 0..1 over the quad while the texture coordinate runs
// 0..s and 0..t, so a fragment shader recovers (s, t) as their ratio and
// keeps every sample half a texel inside the image:
//
//     vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
//     vec2 inside = clamp(coord, halfTexel, gl_TexCoord[0].st / vPlace - halfTexel);
//
// Without that, a host that draws the output larger than the input sees a
// seam at the image's edges: linear filtering there mixes in the padding on
// one side and the texture's border on the other.
#version 130
out vec2 vPlace;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    vPlace = gl_Vertex.xy * 0.5 + 0.5;
}
