#include "shader_plugin/Instance.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Alert.h"
#include "shader_plugin/GLErrors.h"

namespace shader_plugin {
namespace {

constexpr GLsizei kInfoLogSize = 1024;  // terminating NUL included

// The whole file as text, or false when it cannot be opened or read. Only a
// regular file (or a link to one) is opened: a pipe would block the host
// until something writes to it, and a device such as /dev/zero never ends.
bool readShaderFile(const std::string& pPath, std::string& pSource)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(pPath, error)) return false;
    std::ifstream file(pPath);
    if (!file.is_open()) return false;
    try {
        pSource.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !file.bad();
}

}  // namespace

Instance::Instance(Plugin* pPlugin, ffgl::Word* pInput) : InstanceBase(pPlugin, pInput), mOwnerPlugin(pPlugin), mFrameErrors(pPlugin->displayName())
{
    bool built = false;
    try {
        mEventFired.assign(mParams.size(), 0);
        built = build();
    } catch (...) {
        // Out of memory while reading a file or growing mShaders: the
        // destructor still releases what was created.
    }
    if (!built) *pInput = ffgl::FF_FAIL;
}

bool Instance::build()
{
    drainHostGLErrors(HostCall::InstantiateGL, mOwnerPlugin->displayName());

    const Plugin& plugin = *mOwnerPlugin;
    // Reserved up front so that appending a compiled shader cannot throw.
    mShaders.reserve(plugin.geometryShaders().size() + plugin.vertexShaders().size() +
                     plugin.fragmentShaders().size());
    if (!compileShaderList(plugin.geometryShaders(), GL_GEOMETRY_SHADER)) return false;
    if (!compileShaderList(plugin.vertexShaders(), GL_VERTEX_SHADER)) return false;
    if (!compileShaderList(plugin.fragmentShaders(), GL_FRAGMENT_SHADER)) return false;
    if (mShaders.empty()) return false;  // nothing configured: no alert

    // While a geometry shader is active OpenGL draws no quads.
    if (!plugin.geometryShaders().empty()) mPrimitive = GL_TRIANGLE_FAN;
    return linkProgram();
}

bool Instance::compileShaderList(const ShaderList& pList, GLenum pType)
{
    for (const std::string& path : pList) {
        std::string source;
        if (!readShaderFile(path, source)) {
            platform::alert(path.c_str(), "Can't open shader file");
            return false;
        }
        const GLuint shader = glCreateShader(pType);
        if (shader == 0) return false;

        // One string, ending at its first NUL, as the file's text would in C.
        const GLchar* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);

        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE) {
            GLchar log[kInfoLogSize] = {};
            glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
            glDeleteShader(shader);
            platform::alert(log, path.c_str());
            return false;
        }
        mShaders.push_back(shader);
    }
    return true;
}

bool Instance::linkProgram()
{
    mProgram = glCreateProgram();
    if (mProgram == 0) return false;
    for (GLuint shader : mShaders) glAttachShader(mProgram, shader);
    glLinkProgram(mProgram);

    GLint status = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        mInputs.lookUp(mProgram, mOwnerPlugin->parameters(), mOwnerPlugin->displayName());
        CheckGLErrors();
        return true;
    }
    GLchar log[kInfoLogSize] = {};
    glGetProgramInfoLog(mProgram, kInfoLogSize, nullptr, log);
    platform::alert(log, "Linker Error");
    return false;
}

Instance::~Instance()
{
    if (mProgram != 0) {
        for (GLuint shader : mShaders) glDetachShader(mProgram, shader);
        glDeleteProgram(mProgram);
        mProgram = 0;
    }
    for (GLuint shader : mShaders) glDeleteShader(shader);
    mShaders.clear();
}

}  // namespace shader_plugin
