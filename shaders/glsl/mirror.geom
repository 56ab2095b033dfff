// Geometry shaders receive the quad as triangles. Each one is emitted twice,
// squeezed into the left half as it is and into the right half mirrored, so
// the image faces itself across the middle.
#version 150 compatibility
layout(triangles) in;
layout(triangle_strip, max_vertices = 6) out;
in vec2 vCornerPlace[];  // from mirror.vert, passed on as vPlace
out vec2 vPlace;
uniform bool vertical;  // mirror top and bottom instead (plugin.parameter)

void emitSqueezed(float pMirror)
{
    for (int i = 0; i < 3; ++i) {
        vec4 position = gl_in[i].gl_Position;
        if (vertical)
            position.y = pMirror * (position.y - position.w) * 0.5;
        else
            position.x = pMirror * (position.x - position.w) * 0.5;
        gl_Position = position;
        gl_TexCoord[0] = gl_in[i].gl_TexCoord[0];
        vPlace = vCornerPlace[i];
        EmitVertex();
    }
    EndPrimitive();
}

void main()
{
    emitSqueezed(1.0);   // x from -1..1 to -1..0
    emitSqueezed(-1.0);  // x from -1..1 to 1..0
}
