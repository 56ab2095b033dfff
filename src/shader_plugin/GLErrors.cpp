#include "shader_plugin/GLErrors.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/Alert.h"

namespace shader_plugin {

void CheckGLErrors()
{
    // No count limit: an implementation keeps at most one flag per error
    // code, and reading a flag clears it.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        platform::alert(reinterpret_cast<const char*>(gluErrorString(error)), "OpenGL Error");
}

}  // namespace shader_plugin
