// The host's own OpenGL contexts: what the default EGL one offers, making
// contexts current and releasing them, and GLX failing clearly without a
// display.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HostTestSupport.h"
#include "ffglhost/linux/EglContext.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/HostError.h"

namespace {

using ffglhost::ContextKind;
using ffglhost::createContext;

// An X display number that nothing serves here.
std::string unusedDisplay()
{
    // A number counts as taken when either its socket or its lock file exists, since one can be
    // there without the other. With only /tmp/.X5000-lock present, the result is ":5001".
    for (int number = 5000; number < 6000; ++number)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return ":" + std::to_string(number);
    return ":5999";
}

TEST(EglContext, IsACurrentCompatibilityProfileContextWithoutADisplay)
{
    // Must come before createContext, so that the context is made with DISPLAY unset. The old
    // value returns when the test ends.
    host_test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    const auto context = createContext(ContextKind::Egl);
    ASSERT_TRUE(context->isCurrent());
    EXPECT_EQ(context->kind(), ContextKind::Egl);

    // Starts at 0 so that a query that writes nothing fails the bit test below.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << profile;
    EXPECT_NE(context->description().find("Compatibility Profile"), std::string::npos) << context->description();
    EXPECT_NE(context->gl().GenFramebuffers, nullptr);
}

TEST(EglContext, ACoreProfileContextIsOpenGL33CoreWithoutImmediateMode)
{
    // Constructed directly because the profile is a constructor argument, while the createContext
    // calls in these tests pass only a kind and a display.
    ffglhost::EglContext context(ffglhost::GLProfile::Core);
    ASSERT_TRUE(context.isCurrent());
    EXPECT_EQ(context.profile(), ffglhost::GLProfile::Core);
    GLint profile = 0, major = 0, minor = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << "profile mask " << profile;
    // Folds the version into one number, so 3.3 gives 33 and 4.6 gives 46. A driver may answer a
    // 3.3 request with a later compatible version, hence "at least".
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_NE(context.description().find("Core Profile"), std::string::npos) << context.description();
    EXPECT_NE(context.gl().GenFramebuffers, nullptr);
    // glGetError hands back one recorded error per call and clears it. Emptying them first means
    // the check below sees only what glBegin and glEnd raise.
    while (glGetError() != GL_NO_ERROR) {}
    glBegin(GL_TRIANGLES);  // gone in a core profile
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

TEST(EglContext, ReleaseLeavesNoContextCurrentAndMakeCurrentBringsItBack)
{
    const auto context = createContext(ContextKind::Egl);
    // The context object still exists after this. Both it and OpenGL itself are asked, so
    // isCurrent cannot merely repeat what the object remembers.
    context->releaseCurrent();
    EXPECT_FALSE(context->isCurrent());
    EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "OpenGL answers without a context";

    context->makeCurrent();
    EXPECT_TRUE(context->isCurrent());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

TEST(EglContext, OnlyOneOfTwoContextsIsCurrentAtATime)
{
    const auto first = createContext(ContextKind::Egl);
    const auto second = createContext(ContextKind::Egl);
    // A thread has one current context, so creating the second takes that place from the first
    // without any explicit release.
    EXPECT_TRUE(second->isCurrent());
    EXPECT_FALSE(first->isCurrent());
    first->makeCurrent();
    EXPECT_TRUE(first->isCurrent());
    EXPECT_FALSE(second->isCurrent());
}

// An environment display of nullopt unsets DISPLAY, and an empty argument leaves the choice to the
// environment. mExpected is only a part of the message.
struct GlxFailureCase {
    const char* mName;
    std::optional<std::string> mEnvironmentDisplay;
    std::string mDisplayArgument;
    std::string mExpected;
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const GlxFailureCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class GlxFailureTest : public ::testing::TestWithParam<GlxFailureCase> {};

TEST_P(GlxFailureTest, SaysWhichDisplayAndWhatToDo)
{
    const GlxFailureCase& c = GetParam();
    host_test::ScopedEnv display("DISPLAY", c.mEnvironmentDisplay);
    try {
        createContext(ContextKind::Glx, c.mDisplayArgument);
        // Reached only when nothing was thrown. An exception other than HostError passes the catch
        // and fails the test through GoogleTest.
        ADD_FAILURE() << "a GLX context without an X server";
    } catch (const ffglhost::HostError& error) {
        EXPECT_EQ(error.kind(), ffglhost::ErrorKind::Context);
        const std::string message = error.what();
        EXPECT_NE(message.find(c.mExpected), std::string::npos) << message;
        EXPECT_NE(message.find("EGL"), std::string::npos) << "offers the way out: " << message;
    }
}

// Each expected name is in quotes, so ":5000" cannot match inside a longer name. The last case
// sets DISPLAY to ":0.0" and passes another display as the argument. Finding the argument's name
// in the message shows that it wins over the environment.
INSTANTIATE_TEST_SUITE_P(Displays, GlxFailureTest,
                         ::testing::Values(GlxFailureCase{"NoDisplayAtAll", std::nullopt, "", "DISPLAY is not set"},
                                           GlxFailureCase{"DisplayFromTheEnvironment", unusedDisplay(), "",
                                                          "'" + unusedDisplay() + "'"},
                                           GlxFailureCase{"DisplayGivenOverTheEnvironment", ":0.0",
                                                          unusedDisplay(), "'" + unusedDisplay() + "'"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
