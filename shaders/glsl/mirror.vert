// Hands the quad's corners to the mirror geometry shader unchanged.
#version 150 compatibility

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
