// Host calls out of the usual order: frames before initialise, deinitialise
// and unload while instances are alive, an instance asked for with no
// context current. None of them crashes or loses what still works.
#include "ReliabilityFixture.h"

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

}  // namespace
}  // namespace reliability_test
