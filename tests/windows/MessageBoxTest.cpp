// Alerts as a Windows user meets them. With no SHADEWEAVERGL_ALERTS setting
// every failure of a build shows one message box of the system's (one OK
// button, no icon, no owner window), read and closed here by the test, and
// the build leaves no OpenGL object behind; with the setting, the alert is
// the block on standard error and no box waits for someone to press OK.
#include "PipelineFixture.h"  // the OpenGL headers first, <windows.h> with them

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "MessageBoxWatcher.h"

namespace {

using namespace pipeline_test;
using windows_test::SeenMessageBox;

// Compiles, but calls a function that no shader of the program defines.
constexpr const char* kUnresolvedFragment = "#version 120\nvec4 elsewhere();\nvoid main() { gl_FragColor = elsewhere(); }\n";

class MessageBoxTest : public PipelineTest {
protected:
    void SetUp() override
    {
        test_support::setEnvironment("SHADEWEAVERGL_ALERTS", "");  // an empty value removes it
        PipelineTest::SetUp();
        mBaseline = mGl.liveObjects();
    }

    // A copy named pName.dll reading .\shaders\pName.ini, loaded without
    // capture: its alerts are message boxes.
    ffglhost::PluginLibrary& loadShowingBoxes(const std::string& pName, const std::string& pIni)
    {
        writeFile("shaders/" + pName + ".ini", pIni);
        const std::filesystem::path copy = mDir / (pName + ".dll");
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string()));
        return *mPlugins.back();
    }

    std::set<GLuint> createdObjects() const
    {
        std::set<GLuint> created;
        std::ranges::set_difference(mGl.liveObjects(), mBaseline, std::inserter(created, created.end()));
        return created;
    }

    std::set<GLuint> mBaseline;
    windows_test::MessageBoxWatcher mBoxes;
};

struct FailedBuildCase {
    const char* mName;
    std::vector<std::pair<std::string, std::string>> mShaders;
    const char* mExpectedCaption;
    const char* mExpectedTextPart;  // a part of the text: logs differ between drivers
};

void PrintTo(const FailedBuildCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class FailedBuildBoxTest : public MessageBoxTest, public ::testing::WithParamInterface<FailedBuildCase> {};

TEST_P(FailedBuildBoxTest, ShowsOneMessageBoxAndLeavesNoObject)
{
    const FailedBuildCase& param = GetParam();
    writeFile("a.vert", kPassVertex);
    writeFile("b.vert", kPassVertex);
    writeFile("broken.frag", kBrokenFragment);
    writeFile("unresolved.frag", kUnresolvedFragment);
    std::filesystem::create_directory(mDir / "folder.frag");
    writeFile("over.frag", kPassVertex);
    std::filesystem::resize_file(mDir / "over.frag", 64u * 1024 * 1024 + 1);  // one byte over the limit, zeros unwritten
    ffglhost::PluginLibrary& plugin = loadShowingBoxes("Build", iniWith(param.mShaders));
    ASSERT_TRUE(plugin.initialise());

    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    const std::vector<SeenMessageBox> seen = mBoxes.seen();
    ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0].mCaption, param.mExpectedCaption);
    EXPECT_NE(seen[0].mText.find(param.mExpectedTextPart), std::string::npos) << seen[0].mText;
    EXPECT_TRUE(seen[0].mOnlyOkButton);
    EXPECT_FALSE(seen[0].mIconShown);
    EXPECT_FALSE(seen[0].mHasOwner);
    EXPECT_EQ(createdObjects(), std::set<GLuint>{});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedBuildBoxTest,
    ::testing::Values(
        FailedBuildCase{"MissingShaderFile", {{"vertex", "a.vert"}, {"fragment", "shaders\\none.frag"}},
                        "Can't open shader file", "shaders\\none.frag"},
        FailedBuildCase{"CompileErrorAfterTwoVertexShaders",
                        {{"vertex", "a.vert"}, {"vertex", "b.vert"}, {"fragment", "broken.frag"}}, "broken.frag",
                        "undeclared"},
        FailedBuildCase{"LinkError", {{"vertex", "a.vert"}, {"fragment", "unresolved.frag"}}, "Linker Error",
                        "elsewhere"},
        FailedBuildCase{"FolderAsShaderFile", {{"vertex", "a.vert"}, {"fragment", "folder.frag"}},
                        "Can't open shader file", "folder.frag"},
        FailedBuildCase{"DeviceAsShaderFile", {{"vertex", "a.vert"}, {"fragment", "NUL"}}, "Can't open shader file",
                        "NUL"},
        FailedBuildCase{"ShaderFileOverTheLimit", {{"vertex", "a.vert"}, {"fragment", "over.frag"}},
                        "Can't open shader file",
                        "over.frag\nThe file is larger than 64 MiB (67,108,864 bytes), the most a shader file may hold."}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A headless Windows host sets SHADEWEAVERGL_ALERTS=stderr, as on Linux; the
// DLL shares the process's C run-time and reads it there at every alert.
TEST_F(MessageBoxTest, StderrSettingWritesTheBlockAndOpensNoMessageBox)
{
    test_support::setEnvironment("SHADEWEAVERGL_ALERTS", "stderr");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "Lost.dll");  // no .\shaders\Lost.ini
    mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>((mDir / "Lost.dll").string(), &mAlerts));
    EXPECT_NE(mPlugins.back()->getInfo(), nullptr);  // the first call reads the INI

    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Can't open ini file");
    EXPECT_NE(mAlerts.alerts()[0].mText.find(".\\shaders\\Lost.ini"), std::string::npos) << describeAlerts();
    EXPECT_EQ(mBoxes.seen(), std::vector<SeenMessageBox>{});
}

}  // namespace
