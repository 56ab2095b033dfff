// A vertex warp: the quad leans back like a projected screen, narrower at
// the top, and the fixed-function rasteriser does the rest.
#version 120

void main()
{
    vec2 corner = gl_Vertex.xy;
    float narrowing = 0.25 * (corner.y + 1.0) * 0.5;  // 0 at the bottom, 0.25 at the top
    vec4 warped = vec4(corner.x * (1.0 - narrowing), corner.y * 0.9, 0.0, 1.0);
    // The perspective divide keeps the texture straight along the lean.
    float w = 1.0 - narrowing;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(warped.xy * w, 0.0, w);
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
