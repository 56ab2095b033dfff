#include "shader_plugin/Instance.h"

#include <string>

#include "platform/Alert.h"
#include "platform/FileRead.h"
#include "shader_plugin/GLErrors.h"
#include "shader_plugin/InfoLog.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

Instance::Instance(Plugin* pPlugin, ffgl::Word* pInput)
    : InstanceBase(pPlugin, pInput), mConfiguration(pPlugin->configuration()), mFrameErrors(pPlugin->displayName())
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
    mFrameErrors.drainHostErrors(HostCall::InstantiateGL);

    const Configuration& lists = mConfiguration;
    // Reserved up front so that appending a compiled shader cannot throw.
    mShaders.reserve(lists.mGeometryShaders.size() + lists.mVertexShaders.size() + lists.mFragmentShaders.size());
    if (!compileShaderList(lists.mGeometryShaders, GL_GEOMETRY_SHADER)) return false;
    if (!compileShaderList(lists.mVertexShaders, GL_VERTEX_SHADER)) return false;
    if (!compileShaderList(lists.mFragmentShaders, GL_FRAGMENT_SHADER)) return false;
    if (mShaders.empty()) return false;  // nothing configured: no alert

    // While a geometry shader is active OpenGL draws no quads.
    if (!lists.mGeometryShaders.empty()) mPrimitive = GL_TRIANGLE_FAN;
    return linkProgram();
}

bool Instance::compileShaderList(const ShaderList& pList, GLenum pType)
{
    for (const std::string& path : pList) {
        // Only a regular file (or a link to one) of at most
        // kShaderFileLimit bytes, read without waiting: a pipe would block
        // the host until something writes to it, and a device such as
        // /dev/zero never ends.
        std::string source;
        const platform::FileReadStatus read = platform::readRegularFile(path, kShaderFileLimit, source);
        if (read != platform::FileReadStatus::Read) {
            const std::string text = cannotOpenText(path, unreadableReason(read, TextFileKind::Shader));
            platform::alert(text.c_str(), "Can't open shader file");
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
            const std::string log = shaderInfoLog(shader);
            glDeleteShader(shader);
            platform::alert(log.c_str(), path.c_str());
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
        mInputs.lookUp(mProgram, mConfiguration.mParameters, mFrameErrors.pluginName());
        CheckGLErrors();
        return true;
    }
    platform::alert(programInfoLog(mProgram).c_str(), "Linker Error");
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
