// Host call sequences through the real plugMain, with a real Mesa context
// current throughout. The instance word, and the input word of code 19, is
// 0, a live handle (one that code 18 gave and code 19 has not taken back), a
// handle already released, or any word at all: only a live handle may be
// acted on, and every other word must get FF_FAIL without being read.
// Records are built here, in this program's own memory, from the input's
// bytes.
//
// An input is a list of steps (at most kMaxSteps), each one opcode byte and
// its fields (ByteReader: missing bytes read as 0):
//   0..20        that code          21, 22   code 21, code 0xFFFFFFFF
//   23           a code given by the next 4 bytes
//   24           queue an OpenGL error, as a careless host leaves one
//   25           put fragment variant (next byte) in place (ShaderVariants)
//   26..31       codes 17, 18, 19, 17, 8, 20 again, to reach instances often
// then, for a code: a byte choosing the instance word (0; 1..223 a live
// handle; 224..239 a released one; 240..255 the next 8 bytes as the word)
// and the code's input (see the call functions).
//
// Every reply is checked against what the interface promises, alerts
// included, and after the input every handle is released and no shader or
// program object may be left in the context.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ByteReader.h"
#include "FuzzSupport.h"
#include "ShaderVariants.h"
#include "ffgl/FreeFrame.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"
#include "platform/ModulePath.h"
#include "pack/ConfigPath.h"

extern "C" ffgl::Word plugMain(std::uint32_t pCode, ffgl::Word pInput, ffgl::Word pInstance);

namespace {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;
using ffgl::Word;
using ffglhost::Alert;
using fuzz::require;

constexpr std::size_t kMaxSteps = 64;
constexpr std::size_t kMaxLiveInstances = 4;  // every instance compiles two shaders
constexpr std::size_t kMaxReleased = 8;       // released handles kept for stale calls

// The host side, made once per process.
struct Host {
    std::unique_ptr<ffglhost::GLContext> mContext;
    std::unique_ptr<ffglhost::FrameRenderer> mRenderer;
    std::unique_ptr<ffglhost::InputTexture> mTexture;
    ffglhost::AlertCapture mAlerts;
    PFNGLISSHADERPROC mIsShader = nullptr;
    PFNGLISPROGRAMPROC mIsProgram = nullptr;
    Word mInfoRecord = 0;
    Word mExtendedRecord = 0;
};
Host* sHost = nullptr;

GLint glInteger(GLenum pName)
{
    GLint value = -1;
    glGetIntegerv(pName, &value);
    return value;
}

// The name the context gives its next shader object: Mesa counts names up,
// so every object made after a call to this has a larger one.
GLuint nextObjectName()
{
    const GLuint probe = sHost->mContext->gl().CreateShader(GL_FRAGMENT_SHADER);
    sHost->mContext->gl().DeleteShader(probe);
    return probe;
}

void drainGLErrors()
{
    while (glGetError() != GL_NO_ERROR) {}
}

class Session {
public:
    explicit Session(fuzz::ByteReader& pInput) : mInput(pInput)
    {
        drainGLErrors();
        mVariant = &fuzz::installShaderVariant(0);
        sHost->mRenderer->beginFrame();
        mFirstName = nextObjectName();
    }

    void run()
    {
        for (std::size_t step = 0; step < kMaxSteps && !mInput.atEnd(); ++step) runStep();
        finish();
    }

private:
    void runStep()
    {
        const std::uint8_t opcode = mInput.byte() % 32;
        switch (opcode) {
        case 21: callCode(21); return;
        case 22: callCode(0xFFFFFFFFu); return;
        case 23: callCode(mInput.value<std::uint32_t>()); return;
        case 24: queueGLError(); return;
        case 25: mVariant = &fuzz::installShaderVariant(mInput.byte()); return;
        case 26: case 29: callCode(17); return;
        case 27: callCode(18); return;
        case 28: callCode(19); return;
        case 30: callCode(8); return;
        case 31: callCode(20); return;
        default: callCode(opcode); return;
        }
    }

    void callCode(std::uint32_t pCode)
    {
        switch (pCode) {
        case 8: setParameter(); return;
        case 17: processFrame(); return;
        case 18: instantiate(); return;
        case 19: release(); return;
        case 20: setTime(); return;
        default: numericCall(pCode); return;
        }
    }

    // 0, a live handle, a released one, or any word.
    Word chooseHandle()
    {
        const std::uint8_t choice = mInput.byte();
        if (choice == 0) return 0;
        if (choice >= 0xF0) return mInput.value<Word>();
        if (choice >= 0xE0) return mReleased.empty() ? 0 : mReleased[choice % mReleased.size()];
        return mLive.empty() ? 0 : mLive[(choice - 1u) % mLive.size()];
    }

    // A word may name a live instance by chance: a released address that a
    // new instance took again, or random bytes that hit one.
    bool isLive(Word pWord) const { return std::find(mLive.begin(), mLive.end(), pWord) != mLive.end(); }

    Word call(std::uint32_t pCode, Word pInput, Word pInstance)
    {
        Word reply = FF_FAIL;
        sHost->mAlerts.capture([&] { reply = plugMain(pCode, pInput, pInstance); });
        mAlerts = sHost->mAlerts.takeAlerts();
        return reply;
    }

    // Alerts of the last call other than those for errors the host queued.
    std::vector<Alert> ownAlerts() const
    {
        std::vector<Alert> own;
        for (const Alert& alert : mAlerts) {
            if (alert.mCaption == "OpenGL Error") {
                require(mErrorQueued, "an OpenGL Error alert although the host queued no error");
                continue;
            }
            own.push_back(alert);
        }
        return own;
    }

    void requireNoAlert(std::uint32_t pCode) const
    {
        const std::vector<Alert> own = ownAlerts();
        if (!own.empty()) fuzz::fail("code " + std::to_string(pCode) + " alerted " + own[0].mCaption + ": " + own[0].mText);
    }

    // Codes whose input word is a number, or not read at all.
    void numericCall(std::uint32_t pCode)
    {
        const Word instance = chooseHandle();
        const Word input = mInput.value<Word>();
        const Word reply = call(pCode, input, instance);
        requireNoAlert(pCode);
        const std::uint32_t argument = ffgl::low32(input);
        switch (pCode) {
        case 0:
            require(reply == sHost->mInfoRecord, "code 0 gave another address");
            return;
        case 13:
            require(reply == sHost->mExtendedRecord, "code 13 gave another address");
            return;
        case 1:
        case 2:
            require(reply == FF_SUCCESS, "code 1 or 2 failed with the context current");
            return;
        case 4:
            require(reply == 0, "code 4 counted parameters the plugin does not have");
            return;
        case 10: {
            const bool offered = argument == 4 || argument == 5 || argument == 10 || argument == 11;
            require(reply == (offered ? 1u : 0u), "code 10 gave a capability answer other than its table's");
            return;
        }
        case 16:
            require(reply == (isLive(instance) ? 1u : FF_FAIL),
                    "code 16 did not answer 1 on a live instance, FF_FAIL on any other word");
            return;
        default:  // 3, 5, 6, 7, 9, 11, 12, 14, 15 and everything above 20
            if (reply != FF_FAIL) fuzz::fail("code " + std::to_string(pCode) + " did not answer FF_FAIL");
            return;
        }
    }

    void setParameter()
    {
        const Word instance = chooseHandle();
        const bool withRecord = mInput.flag();
        const bool withText = mInput.flag();
        const std::string text = mInput.text();
        ffgl::SetParameterStruct record{mInput.value<std::uint32_t>(), 0};
        record.NewParameterValue = withText ? ffgl::fromAddress(text.c_str()) : mInput.value<std::uint32_t>();
        const Word reply = call(8, withRecord ? ffgl::fromAddress(&record) : 0, instance);
        requireNoAlert(8);
        require(reply == FF_FAIL, "code 8 set a parameter the plugin does not have");
    }

    void setTime()
    {
        const Word instance = chooseHandle();
        const bool withRecord = mInput.flag();
        double seconds = mInput.value<double>();
        const Word reply = call(20, withRecord ? ffgl::fromAddress(&seconds) : 0, instance);
        requireNoAlert(20);
        require(reply == (isLive(instance) && withRecord ? FF_SUCCESS : FF_FAIL),
                "code 20 answered against its record or instance word");
    }

    // One texture record: none, the host's real input, or any sizes and name.
    ffgl::TextureStruct* chooseTexture(ffgl::TextureStruct& pStorage)
    {
        switch (mInput.byte() % 3) {
        case 0: return nullptr;
        case 1: pStorage = sHost->mTexture->record(); return &pStorage;
        default: break;
        }
        pStorage.Width = mInput.value<std::uint32_t>();
        pStorage.Height = mInput.value<std::uint32_t>();
        pStorage.HardwareWidth = mInput.value<std::uint32_t>();
        pStorage.HardwareHeight = mInput.value<std::uint32_t>();
        switch (mInput.byte() % 3) {
        case 0: pStorage.Handle = 0; break;
        case 1: pStorage.Handle = sHost->mTexture->name(); break;
        default:
            // Any name the context does not use: binding it makes a texture
            // of it, which goes again when the input ends. A name in use is
            // the host's own framebuffer texture or the input, and drawing
            // from the texture being drawn into is the host's mistake.
            pStorage.Handle = mInput.value<std::uint32_t>();
            if (pStorage.Handle != 0 && glIsTexture(pStorage.Handle))
                pStorage.Handle = sHost->mTexture->name();
            else if (pStorage.Handle != 0)
                mInventedTextures.push_back(pStorage.Handle);
            break;
        }
        return &pStorage;
    }

    void processFrame()
    {
        const Word instance = chooseHandle();
        const bool withRecord = mInput.flag();
        const std::uint32_t count = mInput.byte() % 5;
        const bool withArray = mInput.flag();
        ffgl::TextureStruct storage[4]{};
        ffgl::TextureStruct* entries[4]{};
        for (std::uint32_t i = 0; i < std::max(count, 1u); ++i) entries[i] = chooseTexture(storage[i]);
        const ffgl::ProcessOpenGLStruct record{count, withArray ? entries : nullptr, mInput.value<std::uint32_t>()};

        const Word reply = call(17, withRecord ? ffgl::fromAddress(&record) : 0, instance);
        requireNoAlert(17);
        const bool drawable = isLive(instance) && withRecord && count == 1 && withArray && entries[0] != nullptr &&
                              entries[0]->HardwareWidth != 0 && entries[0]->HardwareHeight != 0;
        require(reply == (drawable ? FF_SUCCESS : FF_FAIL), "code 17 answered against its record");
        require(glInteger(GL_CURRENT_PROGRAM) == 0, "a frame left a program in use");
        if (drawable) {
            require(glInteger(GL_ACTIVE_TEXTURE) == GL_TEXTURE0, "a frame left another texture unit active");
            require(glInteger(GL_TEXTURE_BINDING_2D) == 0, "a frame left a texture bound");
        }
    }

    void instantiate()
    {
        const Word instance = chooseHandle();  // not looked at by code 18
        const bool withRecord = mInput.flag();
        ffgl::ViewportStruct viewport = mInput.value<ffgl::ViewportStruct>();
        if (mLive.size() >= kMaxLiveInstances) return;

        const Word reply = call(18, withRecord ? ffgl::fromAddress(&viewport) : 0, instance);
        const std::vector<Alert> own = ownAlerts();
        if (mVariant->mBuilds) {
            if (!own.empty()) fuzz::fail("a good build alerted " + own[0].mCaption + ": " + own[0].mText);
            require(reply != FF_FAIL && reply != 0, "code 18 failed on shaders that build");
            require(std::find(mLive.begin(), mLive.end(), reply) == mLive.end(), "code 18 gave a live handle again");
            mLive.push_back(reply);
        } else {
            require(reply == FF_FAIL, "code 18 gave a handle for shaders that do not build");
            if (own.size() != 1 || own[0].mCaption != mVariant->mFailureCaption)
                fuzz::fail(std::string("the variant \"") + mVariant->mName + "\" did not give exactly one \"" +
                           mVariant->mFailureCaption + "\" alert");
        }
    }

    void release()
    {
        const Word instance = chooseHandle();
        const Word input = chooseHandle();
        const Word named = instance != 0 ? instance : input;
        const bool live = isLive(named);
        const Word reply = call(19, input, instance);
        requireNoAlert(19);
        require(reply == (live ? FF_SUCCESS : FF_FAIL), "code 19 answered against its handle");
        if (!live) return;
        mLive.erase(std::find(mLive.begin(), mLive.end(), named));
        if (mReleased.size() == kMaxReleased) mReleased.erase(mReleased.begin());
        mReleased.push_back(named);
    }

    void queueGLError()
    {
        if (mInput.flag())
            glEnable(0xFFFF);                       // GL_INVALID_ENUM
        else
            glPixelStorei(GL_UNPACK_ALIGNMENT, 3);  // GL_INVALID_VALUE
        mErrorQueued = true;
    }

    // What a host does before it lets go of the plugin, and the checks
    // that nothing stayed behind.
    void finish()
    {
        for (const Word handle : mLive) {
            require(call(19, 0, handle) == FF_SUCCESS, "code 19 failed on a live handle");
            requireNoAlert(19);
        }
        mLive.clear();
        const GLuint lastName = nextObjectName();
        for (GLuint name = mFirstName + 1; name < lastName; ++name)
            if (sHost->mIsShader(name) || sHost->mIsProgram(name))
                fuzz::fail("object " + std::to_string(name) + " outlived every instance");
        if (!mInventedTextures.empty())
            glDeleteTextures(static_cast<GLsizei>(mInventedTextures.size()), mInventedTextures.data());
        drainGLErrors();
    }

    fuzz::ByteReader& mInput;
    std::vector<Word> mLive;
    std::vector<Word> mReleased;  // the last handles that code 19 took back, oldest first
    std::vector<Alert> mAlerts;
    std::vector<GLuint> mInventedTextures;
    const fuzz::ShaderVariant* mVariant = nullptr;
    bool mErrorQueued = false;
    GLuint mFirstName = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::keepReportsOnStartingStderr();
    ffglhost::AlertCapture::requestStderrAlerts();
    fuzz::enterScratchDirectory("shadeweaver-plugmain-fuzz");
    std::filesystem::create_directory("shaders");
    // The plugin is linked into this program, so its INI is named after it.
    fuzz::writeShaderPack(pack::deriveConfigPath(platform::modulePath()));

    sHost = new Host;
    std::atexit([] {
        delete sHost;
        sHost = nullptr;
    });
    sHost->mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
    sHost->mRenderer = std::make_unique<ffglhost::FrameRenderer>(*sHost->mContext, 16, 16);
    sHost->mTexture = std::make_unique<ffglhost::InputTexture>(ffglhost::makeTestPattern(8, 8));
    sHost->mIsShader = reinterpret_cast<PFNGLISSHADERPROC>(eglGetProcAddress("glIsShader"));
    sHost->mIsProgram = reinterpret_cast<PFNGLISPROGRAMPROC>(eglGetProcAddress("glIsProgram"));

    // The first call builds the plugin and reads the INI; codes 0 and 13
    // must give these same addresses for the rest of the process.
    sHost->mAlerts.capture([] {
        sHost->mInfoRecord = plugMain(0, 0, 0);
        sHost->mExtendedRecord = plugMain(13, 0, 0);
    });
    const std::vector<Alert> alerts = sHost->mAlerts.takeAlerts();
    if (!alerts.empty()) fuzz::fail("loading the fuzzer's own INI alerted " + alerts[0].mCaption + ": " + alerts[0].mText);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    fuzz::ByteReader input(pData, pSize);
    Session(input).run();
    return 0;
}
