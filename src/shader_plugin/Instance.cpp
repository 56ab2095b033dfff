// Building an instance: its shader files read, checked in the helper,
// compiled and linked, and what its passes need made; and its release.
// (Its frames are InstanceFrame.cpp's, what it gives the shader besides the
// input InstanceInputs.cpp's, a Shadertoy or glslViewer shader's part of
// the build InstanceDialects.cpp's: one class, in parts of one purpose.)
#include "shader_plugin/Instance.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "isf/LineMap.h"
#include "isf/Translation.h"
#include "shader_plugin/IsfParameters.h"

#include "platform/Alert.h"
#include "platform/Diagnostic.h"
#include "platform/FileRead.h"
#include "shader_plugin/GLErrors.h"
#include "shader_plugin/InfoLog.h"
#include "shader_plugin/ShaderCheck.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

// Allocates nothing: the text is put together in a fixed buffer.
void alertBuildFailure(const char* pPluginName, bool pMemory, const char* pWhat) noexcept
{
    char text[600];
    if (pMemory)
        std::snprintf(text, sizeof text,
                      "Out of memory building %s: its shader files and their check did not fit in the memory left. "
                      "Close other effects or programs, or make the shader files smaller, then create the effect "
                      "again.",
                      pPluginName);
    else
        std::snprintf(text, sizeof text, "%s could not be built: %s. Create the effect again.", pPluginName, pWhat);
    platform::alert(text, pMemory ? "Out of memory" : "Build failed");
}

Instance::Instance(Plugin* pPlugin, const ffgl::Word* pInput)
    : InstanceBase(pPlugin, pInput),
      mConfiguration(pPlugin->configuration()),
      mIsf(pPlugin->isfEffect()),
      mNeedsInput(pPlugin->pluginInfo().PluginType != ffgl::FF_SOURCE),
      mFrameErrors(pPlugin->displayName()),
      mClock(pPlugin->displayName())
{
}

std::unique_ptr<Instance> Instance::create(Plugin* pPlugin, const ffgl::Word* pInput)
{
    std::unique_ptr<Instance> instance(new Instance(pPlugin, pInput));
    if (!instance->prepareAndBuild()) return nullptr;
    // TIME counts from the moment the instance exists, not from the start
    // of a build that may have waited for the shader check.
    instance->mClock.start();
    return instance;
}

bool Instance::prepareAndBuild()
{
    try {
        mEventFired.assign(mParams.size(), 0);
        // A position given in pixels starts where the file puts it in this
        // instance's viewport, which the plugin's default could only guess.
        const auto& parameters = mConfiguration.mParameters;
        for (std::size_t i = 0; i < parameters.size() && i < mParams.size(); ++i) {
            if (!parameters[i].mInPixels) continue;
            const float size = static_cast<float>(parameters[i].mComponent == 0 ? mViewport.width : mViewport.height);
            const float pixels = parameters[i].mDefault * kNominalRenderSize[parameters[i].mComponent];
            if (size > 0.0f) mParams[i].mValue = std::clamp(pixels / size, 0.0f, 1.0f);
        }
        return build();
    } catch (const std::bad_alloc&) {
        // Out of memory while reading a file, growing mShaders or checking
        // the set: the destructor still releases what was created, and no
        // lock or turn is held past its scope.
        alertBuildFailure(mFrameErrors.pluginName(), true, nullptr);
    } catch (const std::length_error&) {
        alertBuildFailure(mFrameErrors.pluginName(), true, nullptr);
    } catch (const std::exception& pError) {
        alertBuildFailure(mFrameErrors.pluginName(), false, pError.what());
    } catch (...) {
        alertBuildFailure(mFrameErrors.pluginName(), false, "an unknown error");
    }
    return false;
}

bool Instance::build()
{
    mFrameErrors.drainHostErrors(ffgl::Code::InstantiateGL);

    const pack::Configuration& lists = mConfiguration;
    // Every file is read before any is compiled, so that the set can be
    // checked whole in the helper first. Reading stops at a file that cannot
    // be read; the files before it are still checked and compiled first, so
    // that an earlier compile error is the one shown, as when each file was
    // read just before its compile.
    std::vector<SourceFile> sources;
    UnreadableFile unreadable;
    isf::Translation translation;
    if (!lists.mIsfFile.empty()) {
        // A refused ISF file was alerted when the plugin loaded.
        if (mIsf == nullptr || !mIsf->readSources(translation, sources)) return false;
    }
    isf::DialectSource dialect;
    if (!lists.mShadertoyFiles.empty() || !lists.mGlslViewerFile.empty()) {
        readDialectSource(dialect, sources, unreadable);
    }
    const std::size_t listed = sources.size();
    readShaderList(lists.mGeometryShaders, GL_GEOMETRY_SHADER, sources, unreadable) &&
        readShaderList(lists.mVertexShaders, GL_VERTEX_SHADER, sources, unreadable) &&
        readShaderList(lists.mFragmentShaders, GL_FRAGMENT_SHADER, sources, unreadable);
    // The INI's own files may use the built-ins without declaring them.
    std::vector<isf::DialectSource> declared(sources.size() - listed);
    for (std::size_t i = listed; i < sources.size(); ++i) {
        std::optional<isf::DialectSource> prepared = isf::declareMissingBuiltIns(sources[i].mText);
        if (!prepared) continue;
        isf::DialectSource& kept = declared[i - listed];
        kept = std::move(*prepared);
        sources[i].mText = std::move(kept.mText);
        sources[i].mLines = &kept.mLines;
    }
    // Reserved before the first compile, so that appending a compiled shader
    // cannot throw.
    mShaders.reserve(sources.size());
    const bool complete = unreadable.mPath == nullptr;
    ShaderSetCheck check(sources, complete, mFrameErrors.pluginName(), mDrawCheck);
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!check.mayCompile(i) || !compileShader(sources[i])) return false;
    if (!complete) {
        alertUnreadableShader(*unreadable.mPath, unreadable.mStatus);
        return false;
    }
    if (mShaders.empty()) return false;  // nothing configured: no alert

    // While a geometry shader is active OpenGL draws no quads.
    if (!lists.mGeometryShaders.empty()) mPrimitive = GL_TRIANGLE_FAN;
    if (!check.mayLink() || !linkProgram()) return false;
    check.handOverToDraw();
    return true;
}

bool Instance::readShaderList(const pack::ShaderList& pList, GLenum pType, std::vector<SourceFile>& pSources,
                              UnreadableFile& pUnreadable)
{
    for (const std::string& path : pList) {
        // Only a regular file (or a link to one) of at most
        // kShaderFileLimit bytes, read without waiting: a pipe would block
        // the host until something writes to it, and a device such as
        // /dev/zero never ends.
        SourceFile source{&path, pType, {}};
        const platform::FileReadStatus read = platform::readRegularFile(path, pack::kShaderFileLimit, source.mText);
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
    const GLuint shader = glCreateShader(pSource.mType);
    if (shader == 0) return false;

    // One string, ending at its first NUL, as the file's text would in C.
    const GLchar* text = pSource.mText.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::string log = shaderInfoLog(shader);
        // A translated source's log names the lines of the user's file, and
        // of several files the one its first message is about.
        const std::string* caption = pSource.mPath;
        if (pSource.mParts != nullptr && pSource.mLines != nullptr) {
            const auto part = static_cast<std::size_t>(isf::firstLoggedPart(log, *pSource.mLines));
            if (part < pSource.mParts->size()) caption = &(*pSource.mParts)[part];
        }
        if (pSource.mLines != nullptr) log = isf::mapLogLines(log, *pSource.mLines);
        glDeleteShader(shader);
        platform::alert(log.c_str(), caption->c_str());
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
    // Immediate mode's glVertex is attribute 0, which an ISF stage of a
    // GLSL version without gl_Vertex reads under this name.
    if (mIsf != nullptr) glBindAttribLocation(mProgram, 0, isf::kPositionAttribute);
    glLinkProgram(mProgram);

    GLint status = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        if (mIsf != nullptr && mIsf->plan().needsPasses() && !preparePasses()) return false;
        const bool dialect = !mConfiguration.mShadertoyFiles.empty() || !mConfiguration.mGlslViewerFile.empty();
        if (dialect && !prepareChannels()) return false;
        const float renderSize[2] = {static_cast<float>(mViewport.width), static_cast<float>(mViewport.height)};
        mInputs.lookUp(mProgram, mConfiguration.mParameters, mFrameErrors.pluginName(), renderSize,
                       mPasses ? mPasses->uniformNames()
                               : mChannels ? mChannels->uniformNames() : std::vector<std::string>{});
        CheckGLErrors();
        return true;
    }
    platform::alert(programInfoLog(mProgram).c_str(), "Linker Error");
    return false;
}

bool Instance::preparePasses()
{
    std::vector<DecodedImage> imported;
    if (!mIsf->readImportedImages(imported)) return false;
    mPasses = std::make_unique<PassRunner>();
    std::string fault;
    if (!mPasses->prepare(mProgram, mIsf->plan(), imported, fault)) {
        const std::string text = mIsf->path() + ": " + fault;
        platform::alert(text.c_str(), "Can't run ISF file");
        return false;
    }
    mPassSizes.assign(mIsf->plan().mPasses.size(), PassSize{1, 1});
    const std::vector<isf::Input>& inputs = mIsf->document().mInputs;
    for (const isf::PassPlan& pass : mIsf->plan().mPasses) {
        std::array<std::optional<isf::SizeExpression>, 2>& sides = mSizeExpressions.emplace_back();
        if (!pass.mWidth.empty()) sides[0].emplace(pass.mWidth, inputs);
        if (!pass.mHeight.empty()) sides[1].emplace(pass.mHeight, inputs);
    }
    // The parameters whose values the expressions read, by input.
    mInputValues.assign(inputs.size(), 0.0);
    for (const isf::Input& input : inputs) {
        std::int32_t first = -1;
        for (std::size_t p = 0; p < mConfiguration.mParameters.size() && first < 0; ++p)
            if (mConfiguration.mParameters[p].uniformName() == input.mName) first = static_cast<std::int32_t>(p);
        mInputParameter.push_back(first);
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTextureSize);
    for (const isf::ImageSource& image : mIsf->plan().mImages)
        if (image.mOrigin == isf::ImageOrigin::Audio) {
            const std::string note = std::string(mFrameErrors.pluginName()) + ": " + mIsf->path() + ": input " +
                                     image.mName + " takes audio, which FreeFrame GL does not carry: it samples " +
                                     std::to_string(image.mSamples) + " samples of silence";
            platform::writeDiagnostic(note.c_str());
        }
    return true;
}

Instance::~Instance()
{
    // Its textures and framebuffer first, while the program is still there.
    mPasses.reset();
    mChannels.reset();
    if (mProgram != 0) {
        for (GLuint shader : mShaders) glDetachShader(mProgram, shader);
        glDeleteProgram(mProgram);
        mProgram = 0;
    }
    for (GLuint shader : mShaders) glDeleteShader(shader);
    mShaders.clear();
}

}  // namespace shader_plugin
