#include "shader_plugin/Instance.h"

#include <string>

#include "platform/Alert.h"
#include "platform/FileRead.h"
#include "shader_plugin/GLErrors.h"
#include "shader_plugin/ShaderGuard.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {
namespace {

constexpr GLsizei kInfoLogSize = 1024;  // terminating NUL included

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
    // TIME counts from the moment the instance exists, not from the start
    // of a build that may have waited for the shader check.
    mBuilt = std::chrono::steady_clock::now();
}

bool Instance::build()
{
    drainHostGLErrors(HostCall::InstantiateGL, mOwnerPlugin->displayName());

    const Plugin& plugin = *mOwnerPlugin;
    // Reserved up front so that appending a compiled shader cannot throw.
    mShaders.reserve(plugin.geometryShaders().size() + plugin.vertexShaders().size() +
                     plugin.fragmentShaders().size());
    // Every file is read before any is compiled, so that the set can be
    // checked whole in the helper first. Reading stops at a file that cannot
    // be read; the files before it are still checked and compiled first, so
    // that an earlier compile error is the one shown, as when each file was
    // read just before its compile.
    std::vector<SourceFile> sources;
    UnreadableFile unreadable;
    readShaderList(plugin.geometryShaders(), GL_GEOMETRY_SHADER, sources, unreadable) &&
        readShaderList(plugin.vertexShaders(), GL_VERTEX_SHADER, sources, unreadable) &&
        readShaderList(plugin.fragmentShaders(), GL_FRAGMENT_SHADER, sources, unreadable);
    const bool complete = unreadable.path == nullptr;
    if (!sources.empty() && !shaderSetMayBeCompiled(sources, complete, plugin.displayName())) return false;
    for (const SourceFile& source : sources)
        if (!compileShader(source)) return false;
    if (!complete) {
        const std::string text = cannotOpenText(*unreadable.path, unreadableReason(unreadable.status, TextFileKind::Shader));
        platform::alert(text.c_str(), "Can't open shader file");
        return false;
    }
    if (mShaders.empty()) return false;  // nothing configured: no alert

    // While a geometry shader is active OpenGL draws no quads.
    if (!plugin.geometryShaders().empty()) mPrimitive = GL_TRIANGLE_FAN;
    return linkProgram();
}

bool Instance::readShaderList(const ShaderList& pList, GLenum pType, std::vector<SourceFile>& pSources,
                              UnreadableFile& pUnreadable)
{
    for (const std::string& path : pList) {
        // Only a regular file (or a link to one) of at most
        // kShaderFileLimit bytes, read without waiting: a pipe would block
        // the host until something writes to it, and a device such as
        // /dev/zero never ends.
        SourceFile source{&path, pType, {}};
        const platform::FileReadStatus read = platform::readRegularFile(path, kShaderFileLimit, source.text);
        if (read != platform::FileReadStatus::Read) {
            pUnreadable = UnreadableFile{&path, read};
            return false;
        }
        pSources.push_back(std::move(source));
    }
    return true;
}

bool Instance::compileShader(const SourceFile& pSource)
{
    const GLuint shader = glCreateShader(pSource.type);
    if (shader == 0) return false;

    // One string, ending at its first NUL, as the file's text would in C.
    const GLchar* text = pSource.text.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        GLchar log[kInfoLogSize] = {};
        glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
        glDeleteShader(shader);
        platform::alert(log, pSource.path->c_str());
        return false;
    }
    mShaders.push_back(shader);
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
