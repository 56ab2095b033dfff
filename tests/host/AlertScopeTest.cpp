// Which plugin calls the host captures alerts around: every call, unless
// narrowed to the calls that build, check and release things and of the
// frames each instance's first, as ffgl-host's render and preview do. Moving standard error costs two dup2 and an
// ftruncate a call, which a render of many frames would otherwise pay at each.
// The probe alerts at every code here; what is not captured must still reach
// the real standard error whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/StderrToFile.h"
#include "../support/Text.h"
#include "HostTestSupport.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PluginLibrary.h"

namespace {

using ffglhost::PluginLibrary;

constexpr const char* kEveryCode = "0,1,2,4,5,6,7,8,9,10,13,15,16,17,18,19,20";
constexpr const char* kRawBlock = "==== alert: Probe alert ====\n";

class AlertScopeTest : public ::testing::Test {
public:
    AlertScopeTest()
    {
        mCapture.setPassThrough([](std::string_view) {});
        mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
        mPlugin = std::make_unique<PluginLibrary>(PROBE_PATH, &mCapture);
        mRenderer = std::make_unique<ffglhost::FrameRenderer>(*mContext, 8, 8);
        mInput = std::make_unique<ffglhost::InputTexture>(ffglhost::Image::filled(8, 8, ffglhost::Rgba{9, 9, 9, 255}));
    }

    ~AlertScopeTest() override
    {
        mContext->makeCurrent();
        mInput.reset();
        mRenderer.reset();
        mPlugin.reset();
    }

    // True when pCall's alert landed in the capture.
    bool captured(const std::function<void()>& pCall)
    {
        const std::size_t before = mCapture.alerts().size();
        pCall();
        return mCapture.alerts().size() > before;
    }

    void frame(ffgl::Word pHandle) { mRenderer->renderFrame(*mPlugin, pHandle, *mInput); }

    host_test::ScopedEnv mAlerts{"HOST_PROBE_ALERT", kEveryCode};
    ffglhost::AlertCapture mCapture;
    std::unique_ptr<ffglhost::GLContext> mContext;
    std::unique_ptr<PluginLibrary> mPlugin;
    std::unique_ptr<ffglhost::FrameRenderer> mRenderer;
    std::unique_ptr<ffglhost::InputTexture> mInput;
};

// A plugin's life, call by call, each with whether the narrowed scope
// captures it.
struct Step {
    const char* mName;
    std::function<void()> mCall;
    bool mCapturedWhenNarrowed;
};

std::vector<Step> lifeOf(AlertScopeTest& pTest, ffgl::Word& pFirst, ffgl::Word& pSecond);

TEST_F(AlertScopeTest, CapturesTheCallsThatBuildCheckAndReleaseAndEachInstancesFirstFrame)
{
    mPlugin->setCaptureScope(PluginLibrary::CaptureScope::AlertingCalls);
    ffgl::Word first = ffgl::FF_FAIL;
    ffgl::Word second = ffgl::FF_FAIL;
    test_support::StderrToFile outer;
    int uncaptured = 0;
    for (const Step& step : lifeOf(*this, first, second)) {
        const bool was = captured(step.mCall);
        EXPECT_EQ(was, step.mCapturedWhenNarrowed) << step.mName;
        if (!was) ++uncaptured;
    }
    outer.restore();
    // Not captured is not lost: those alerts went on to standard error as written.
    EXPECT_EQ(test_support::occurrences(outer.text(), kRawBlock), uncaptured) << outer.text();
}

// What a library loaded with a capture does unless told otherwise, as the
// GStreamer elements load theirs: every call's alerts, later frames' too.
TEST_F(AlertScopeTest, CapturesEveryCallByDefault)
{
    ffgl::Word first = ffgl::FF_FAIL;
    ffgl::Word second = ffgl::FF_FAIL;
    for (const Step& step : lifeOf(*this, first, second)) EXPECT_TRUE(captured(step.mCall)) << step.mName;
}

TEST_F(AlertScopeTest, CapturesEveryFrameWhenAsked)
{
    mPlugin->setCaptureScope(PluginLibrary::CaptureScope::EveryCall);
    ASSERT_TRUE(mPlugin->initialise());
    const ffgl::Word handle = mPlugin->instantiateGL(mRenderer->viewport());
    ASSERT_NE(handle, ffgl::FF_FAIL);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(captured([&] { frame(handle); })) << "frame " << i + 1;
    mPlugin->deinstantiateGL(handle);
}

std::vector<Step> lifeOf(AlertScopeTest& pTest, ffgl::Word& pFirst, ffgl::Word& pSecond)
{
    PluginLibrary& plugin = *pTest.mPlugin;
    ffglhost::FrameRenderer& renderer = *pTest.mRenderer;
    return {
        {"get plugin capabilities, the first call", [&] { plugin.getPluginCaps(ffgl::Capability::ProcessOpenGL); }, true},
        {"get info", [&] { plugin.getInfo(); }, true},
        {"initialise", [&] { plugin.initialise(); }, true},
        {"get extended info", [&] { plugin.getExtendedInfo(); }, true},
        {"get plugin capabilities", [&] { plugin.getPluginCaps(ffgl::Capability::ProcessOpenGL); }, false},
        {"get number of parameters", [&] { plugin.getNumParameters(); }, false},
        {"get parameter name", [&] { plugin.getParameterName(0); }, false},
        {"instantiate GL", [&] { pFirst = plugin.instantiateGL(renderer.viewport()); }, true},
        {"set parameter", [&] { plugin.setParameter(pFirst, 0, 0.5f); }, false},
        {"set time", [&] { plugin.setTime(pFirst, 1.0); }, false},
        {"the instance's first frame", [&] { pTest.frame(pFirst); }, true},
        {"its second frame", [&] { pTest.frame(pFirst); }, false},
        {"a second instance", [&] { pSecond = plugin.instantiateGL(renderer.viewport()); }, true},
        {"the second instance's first frame", [&] { pTest.frame(pSecond); }, true},
        {"the first instance's third frame", [&] { pTest.frame(pFirst); }, false},
        {"deinstantiate GL", [&] { plugin.deinstantiateGL(pFirst); }, true},
        {"deinstantiate GL, the input word naming it", [&] { plugin.call(ffgl::Code::DeinstantiateGL, pSecond, 0); },
         true},
        {"deinitialise", [&] { plugin.deinitialise(); }, true},
    };
}

}  // namespace
