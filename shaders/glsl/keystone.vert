// A vertex warp: the quad tilts back like a projected screen, its top 0.75
// of its bottom's width. Homogeneous coordinates that are linear in the
// corner's position make a true perspective image, so the rasteriser keeps
// the picture straight across the quad's two triangles.
#version 130
out vec2 vPlace;  // for the fragment shader, as image_quad.vert gives it

uniform float lean;  // 1/7 by default: (1 - lean) / (1 + lean) = 0.75 (plugin.parameter)

void main()
{
    vec2 corner = gl_Vertex.xy;
    vec4 tilted = vec4((1.0 - lean) * corner.x, 0.9 * (corner.y + lean), 0.0, 1.0 + lean * corner.y);
    gl_Position = gl_ModelViewProjectionMatrix * tilted;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    vPlace = corner * 0.5 + 0.5;
}
