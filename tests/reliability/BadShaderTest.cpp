// Shader paths and files that cannot give a shader: a folder, a path through
// a file, a file nobody may read, a pipe or a device that never ends, a file
// another program holds, a file of /proc that never ends, files over the
// size limit, a source that never compiles. Each costs the host one clear
// alert and FF_FAIL for that instance, without waiting, leaves no object
// behind, and the plugin builds the next good instance as before; a file of
// exactly the limit is read whole and compiled.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

class BadShaderTest : public InvertingSetTest {
protected:
    void SetUp() override
    {
        InvertingSetTest::SetUp();
        mFirstName = nextObjectName(*mContext);
    }

    // A plugin whose vertex list is pass.vert and whose fragment list is
    // pPath: so a bad fragment file fails after one shader compiled.
    ffglhost::PluginLibrary& pluginFor(const std::string& pPath)
    {
        ffglhost::PluginLibrary& plugin =
            loadPlugin("Shader" + std::to_string(mPlugins.size()), iniWith({{"vertex", "pass.vert"}, {"fragment", pPath}}));
        EXPECT_TRUE(plugin.initialise());
        mAlerts.clear();
        return plugin;
    }

    void expectNextGoodInstanceDraws()
    {
        ffglhost::PluginLibrary& plugin = loadPlugin("Good" + std::to_string(mPlugins.size()),
                                                     iniWith({{"vertex", "pass.vert"}, {"fragment", "invert.frag"}}));
        ASSERT_TRUE(plugin.initialise());
        expectInvertingInstanceDraws(plugin);
    }

    GLuint mFirstName = 0;
};

TEST_F(BadShaderTest, PathsThatGiveNoShaderFileAreAlertedAsUnopenable)
{
    std::filesystem::create_directory(mDir / "folder.frag");
    writeFile("locked.frag", kInvertFragment);
    std::filesystem::permissions(mDir / "locked.frag", std::filesystem::perms::none);
    openToOthers(mDir);  // to be refused the file, not the folder
    ASSERT_EQ(mkfifo((mDir / "pipe.frag").c_str(), 0644), 0);  // opening it for reading would wait for a writer
    std::filesystem::create_symlink("/dev/zero", mDir / "endless.frag");

    const std::string tooLong = std::string(5000, 'n') + ".frag";
    const std::pair<std::string, std::string> paths[] = {
        {"missing.frag", ""}, {"folder.frag", ""}, {"invert.frag/inside.frag", ""}, {"locked.frag", kDeniedReason},
        {"pipe.frag", ""},    {"endless.frag", ""}, {"/dev/zero", ""},              {tooLong, ""},
    };
    for (const auto& [path, reason] : paths) {
        SCOPED_TRACE(path.substr(0, 40));
        ffglhost::PluginLibrary& plugin = pluginFor(path);
        {
            AsUnprivilegedUser unprivileged;
            EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
        }
        EXPECT_EQ(mAlerts.alerts(), (std::vector<Alert>{{"Can't open shader file", reason.empty() ? path : path + "\n" + reason}}));
    }
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, mFirstName), std::set<GLuint>{});
    expectNextGoodInstanceDraws();
}

TEST_F(BadShaderTest, FilesThatCannotBeReadWholeAtOnceAreAlertedWithTheReasonAndNeverWaitedFor)
{
    struct Kind {
        std::string mPath;
        // Makes the file; what it returns is held during code 18.
        std::function<std::unique_ptr<LeasedFile>()> mMake;
        std::string mReason;
    };
    const Kind kinds[] = {
        {"leased.frag",
         [&] {
             writeFile("leased.frag", kInvertFragment);
             auto lease = std::make_unique<LeasedFile>(mDir / "leased.frag");
             EXPECT_TRUE(lease->leased()) << "no lease: " << std::strerror(errno);
             return lease;
         },
         kWouldWaitReason},
        {kEndlessRegularFile, [] { return nullptr; }, kShaderTooLargeReason},
        {"gigabyte.frag",
         [&] {
             writeSparseFile(mDir / "gigabyte.frag", kInvertFragment, std::uintmax_t{1} << 30);
             return nullptr;
         },
         kShaderTooLargeReason},
        {"over.frag",
         [&] {
             writeSparseFile(mDir / "over.frag", kInvertFragment, kShaderLimit + 1);
             return nullptr;
         },
         kShaderTooLargeReason},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.mPath);
        ffglhost::PluginLibrary& plugin = pluginFor(kind.mPath);
        const std::unique_ptr<LeasedFile> held = kind.mMake();
        Word handle = 0;
        const double seconds = secondsTaken([&] { handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}); });
        EXPECT_LT(seconds, 5.0) << "code 18 waited";
        EXPECT_EQ(handle, FF_FAIL);
        EXPECT_EQ(mAlerts.alerts(), (std::vector<Alert>{{"Can't open shader file", kind.mPath + "\n" + kind.mReason}}));
    }
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, mFirstName), std::set<GLuint>{});
    expectNextGoodInstanceDraws();
}

TEST_F(BadShaderTest, AFileOfExactlyTheLimitIsReadWholeAndCompiled)
{
    // Valid GLSL, all but a few lines of it one comment.
    std::string source = kInvertFragment;
    source += "// " + std::string(kShaderLimit - source.size() - 4, 'c') + "\n";
    ASSERT_EQ(source.size(), kShaderLimit);
    writeFile("huge.frag", source);
    ffglhost::PluginLibrary& plugin = pluginFor("huge.frag");
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1),
              (Rgba{245, 235, 225, 255}));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(BadShaderTest, AShaderThatNeverCompilesFailsEveryTimeWithItsLog)
{
    writeFile("broken.frag", kBrokenFragment);
    ffglhost::PluginLibrary& plugin = pluginFor("broken.frag");
    constexpr int kAttempts = 100;
    int failures = 0;
    for (int i = 0; i < kAttempts; ++i) failures += plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}) == FF_FAIL;
    EXPECT_EQ(failures, kAttempts);
    const std::vector<Alert> alerts = mAlerts.takeAlerts();
    ASSERT_EQ(alerts.size(), static_cast<std::size_t>(kAttempts));
    for (const Alert& alert : alerts) {
        EXPECT_EQ(alert.mCaption, "broken.frag");
        EXPECT_NE(alert.mText.find("undeclared"), std::string::npos) << alert.mText;
    }
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, mFirstName), std::set<GLuint>{});
    expectNextGoodInstanceDraws();
}

TEST_F(BadShaderTest, ShaderBytesThatAreNotUtf8AreTheCompilersToJudge)
{
    // In a comment GLSL ignores them; in a path they name the file byte for byte.
    const std::string path = "\xff\xfe\x80.frag";
    writeFile(path, std::string("#version 120\n// \xff\xfe\xc3\x28 not UTF-8\n") + (kInvertFragment + 13));
    writeFile("noise.frag", "#version 120\nvoid main() { \xff\xfe = 1.0; }\n");
    ffglhost::PluginLibrary& good = pluginFor(path);
    const Word handle = instantiate(good);
    EXPECT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();

    ffglhost::PluginLibrary& bad = pluginFor("noise.frag");
    EXPECT_EQ(bad.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u);
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "noise.frag");
}

}  // namespace
}  // namespace reliability_test
