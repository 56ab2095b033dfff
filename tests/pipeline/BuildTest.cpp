// Building an instance from the configured lists: order, failures and their
// alerts, and the OpenGL objects released.
#include <algorithm>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

class BuildTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        mBaseline = mGl.liveObjects();
    }

    // Objects alive now that were not before the test.
    std::set<GLuint> createdObjects() const
    {
        std::set<GLuint> created;
        std::ranges::set_difference(mGl.liveObjects(), mBaseline, std::inserter(created, created.end()));
        return created;
    }

    // Loads and initialises, then answers code 18.
    Word build(const std::string& pIni)
    {
        ffglhost::PluginLibrary& plugin = loadPlugin("Build" + std::to_string(mPlugins.size()), pIni);
        EXPECT_TRUE(plugin.initialise());
        return instantiate(plugin);
    }

    std::set<GLuint> mBaseline;
};

TEST_F(BuildTest, ListsAreCompiledGeometryThenVertexThenFragment)
{
    // Every file is missing, and the keys come in the reverse order: only the
    // geometry file is tried.
    EXPECT_EQ(build(iniWith({{"fragment", "f.frag"}, {"vertex", "v.vert"}, {"geometry", "g.geom"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0], (Alert{"Can't open shader file", "g.geom"}));
}

TEST_F(BuildTest, MissingVertexFileStopsBeforeTheFragmentList)
{
    writeFile("pass.frag", kPassFragment);
    EXPECT_EQ(build(iniWith({{"fragment", "pass.frag"}, {"vertex", "shaders/none.vert"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0], (Alert{"Can't open shader file", "shaders/none.vert"}));
    EXPECT_TRUE(createdObjects().empty());
}

TEST_F(BuildTest, CompileFailureAfterTwoVertexShadersReleasesThemAll)
{
    writeFile("a.vert", kPassVertex);
    writeFile("b.vert", "#version 120\nvec4 unusedHelper() { return vec4(0.0); }\n");
    writeFile("broken.frag", kBrokenFragment);
    EXPECT_EQ(build(iniWith({{"vertex", "a.vert"}, {"vertex", "b.vert"}, {"fragment", "broken.frag"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "broken.frag");
    EXPECT_NE(mAlerts.alerts()[0].mText.find("undeclared"), std::string::npos) << mAlerts.alerts()[0].mText;
    EXPECT_TRUE(createdObjects().empty());
}

// The log is read whole and cut within 1023 characters at a line end, with
// a marker that says how much is left out: no line shows half.
TEST_F(BuildTest, LongCompileLogIsCutAtALineEndWithinTheLimit)
{
    std::string source = "#version 120\nvoid main() {\n";
    for (int i = 0; i < 200; ++i) source += "  undeclared" + std::to_string(i) + " = 1.0;\n";
    writeFile("noisy.frag", source + "}\n");
    EXPECT_EQ(build(iniWith({{"fragment", "noisy.frag"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u);
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "noisy.frag");
    const std::string& text = mAlerts.alerts()[0].mText;
    EXPECT_LE(text.size(), 1023u);
    EXPECT_GT(text.size(), 900u) << "as much of the log as fits";
    const std::size_t marker = text.rfind("\n[");
    ASSERT_NE(marker, std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" characters) left out]")) << text;
    for (std::size_t start = 0; start < marker;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(line.starts_with("0:") && (line.ends_with("undeclared") || line.ends_with("of type error")))
            << "a whole line of Mesa's log: " << line;
        start = end + 1;
    }
}

TEST_F(BuildTest, LinkFailureIsAlertedAndReleasesEverything)
{
    writeFile("calls.frag", "#version 120\nvec4 missing();\nvoid main() { gl_FragColor = missing(); }\n");
    EXPECT_EQ(build(iniWith({{"fragment", "calls.frag"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Linker Error");
    EXPECT_NE(mAlerts.alerts()[0].mText.find("missing"), std::string::npos) << mAlerts.alerts()[0].mText;
    EXPECT_TRUE(createdObjects().empty());
}

TEST_F(BuildTest, ReleaseDeletesEveryObjectTheInstanceCreated)
{
    writeFile("pass.vert", kPassVertex);
    writeFile("pass.frag", kPassFragment);
    ffglhost::PluginLibrary& plugin =
        loadPlugin("Release", iniWith({{"vertex", "pass.vert"}, {"fragment", "pass.frag"}}));
    ASSERT_TRUE(plugin.initialise());
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL);
    EXPECT_EQ(createdObjects().size(), 3u);  // two shaders and the program
    EXPECT_TRUE(release(plugin, handle));
    EXPECT_TRUE(createdObjects().empty());
}

TEST_F(BuildTest, SamePathTwiceIsCompiledAndAttachedTwice)
{
    writeFile("pass.frag", kPassFragment);
    writeFile("decl.frag", "#version 120\nuniform float unusedValue;\n");
    EXPECT_NE(build(iniWith({{"fragment", "pass.frag"}, {"fragment", "decl.frag"}, {"fragment", "decl.frag"}})),
              FF_FAIL) << describeAlerts();
    EXPECT_EQ(createdObjects().size(), 4u);  // three shaders and the program
}

TEST_F(BuildTest, EmptyFileIsCompiledAndItsStatusDecides)
{
    writeFile("empty.frag", "");
    EXPECT_EQ(build(iniWith({{"fragment", "empty.frag"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u);
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "empty.frag");
}

TEST_F(BuildTest, SourceEndsAtAZeroByte)
{
    writeFile("red.frag", std::string("#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n") +
                              '\0' + "this would not compile");
    auto [plugin, handle] = ready("ZeroByte", iniWith({{"fragment", "red.frag"}}));
    const Image output = renderOnce(*plugin, handle, makePattern(8, 8));
    EXPECT_EQ(output.at(3, 3), (Rgba{255, 0, 0, 255}));
}

TEST_F(BuildTest, NoShaderFilesFailsWithoutAlert)
{
    EXPECT_EQ(build("[plugin]\nid = NONE\nname = Nothing\n"), FF_FAIL);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    EXPECT_TRUE(createdObjects().empty());
}

TEST_F(BuildTest, DirectoryAsShaderFileCannotBeOpened)
{
    std::filesystem::create_directory(mDir / "folder.frag");
    EXPECT_EQ(build(iniWith({{"fragment", "folder.frag"}})), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u);
    EXPECT_EQ(mAlerts.alerts()[0], (Alert{"Can't open shader file", "folder.frag"}));
}

// The host left it: drained, so that the plugin's own check after linking
// finds only its own, and not alerted, since it is not the effect's.
TEST_F(BuildTest, ErrorsQueuedBeforeTheBuildAreDrainedWithoutAlertAndTheBuildGoesOn)
{
    writeFile("pass.frag", kPassFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("Queued", iniWith({{"fragment", "pass.frag"}}));
    ASSERT_TRUE(plugin.initialise());
    // Mesa keeps one error at a time, so one queued error is all a test can show.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 3);  // GL_INVALID_VALUE
    EXPECT_NE(instantiate(plugin), FF_FAIL);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace pipeline_test
