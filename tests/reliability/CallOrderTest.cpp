// Host calls out of the usual order: frames before initialise, deinitialise
// and unload while instances are alive, an instance asked for with no
// context current or in a core-profile context, handles used after they were
// released or never given. None of them crashes or loses what still works.
#include "ReliabilityFixture.h"
#include "ffglhost/linux/EglContext.h"

namespace reliability_test {
namespace {

class CallOrderTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        writeFile("invert.frag", kInvertFragment);
        mIni = iniWith({{"fragment", "invert.frag"}});
    }

    bool drawsInverted(ffglhost::PluginLibrary& pPlugin, Word pHandle)
    {
        return renderOnce(pPlugin, pHandle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1) ==
               Rgba{245, 235, 225, 255};
    }

    std::string mIni;
};

TEST_F(CallOrderTest, FramesBeforeInitialiseFailWithoutAnInstanceAndDrawWithOne)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("EarlyFrame", mIni);
    ffglhost::InputTexture texture(Image::filled(4, 4, Rgba{10, 20, 30, 255}));
    const ffgl::TextureStruct* inputs[] = {&texture.record()};
    const ffgl::ProcessOpenGLStruct record{1, const_cast<ffgl::TextureStruct**>(inputs), 0};
    // The very first call of all builds the plugin, whatever its code.
    EXPECT_EQ(plugin.call(ffgl::Code::ProcessOpenGL, ffgl::fromAddress(&record), 0), FF_FAIL);
    const Word handle = instantiate(plugin);  // still no code 1
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_TRUE(drawsInverted(plugin, handle));
    EXPECT_TRUE(plugin.initialise());
    EXPECT_TRUE(drawsInverted(plugin, handle));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(CallOrderTest, DeinitialiseWithLiveInstancesLeavesThemWorkingAndReleasable)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("EarlyEnd", mIni);
    ASSERT_TRUE(plugin.initialise());
    const GLuint firstName = nextObjectName(*mContext);
    const Word first = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    const Word second = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    ASSERT_NE(first, FF_FAIL);
    ASSERT_NE(second, FF_FAIL);

    EXPECT_TRUE(plugin.deinitialise());
    EXPECT_TRUE(drawsInverted(plugin, first));
    EXPECT_TRUE(plugin.deinitialise());  // twice, and initialise again after it
    EXPECT_TRUE(plugin.initialise());
    EXPECT_TRUE(drawsInverted(plugin, second));
    EXPECT_TRUE(plugin.deinitialise());
    EXPECT_TRUE(plugin.deinstantiateGL(first));
    EXPECT_TRUE(plugin.deinstantiateGL(second));
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, firstName), std::set<GLuint>{});
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(CallOrderTest, UnloadWithLiveInstancesIsCleanAndTheNextLoadStartsAfresh)
{
    writeFile("shaders/Abandoned.ini", mIni);
    const std::filesystem::path copy = mDir / "Abandoned.so";
    std::filesystem::copy_file(PLUGIN_PATH, copy);
    const GLuint firstName = nextObjectName(*mContext);

    // The plugin keeps no list of instances: what the host abandons at unload
    // is the host's to lose, memory and objects alike. Its handles are kept
    // here for good, so that LeakSanitizer reports only what the plugin loses.
    static std::vector<Word>* const sAbandoned = new std::vector<Word>;
    {
        ffglhost::PluginLibrary plugin(copy.string(), &mAlerts);
        ASSERT_TRUE(plugin.initialise());
        for (int i = 0; i < 2; ++i) {
            const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
            ASSERT_NE(handle, FF_FAIL) << describeAlerts();
            sAbandoned->push_back(handle);
        }
        EXPECT_TRUE(plugin.deinitialise());
    }  // unloaded here, both instances alive
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, firstName).size(), 4u);  // their shaders and programs, untouched

    // A new load builds a new plugin, which reads its INI again.
    writeFile("shaders/Abandoned.ini", "plugin.id = RELD\nplugin.name = Reloaded\nshader.fragment = invert.frag\n");
    ffglhost::PluginLibrary plugin(copy.string(), &mAlerts);
    EXPECT_EQ(ffglhost::pluginNameText(*plugin.getInfo()), "Reloaded");
    ASSERT_TRUE(plugin.initialise());
    const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    ASSERT_NE(handle, FF_FAIL);
    EXPECT_TRUE(drawsInverted(plugin, handle));
    EXPECT_TRUE(plugin.deinstantiateGL(handle));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(CallOrderTest, InstantiateWithNoContextCurrentFailsAndLaterOnesWork)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("NoContext", mIni);
    ASSERT_TRUE(plugin.initialise());
    const Word before = instantiate(plugin);  // entry points now loaded
    ASSERT_NE(before, FF_FAIL);

    mContext->releaseCurrent();
    EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
    mContext->makeCurrent();
    const Word after = instantiate(plugin);
    ASSERT_NE(after, FF_FAIL);
    EXPECT_TRUE(drawsInverted(plugin, before));
    EXPECT_TRUE(drawsInverted(plugin, after));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(CallOrderTest, InstantiateWithNoContextEverCurrentFailsUntilOneIs)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("NeverContext", mIni);
    mContext->releaseCurrent();
    EXPECT_TRUE(plugin.initialise());  // hosts may call it before any context exists
    EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
    mContext->makeCurrent();
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_TRUE(drawsInverted(plugin, handle));
}

TEST_F(CallOrderTest, InstantiateInACoreProfileContextIsRefusedWithOneAlertEachTime)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("CoreContext", mIni);
    {
        ffglhost::EglContext core(ffglhost::GLProfile::Core);
        ASSERT_TRUE(plugin.initialise());  // the entry points, loaded in the core context
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
            const std::vector<Alert> alerts = mAlerts.takeAlerts();
            ASSERT_EQ(alerts.size(), 1u) << describeAlerts();
            EXPECT_EQ(alerts[0].mCaption, "Compatibility context needed");
            EXPECT_NE(alerts[0].mText.find("core-profile context"), std::string::npos) << alerts[0].mText;
            EXPECT_NE(alerts[0].mText.find("compatibility-profile context"), std::string::npos) << alerts[0].mText;
            EXPECT_NE(alerts[0].mText.find("(Core Profile)"), std::string::npos) << "names the context's version";
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the check left an OpenGL error queued";
    }
    // In the host's compatibility context the same plugin draws.
    mContext->makeCurrent();
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_TRUE(drawsInverted(plugin, handle));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(CallOrderTest, ReleasedAndInventedInstanceWordsFailOnEveryInstanceCode)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("StaleHandles", mIni);
    ASSERT_TRUE(plugin.initialise());
    const Word live = instantiate(plugin);
    const Word released = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    ASSERT_NE(live, FF_FAIL);
    ASSERT_NE(released, FF_FAIL);
    ASSERT_TRUE(plugin.deinstantiateGL(released));

    ffglhost::InputTexture texture(Image::filled(4, 4, Rgba{10, 20, 30, 255}));
    const ffgl::TextureStruct* inputs[] = {&texture.record()};
    const ffgl::ProcessOpenGLStruct frame{1, const_cast<ffgl::TextureStruct**>(inputs), 0};
    ffgl::SetParameterStruct parameter{0, 0};
    double seconds = 2.5;
    const std::pair<std::uint32_t, Word> instanceCalls[] = {
        {7, 0}, {8, ffgl::fromAddress(&parameter)}, {9, 0}, {16, 0}, {17, ffgl::fromAddress(&frame)},
        {20, ffgl::fromAddress(&seconds)},
    };
    // A second code 19 and a frame after it, an address inside the live
    // instance, the plugin's own record, the host's memory, unmapped and odd
    // addresses, numbers.
    const Word notInstances[] = {
        released, live + 16, live - 16, plugin.call(ffgl::Code::GetInfo), ffgl::fromAddress(&seconds),
        0x1000, 0xdead'beef'0000, 0x5555'5555'0000'0000u | 8, FF_FAIL, ~Word{0}, 1, 4,
    };
    ffglhost::FrameRenderer renderer(*mContext, 4, 4);
    renderer.beginFrame();  // so that a frame drawn by mistake would land somewhere
    for (const Word word : notInstances) {
        SCOPED_TRACE(word);
        for (const auto& [code, input] : instanceCalls) EXPECT_EQ(plugin.call(code, input, word), FF_FAIL) << code;
        EXPECT_EQ(plugin.call(ffgl::Code::DeinstantiateGL, 0, word), FF_FAIL);
        EXPECT_EQ(plugin.call(ffgl::Code::DeinstantiateGL, word, 0), FF_FAIL);
    }
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    EXPECT_TRUE(drawsInverted(plugin, live));
    EXPECT_TRUE(release(plugin, live));
    EXPECT_EQ(plugin.call(ffgl::Code::DeinstantiateGL, 0, live), FF_FAIL) << "released twice";
    EXPECT_EQ(plugin.call(ffgl::Code::ProcessOpenGL, ffgl::fromAddress(&frame), live), FF_FAIL);
}

TEST_F(CallOrderTest, AnotherCopysHandleIsNoInstanceOfThisOne)
{
    ffglhost::PluginLibrary& first = loadPlugin("FirstCopy", mIni);
    ffglhost::PluginLibrary& second = loadPlugin("SecondCopy", mIni);
    const Word handle = instantiate(first);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(second.call(ffgl::Code::GetInputStatus, 0, handle), FF_FAIL);
    EXPECT_EQ(second.call(ffgl::Code::DeinstantiateGL, 0, handle), FF_FAIL);
    EXPECT_EQ(first.call(ffgl::Code::GetInputStatus, 0, handle), 1u);
    EXPECT_TRUE(drawsInverted(first, handle));
}

}  // namespace
}  // namespace reliability_test
