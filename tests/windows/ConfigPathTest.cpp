// Which INI file a copy of the DLL reads: .\shaders\ + its own file name up
// to the first full stop + .ini, below the host's current directory, with
// Windows' backslashes, then the same name in the shaders folder beside the
// DLL; the alert for a missing file shows every path that was looked at.
#include <gtest/gtest.h>

#include <cstring>

#include "MessageBoxWatcher.h"
#include "PluginDll.h"
#include "ScratchFolder.h"

namespace {

using namespace ffgl;
using namespace windows_test;

struct MissingIniCase {
    const char* mLibrary;      // where the copy lies, below the current directory
    const char* mExpectedPath;
    bool mBesideNamed;         // the DLL lies elsewhere: the shaders folder beside it is named too
};

void PrintTo(const MissingIniCase& pCase, std::ostream* pOut) { *pOut << pCase.mLibrary; }

const std::string kBesideHint =
    "Neither file could be opened: the INI is looked for below the host's current directory, "
    "then in the shaders folder beside the plugin's library. Put the INI in one of them, "
    "or name the library after an INI that is there.";

class MissingIniTest : public ::testing::TestWithParam<MissingIniCase> {};

TEST_P(MissingIniTest, FirstCallAlertsTheDerivedPathOnceAndKeepsTheBuiltInIdentity)
{
    const MissingIniCase& param = GetParam();
    ScratchFolder folder;
    const std::string library = folder.copyPlugin(param.mLibrary);
    std::string expected = param.mExpectedPath;
    if (param.mBesideNamed) {
        const std::filesystem::path dll(library);
        const std::string name = dll.filename().string().substr(0, dll.filename().string().find('.'));
        expected += "\n" + dll.parent_path().string() + "\\shaders\\" + name + ".ini\n" + kBesideHint;
    }
    MessageBoxWatcher alerts;
    {
        PluginDll plugin(library);
        ASSERT_TRUE(plugin.loaded()) << plugin.loadError();
        EXPECT_EQ(plugin(3), FF_FAIL);  // whatever the first code, it reads the file
        const auto* info = plugin.record<PluginInfoStruct>(0);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->PluginUniqueID, 4), "SWGL");
        EXPECT_STREQ(plugin.record<PluginExtendedInfoStruct>(13)->Description, "An OpenGL Shader Compiler");
    }
    EXPECT_EQ(alerts.seen(), (std::vector{plainBox("Can't open ini file", expected)}));
}

INSTANTIATE_TEST_SUITE_P(
    CopiesAndFolders, MissingIniTest,
    ::testing::Values(MissingIniCase{"ShadeWeaverGL.dll", ".\\shaders\\ShadeWeaverGL.ini", false},
                      MissingIniCase{"Hosts\\Effects\\Lost.dll", ".\\shaders\\Lost.ini", true},
                      MissingIniCase{"Effects.Pack\\Glow.Blur.dll", ".\\shaders\\Glow.ini", true}));

// Copies of one DLL under two names are two plugins, in one process at once,
// each with the identity of its own INI file.
TEST(CopiesTest, EveryNameReadsItsOwnIniBelowTheCurrentDirectory)
{
    ScratchFolder folder;
    folder.copyFromPack("shaders/Invert.ini");
    folder.copyFromPack("shaders/Sepia.ini");
    MessageBoxWatcher alerts;
    {
        PluginDll invert(folder.copyPlugin("Plugins\\Invert.dll"));
        PluginDll sepia(folder.copyPlugin("Plugins\\Sepia.dll"));
        ASSERT_TRUE(invert.loaded()) << invert.loadError();
        ASSERT_TRUE(sepia.loaded()) << sepia.loadError();

        const auto* invertInfo = invert.record<PluginInfoStruct>(0);
        const auto* sepiaInfo = sepia.record<PluginInfoStruct>(0);
        ASSERT_NE(invertInfo, nullptr);
        ASSERT_NE(sepiaInfo, nullptr);
        EXPECT_NE(invertInfo, sepiaInfo);
        EXPECT_EQ(std::string(invertInfo->PluginUniqueID, 4), "SWIv");
        EXPECT_STREQ(invertInfo->PluginName, "Invert");
        EXPECT_STREQ(invert.record<PluginExtendedInfoStruct>(13)->Description, "Inverts the colours");
        EXPECT_STREQ(sepiaInfo->PluginName, "Sepia");
        EXPECT_NE(std::string(sepiaInfo->PluginUniqueID, 4), "SWIv");
    }
    EXPECT_EQ(alerts.seen(), std::vector<SeenMessageBox>{});
}

}  // namespace
