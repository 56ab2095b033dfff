// CheckGLErrors against Mesa's OpenGL (llvmpipe) in a surfaceless EGL
// compatibility context, with alerts taken from standard error.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "shader_plugin/GLErrors.h"  // GLEW's header first, which gives OpenGL's
#include "ffglhost/AlertCapture.h"
#include "ffglhost/linux/EglContext.h"

namespace {

// Mesa keeps a single error flag: whatever fails after the first error is
// lost, so its queue never holds two errors. Drivers that keep one flag per
// error code do report several, and for them this executable's glGetError,
// which CheckGLErrors is linked against, hands out scripted codes before
// asking the real implementation.
std::deque<GLenum> sScriptedErrors;
int sGetErrorCalls = 0;

}  // namespace

extern "C" GLenum glGetError(void)
{
    ++sGetErrorCalls;
    if (!sScriptedErrors.empty()) {
        const GLenum error = sScriptedErrors.front();
        sScriptedErrors.pop_front();
        return error;
    }
    static const auto sReal = reinterpret_cast<GLenum (*)()>(dlsym(RTLD_NEXT, "glGetError"));
    return sReal();
}

namespace {

using ffglhost::Alert;

class CheckGLErrorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        while (glGetError() != GL_NO_ERROR) {}
        sScriptedErrors.clear();
        sGetErrorCalls = 0;
    }

    std::vector<Alert> checkCapturingAlerts()
    {
        ffglhost::AlertCapture capture;
        capture.setPassThrough([this](std::string_view pOther) { mOther += pOther; });
        capture.capture([] { shader_plugin::CheckGLErrors(); });
        return capture.takeAlerts();
    }

    ffglhost::EglContext mContext;
    std::string mOther;  // anything written besides alert blocks
};

TEST_F(CheckGLErrorsTest, ShowsNothingWhenNoErrorIsQueued)
{
    EXPECT_TRUE(checkCapturingAlerts().empty());
    EXPECT_EQ(sGetErrorCalls, 1);
    EXPECT_EQ(mOther, "");
}

TEST_F(CheckGLErrorsTest, ShowsMesasErrorWithGluTextAndEmptiesTheQueue)
{
    glEnable(0xFFFF);           // invalid enumerant: the one Mesa keeps
    glBindTexture(0x1234, 1);   // a second fault, dropped by Mesa

    const std::vector<Alert> expected = {{"OpenGL Error", "invalid enumerant"}};
    EXPECT_EQ(checkCapturingAlerts(), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(mOther, "");
}

TEST_F(CheckGLErrorsTest, ShowsEveryQueuedErrorInTheOrderReported)
{
    sScriptedErrors = {GL_INVALID_VALUE, GL_OUT_OF_MEMORY};
    glEnable(0xFFFF);  // and a real one after them

    const std::vector<Alert> expected = {
        {"OpenGL Error", "invalid value"},
        {"OpenGL Error", "out of memory"},
        {"OpenGL Error", "invalid enumerant"},
    };
    EXPECT_EQ(checkCapturingAlerts(), expected);
    EXPECT_EQ(sGetErrorCalls, 4);  // stopped at the first GL_NO_ERROR
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every code glGetError can give, in the words Mesa's GLU has for it
// (gluErrorString), and a code it has none for, which the alert still names
// as an error rather than alerting no text at all.
TEST_F(CheckGLErrorsTest, NamesEveryErrorInGlusWords)
{
    struct Case {
        GLenum mError;
        const char* mText;
    };
    const Case cases[] = {
        {GL_INVALID_ENUM, "invalid enumerant"},
        {GL_INVALID_VALUE, "invalid value"},
        {GL_INVALID_OPERATION, "invalid operation"},
        {GL_STACK_OVERFLOW, "stack overflow"},
        {GL_STACK_UNDERFLOW, "stack underflow"},
        {GL_OUT_OF_MEMORY, "out of memory"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "invalid framebuffer operation"},
        {GL_TABLE_TOO_LARGE, "table too large"},
        {0x0507, "unknown error"},  // GL_CONTEXT_LOST, which GLU does not know
    };
    std::vector<Alert> expected;
    for (const Case& c : cases) {
        sScriptedErrors.push_back(c.mError);
        expected.push_back({"OpenGL Error", c.mText});
    }
    EXPECT_EQ(checkCapturingAlerts(), expected);
}

// Errors the host left are cleared without an alert, and noted once per
// process for each error and call. One test, since the notes are the
// process's to give once.
TEST_F(CheckGLErrorsTest, HostErrorsAreNotedOncePerErrorAndCallAndNeverAlerted)
{
    auto drain = [](ffgl::Code pCall) {
        ffglhost::AlertCapture capture;
        std::string notes;
        capture.setPassThrough([&notes](std::string_view pOther) { notes += pOther; });
        capture.capture([pCall] { shader_plugin::drainHostGLErrors(pCall, "Glow"); });
        EXPECT_TRUE(capture.takeAlerts().empty());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return notes;
    };

    sScriptedErrors = {GL_INVALID_VALUE};
    glEnable(0xFFFF);
    EXPECT_EQ(drain(ffgl::Code::ProcessOpenGL),
              "Glow: OpenGL error \"invalid value\" (0x0501) was already queued when the host's code 17 "
              "(process OpenGL) reached the plugin; it is the host's, so it was cleared without an alert "
              "(noted once while the library is loaded)\n"
              "Glow: OpenGL error \"invalid enumerant\" (0x0500) was already queued when the host's code 17 "
              "(process OpenGL) reached the plugin; it is the host's, so it was cleared without an alert "
              "(noted once while the library is loaded)\n");

    sScriptedErrors = {GL_INVALID_VALUE};
    glEnable(0xFFFF);
    EXPECT_EQ(drain(ffgl::Code::ProcessOpenGL), "");  // both noted already

    sScriptedErrors = {GL_INVALID_VALUE};
    const std::string atBuild = drain(ffgl::Code::InstantiateGL);
    EXPECT_NE(atBuild.find("\"invalid value\" (0x0501) was already queued when the host's code 18 (instantiate GL)"),
              std::string::npos)
        << atBuild;
}

}  // namespace
