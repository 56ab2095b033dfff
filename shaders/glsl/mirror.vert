// Hands the quad's corners to the mirror geometry shader unchanged, with
// their place on the quad as image_quad.vert gives it.
#version 150 compatibility
out vec2 vCornerPlace;  // the geometry shader passes it on as vPlace

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    vCornerPlace = gl_Vertex.xy * 0.5 + 0.5;
}
