// The quad a FreeFrame GL frame is drawn with: the whole viewport, in
// immediate mode, its texture coordinates taking the part of the input's
// texture that holds the image (Width/HardwareWidth across, Height/
// HardwareHeight up; 1 and 1 for a texture the image fills). The plugin
// draws its frames with it, the shader check's helper its trial draw (so
// that what the helper draws is what the host will), and the host's own
// pass-through and probe plugin theirs. Include it after the OpenGL header
// the file uses (GLEW's or the system's).
#pragma once

namespace ffgl {

// pPrimitive: GL_QUADS, or GL_TRIANGLE_FAN while a geometry shader takes
// triangles.
inline void drawFrameQuad(GLenum pPrimitive, double pS, double pT)
{
    glBegin(pPrimitive);
    glTexCoord2d(0, 0);
    glVertex2d(-1, -1);
    glTexCoord2d(pS, 0);
    glVertex2d(1, -1);
    glTexCoord2d(pS, pT);
    glVertex2d(1, 1);
    glTexCoord2d(0, pT);
    glVertex2d(-1, 1);
    glEnd();
}

}  // namespace ffgl
