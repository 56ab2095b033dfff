// Which plugin calls the host captures alerts around: the calls that build,
// check and release things, and of the frames each instance's first, unless
// every frame is asked for. Moving standard error costs two dup2 and an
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
protected:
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

TEST_F(AlertScopeTest, CapturesTheCallsThatBuildCheckAndReleaseAndEachInstancesFirstFrame)
{
    ffgl::Word first = ffgl::FF_FAIL;
    ffgl::Word second = ffgl::FF_FAIL;
    struct Step {
        const char* mName;
        std::function<void()> mCall;
        bool mCaptured;
    };
    const std::vector<Step> steps = {
        {"get plugin capabilities, the first call", [&] { mPlugin->getPluginCaps(ffgl::Capability::ProcessOpenGL); }, true},
        {"get info", [&] { mPlugin->getInfo(); }, true},
        {"initialise", [&] { mPlugin->initialise(); }, true},
        {"get extended info", [&] { mPlugin->getExtendedInfo(); }, true},
        {"get plugin capabilities", [&] { mPlugin->getPluginCaps(ffgl::Capability::ProcessOpenGL); }, false},
        {"get number of parameters", [&] { mPlugin->getNumParameters(); }, false},
        {"get parameter name", [&] { mPlugin->getParameterName(0); }, false},
        {"instantiate GL", [&] { first = mPlugin->instantiateGL(mRenderer->viewport()); }, true},
        {"set parameter", [&] { mPlugin->setParameter(first, 0, 0.5f); }, false},
        {"set time", [&] { mPlugin->setTime(first, 1.0); }, false},
        {"the instance's first frame", [&] { frame(first); }, true},
        {"its second frame", [&] { frame(first); }, false},
        {"a second instance", [&] { second = mPlugin->instantiateGL(mRenderer->viewport()); }, true},
        {"the second instance's first frame", [&] { frame(second); }, true},
        {"the first instance's third frame", [&] { frame(first); }, false},
        {"deinstantiate GL", [&] { mPlugin->deinstantiateGL(first); }, true},
        {"deinstantiate GL, the input word naming it", [&] { mPlugin->call(ffgl::Code::DeinstantiateGL, second, 0); },
         true},
        {"deinitialise", [&] { mPlugin->deinitialise(); }, true},
    };

    test_support::StderrToFile outer;
    int uncaptured = 0;
    for (const Step& step : steps) {
        const bool was = captured(step.mCall);
        EXPECT_EQ(was, step.mCaptured) << step.mName;
        if (!was) ++uncaptured;
    }
    outer.restore();
    // Not captured is not lost: those alerts went on to standard error as written.
    EXPECT_EQ(test_support::occurrences(outer.text(), kRawBlock), uncaptured) << outer.text();
}

TEST_F(AlertScopeTest, CapturesEveryFrameWhenAsked)
{
    mPlugin->setCaptureEveryFrame(true);
    ASSERT_TRUE(mPlugin->initialise());
    const ffgl::Word handle = mPlugin->instantiateGL(mRenderer->viewport());
    ASSERT_NE(handle, ffgl::FF_FAIL);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(captured([&] { frame(handle); })) << "frame " << i + 1;
    mPlugin->deinstantiateGL(handle);
}

}  // namespace
