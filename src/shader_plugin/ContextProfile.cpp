#include "shader_plugin/ContextProfile.h"

#include <GL/glew.h>

#include <cstdio>

namespace shader_plugin {
namespace {

// The version at the start of GL_VERSION: "4.5 (Core Profile) Mesa 22.3.6"
// and "2.1 Mesa 22.3.6" alike. False when it does not start so.
bool contextVersion(const char* pVersion, int& pMajor, int& pMinor)
{
    return pVersion != nullptr && std::sscanf(pVersion, "%d.%d", &pMajor, &pMinor) == 2;
}

}  // namespace

std::string immediateModeRefusal()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!contextVersion(version, major, minor)) return {};
    // The profile can be asked for only from OpenGL 3.2 on; asking an older
    // context would queue GL_INVALID_ENUM.
    if (major < 3 || (major == 3 && minor < 2)) return {};
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if ((profile & GL_CONTEXT_CORE_PROFILE_BIT) == 0) return {};
    return std::string("This plugin draws in immediate mode (glBegin; gl_Vertex and gl_MultiTexCoord0 in its "
                       "shaders), which an OpenGL core-profile context does not offer, and the host's context is "
                       "one: OpenGL ") +
           version +
           ".\nNo instance is made. The host must create a compatibility-profile context for this plugin.";
}

}  // namespace shader_plugin
