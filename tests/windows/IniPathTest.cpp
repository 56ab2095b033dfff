// Which INI file a copy of the DLL reads, with Windows' paths: .\shaders\ +
// its own file name up to the first full stop + .ini below the host's
// current directory, then the same name in the shaders folder beside the
// DLL, whose relative shader paths (with '/', as the pack writes them) are
// then taken from the DLL's folder. The alert for a missing file names
// every path that was looked at, and the DLL's folder when that is the
// current directory.
#include "PipelineFixture.h"

#include <filesystem>
#include <string>

namespace {

using namespace ffgl;
using namespace pipeline_test;

const std::string kBesideHint =
    "Neither file could be opened: the INI is looked for below the host's current directory, "
    "then in the shaders folder beside the plugin's library. Put the INI in one of them, "
    "or name the library after an INI that is there.";

class IniPathTest : public PipelineTest {
protected:
    // The built DLL copied to pRelative (with '\'), below the current
    // directory, and loaded from there.
    ffglhost::PluginLibrary& loadCopy(const std::string& pRelative)
    {
        const std::filesystem::path copy = mDir / pRelative;
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string(), &mAlerts));
        return *mPlugins.back();
    }

    // A file of the example pack (SOURCE_DIR/shaders), to the same place
    // below pFolder of the current directory: "shaders/Invert.ini".
    void copyFromPack(const std::string& pRelative, const std::string& pFolder = ".")
    {
        const std::filesystem::path to = mDir / pFolder / pRelative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / pRelative, to);
    }
};

struct MissingIniCase {
    const char* mLibrary;      // where the copy lies, below the current directory
    const char* mExpectedPath;
    bool mBesideNamed;         // the DLL lies elsewhere: the shaders folder beside it is named too;
                               // otherwise the current directory is named as the DLL's own folder
};

void PrintTo(const MissingIniCase& pCase, std::ostream* pOut) { *pOut << pCase.mLibrary; }

class MissingIniTest : public IniPathTest, public ::testing::WithParamInterface<MissingIniCase> {};

TEST_P(MissingIniTest, FirstCallAlertsTheDerivedPathOnceAndKeepsTheBuiltInIdentity)
{
    const MissingIniCase& param = GetParam();
    ffglhost::PluginLibrary& plugin = loadCopy(param.mLibrary);
    std::string expected = param.mExpectedPath;
    const std::filesystem::path dll = mDir / param.mLibrary;
    if (param.mBesideNamed) {
        const std::string name = dll.filename().string().substr(0, dll.filename().string().find('.'));
        expected += "\n" + dll.parent_path().string() + "\\shaders\\" + name + ".ini\n" + kBesideHint;
    } else {
        expected += "\nThe INI is looked for in the shaders folder below the host's current directory, which is the "
                    "plugin's own folder, " + dll.parent_path().string() +
                    ". Put the INI there, or name the library after an INI that is there.";
    }
    EXPECT_EQ(plugin.call(Code::ProcessFrame), FF_FAIL);  // whatever the first code, it reads the file
    const PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::uniqueIdText(*info), "SWGL");
    EXPECT_STREQ(plugin.getExtendedInfo()->Description, "An OpenGL Shader Compiler");
    EXPECT_EQ(mAlerts.alerts(), (std::vector{Alert{"Can't open ini file", expected}}));
}

INSTANTIATE_TEST_SUITE_P(
    CopiesAndFolders, MissingIniTest,
    ::testing::Values(MissingIniCase{"ShadeWeaverGL.dll", ".\\shaders\\ShadeWeaverGL.ini", false},
                      MissingIniCase{"Hosts\\Effects\\Lost.dll", ".\\shaders\\Lost.ini", true},
                      MissingIniCase{"Effects.Pack\\Glow.Blur.dll", ".\\shaders\\Glow.ini", true}));

// Copies of one DLL under two names are two plugins, in one process at once,
// each with the identity of its own INI file.
TEST_F(IniPathTest, EveryCopyReadsItsOwnIniBelowTheCurrentDirectory)
{
    copyFromPack("shaders/Invert.ini");
    copyFromPack("shaders/Sepia.ini");
    ffglhost::PluginLibrary& invert = loadCopy("Plugins\\Invert.dll");
    ffglhost::PluginLibrary& sepia = loadCopy("Plugins\\Sepia.dll");
    const PluginInfoStruct* invertInfo = invert.getInfo();
    const PluginInfoStruct* sepiaInfo = sepia.getInfo();
    ASSERT_NE(invertInfo, nullptr);
    ASSERT_NE(sepiaInfo, nullptr);
    EXPECT_NE(invertInfo, sepiaInfo);
    EXPECT_EQ(ffglhost::uniqueIdText(*invertInfo), "SWIv");
    EXPECT_EQ(ffglhost::pluginNameText(*invertInfo), "Invert");
    const PluginExtendedInfoStruct* invertDetails = invert.getExtendedInfo();
    ASSERT_NE(invertDetails, nullptr);
    EXPECT_STREQ(invertDetails->Description, "Inverts the colours");
    EXPECT_STREQ(invertDetails->About, "ShadeWeaverGL example pack");
    EXPECT_EQ(invertDetails->PluginMajorVersion, 1u);
    EXPECT_EQ(invertDetails->PluginMinorVersion, 0u);
    EXPECT_EQ(ffglhost::pluginNameText(*sepiaInfo), "Sepia");
    EXPECT_NE(ffglhost::uniqueIdText(*sepiaInfo), "SWIv");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(IniPathTest, IniBesideTheDllIsReadWhenTheCurrentDirectoryHasNone)
{
    std::filesystem::create_directories(mDir / "Plugins" / "shaders");
    writeFile("Plugins/shaders/ShadeWeaverGL.ini", "[plugin]\nid = XXXX\nname = Beside\n");
    const PluginInfoStruct* info = loadCopy("Plugins\\ShadeWeaverGL.dll").getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::uniqueIdText(*info), "XXXX");
    EXPECT_EQ(ffglhost::pluginNameText(*info), "Beside");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(IniPathTest, InvertBesideTheDllFindsItsShadersInTheDllsFolder)
{
    copyFromPack("shaders/Invert.ini", "Plugins");
    copyFromPack("shaders/glsl/image_quad.vert", "Plugins");
    copyFromPack("shaders/glsl/invert.frag", "Plugins");
    ffglhost::PluginLibrary& plugin = loadCopy("Plugins\\Invert.dll");
    ASSERT_TRUE(plugin.initialise());
    expectInvertingInstanceDraws(plugin);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

}  // namespace
