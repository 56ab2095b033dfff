// For effects that read neighbouring texels. The host may allocate the input
// larger than the image (for example at power-of-two sizes); the image then
// fills only texture coordinates 0..s by 0..t and the rest is padding.
// vPlace runs 0..1 over the quad while the texture coordinate runs 0..s and
// 0..t, so a fragment shader recovers (s, t) as their ratio and can keep its
// neighbours inside the image (see imageTexel in the shaders that use it).
#version 130
out vec2 vPlace;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    vPlace = gl_Vertex.xy * 0.5 + 0.5;
}
