// One instance of the shader plugin: the program linked from the configured
// shader files, drawn over the viewport on every frame.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "ffgl/InstanceBase.h"
#include "shader_plugin/GLErrors.h"
#include "shader_plugin/Plugin.h"

namespace shader_plugin {

// Construction, drawing and destruction need the host's context current:
// the same one, or one sharing its objects, for the instance's whole life.
class Instance : public ffgl::InstanceBase {
public:
    // Compiles the geometry, vertex and fragment lists, in that order, and
    // links them into one program. On failure, alerted where the user should
    // see it, writes FF_FAIL into the input word; the caller then destroys
    // the instance, which releases whatever was created.
    Instance(Plugin* pPlugin, ffgl::Word* pInput);
    ~Instance() override;

    void processOpenGL(ffgl::Word* pInput) override;

private:
    bool build();
    bool compileShaderList(const ShaderList& pList, GLenum pType);
    bool linkProgram();

    Plugin* mOwnerPlugin;
    GLuint mProgram = 0;
    std::vector<GLuint> mShaders;  // compiled, in compilation order
    GLenum mPrimitive = GL_QUADS;  // a fan while a geometry shader takes triangles
    FrameGLErrors mFrameErrors;
};

}  // namespace shader_plugin
