// A plugin given to ffgl-host by name alone is looked for in $FFGL_PATH's
// folders, then ~/.ffgl, /usr/local/lib/ffgl and /usr/lib/ffgl; a path, or
// the name of a file that exists, is used as given. Every case lays out
// copies of the probe plugin in folders of its own and runs "info", whose
// first line names the file that was loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "RunTool.h"

namespace {

using host_test::runTool;

// "@" in paths and texts stands for the case's folder.
struct SearchCase {
    const char* mTitle;
    std::vector<std::string> mCopies;   // where the probe is copied, below the folder
    std::string mArgument;              // the PLUGIN given to info
    std::optional<std::string> mFfglPath;
    std::string mLoaded;                // the file loaded, or empty when none is
    std::string mNote;                  // what standard error says first
    int mStatus;
};

void PrintTo(const SearchCase& pCase, std::ostream* pOut) { *pOut << pCase.mTitle; }

std::string filled(std::string pText, const std::filesystem::path& pDir)
{
    for (auto at = pText.find('@'); at != std::string::npos; at = pText.find('@', at + pDir.string().size()))
        pText.replace(at, 1, pDir.string());
    return pText;
}

class PluginSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(PluginSearchTest, FindsANameInThePluginFoldersInOrderAndSaysWhichFile)
{
    const SearchCase& example = GetParam();
    test_support::ScratchFolder dir;
    for (const std::string& copy : example.mCopies) {
        const std::filesystem::path path = dir.path() / copy;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(PROBE_PATH, path);
    }
    std::filesystem::create_directories(dir.path() / "work");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "work");
    std::map<std::string, std::optional<std::string>> environment = {{"HOME", dir.file("home")}};
    environment["FFGL_PATH"] = example.mFfglPath ? std::optional(filled(*example.mFfglPath, dir.path())) : std::nullopt;
    const test_support::CommandRun run = runTool({"info", example.mArgument}, environment);
    std::filesystem::current_path(saved);

    EXPECT_EQ(run.mStatus, example.mStatus) << run.mErr;
    if (!example.mLoaded.empty()) {
        EXPECT_EQ(run.mOut.substr(0, run.mOut.find('\n')), "plugin       " + filled(example.mLoaded, dir.path()));
    }
    EXPECT_EQ(run.mErr.substr(0, run.mErr.find('\n')), filled(example.mNote, dir.path())) << run.mErr;
}

INSTANTIATE_TEST_SUITE_P(
    Places, PluginSearchTest,
    testing::Values(
        SearchCase{"FirstFfglPathFolderThatHoldsIt", {"b/Probe.so", "c/Probe.so"}, "Probe", "@/a:@/b:@/c",
                   "@/b/Probe.so", "ffgl-host: plugin Probe is @/b/Probe.so", 0},
        SearchCase{"EmptyFfglPathEntriesSkipped", {"b/Probe.so"}, "Probe", "::@/b:", "@/b/Probe.so",
                   "ffgl-host: plugin Probe is @/b/Probe.so", 0},
        SearchCase{"FfglPathBeforeTheHomeFolder", {"b/Probe.so", "home/.ffgl/Probe.so"}, "Probe", "@/b",
                   "@/b/Probe.so", "ffgl-host: plugin Probe is @/b/Probe.so", 0},
        SearchCase{"HomeFolderWithoutFfglPath", {"home/.ffgl/Probe.so"}, "Probe", std::nullopt,
                   "@/home/.ffgl/Probe.so", "ffgl-host: plugin Probe is @/home/.ffgl/Probe.so", 0},
        SearchCase{"NameWithItsSuffix", {"b/Probe.so"}, "Probe.so", "@/b", "@/b/Probe.so",
                   "ffgl-host: plugin Probe.so is @/b/Probe.so", 0},
        // As before names were searched for: no note, nothing looked up.
        SearchCase{"PathWithASlashUsedAsGiven", {"work/here/Probe.so", "b/Probe.so"}, "here/Probe.so", "@/b",
                   "here/Probe.so", "", 0},
        SearchCase{"ExistingFileOfThatNameUsedAsGiven", {"work/Probe", "b/Probe.so"}, "Probe", "@/b", "Probe", "", 0},
        SearchCase{"MissingPathNotSearchedFor", {"b/Probe.so"}, "./Probe.so", "@/b", "",
                   "ffgl-host info: cannot load plugin ./Probe.so: No such file or directory; check the path (build the "
                   "plugin first?)", 3},
        SearchCase{"NowhereNamesEveryFolderInOrder", {}, "Probe", "@/a:@/b", "",
                   "ffgl-host info: no plugin Probe: there is no file Probe here and no Probe.so in the plugin "
                   "folders, looked at in this order:", 3}),
    [](const testing::TestParamInfo<SearchCase>& pInfo) { return pInfo.param.mTitle; });

TEST(PluginSearchMessageTest, ListsEveryFolderAndWhatToDo)
{
    test_support::ScratchFolder dir;
    const test_support::CommandRun run = runTool({"render", "Nowhere", "-i", "in.png", "-o", "out.png"},
                                {{"FFGL_PATH", dir.file("a") + ":" + dir.file("b")}, {"HOME", dir.file("home")}});
    EXPECT_EQ(run.mStatus, 3);
    const std::string folders = "\n  " + dir.file("a") + "\n  " + dir.file("b") + "\n  " + dir.file("home") +
                                "/.ffgl\n  /usr/local/lib/ffgl\n  /usr/lib/ffgl\n";
    EXPECT_NE(run.mErr.find(folders), std::string::npos) << run.mErr;
    EXPECT_NE(run.mErr.find("add its folder to FFGL_PATH"), std::string::npos) << run.mErr;
}

}  // namespace
