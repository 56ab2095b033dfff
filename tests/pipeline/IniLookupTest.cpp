// Where a copy finds its INI when the host's current directory is not the
// plugin's folder: ./shaders/ first, then the shaders folder beside the
// library, whose relative shader paths are then taken from the library's
// folder. Every case lays out real folders, links and files below a fresh
// current directory, loads a copy of the built library from there with the
// real loader and draws one frame through real Mesa, so that the name shows
// which INI was read and the colour which shader file was compiled.
#include <gmock/gmock.h>

#include <optional>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// "@DIR@" in paths, contents and expected texts stands for the case's
// current directory, for absolute paths.
constexpr std::string_view kDir = "@DIR@";

struct Entry {
    enum Kind { File, Folder, Link } mKind;
    std::string mPath;    // below the current directory
    std::string mText;    // a file's content or a link's target
};

Entry file(std::string pPath, std::string pContent) { return {Entry::File, std::move(pPath), std::move(pContent)}; }
Entry folder(std::string pPath) { return {Entry::Folder, std::move(pPath), {}}; }
Entry link(std::string pPath, std::string pTarget) { return {Entry::Link, std::move(pPath), std::move(pTarget)}; }

// The library copy itself, where a case puts it.
Entry library(std::string pPath) { return {Entry::File, std::move(pPath), "\x01library"}; }

std::string ini(const std::string& pName, const std::string& pFragment)
{
    return "plugin.id = LOOK\nplugin.name = " + pName + "\nshader.fragment = " + pFragment + "\n";
}

enum class Drawn { Inverted, Unchanged, NoInstance };

struct LookupCase {
    const char* mTitle;
    std::vector<Entry> mEntries;     // made in this order
    std::string mLoadAs;             // the path given to dlopen, relative or with @DIR@
    std::string mName;               // what code 0 shows
    Drawn mDrawn;
    std::vector<Alert> mAlerts;      // exactly these, "@DIR@" filled in
};

void PrintTo(const LookupCase& pCase, std::ostream* pOut) { *pOut << pCase.mTitle; }

std::string filled(std::string pText, const std::filesystem::path& pDir)
{
    for (auto at = pText.find(kDir); at != std::string::npos; at = pText.find(kDir))
        pText.replace(at, kDir.size(), pDir.string());
    return pText;
}

class IniLookupTest : public PipelineTest, public testing::WithParamInterface<LookupCase> {
protected:
    void make(const Entry& pEntry)
    {
        const std::filesystem::path path = mDir / pEntry.mPath;
        std::filesystem::create_directories(path.parent_path());
        switch (pEntry.mKind) {
        case Entry::File:
            if (pEntry.mText == "\x01library")
                std::filesystem::copy_file(PLUGIN_PATH, path);
            else
                std::ofstream(path, std::ios::binary) << filled(pEntry.mText, mDir);
            break;
        case Entry::Folder: std::filesystem::create_directories(path); break;
        case Entry::Link: std::filesystem::create_symlink(filled(pEntry.mText, mDir), path); break;
        }
    }
};

TEST_P(IniLookupTest, ReadsTheCurrentDirectorysIniFirstThenTheOneBesideTheLibrary)
{
    const LookupCase& example = GetParam();
    // The fixture's current directory has a shaders folder of its own, as
    // most do; a case that needs it missing says so with its entries.
    std::filesystem::remove_all(mDir / "shaders");
    for (const Entry& entry : example.mEntries) make(entry);

    mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(filled(example.mLoadAs, mDir), &mAlerts));
    ffglhost::PluginLibrary& plugin = *mPlugins.back();
    const ffgl::PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::pluginNameText(*info), example.mName);

    ASSERT_TRUE(plugin.initialise());
    const Word handle = instantiate(plugin, 4, 4);
    std::optional<Drawn> drawn = Drawn::NoInstance;
    if (handle != FF_FAIL) {
        const Rgba pixel = renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1);
        drawn = pixel == Rgba{245, 235, 225, 255} ? std::optional(Drawn::Inverted)
              : pixel == Rgba{10, 20, 30, 255}    ? std::optional(Drawn::Unchanged)
                                                  : std::nullopt;
    }
    EXPECT_EQ(drawn, example.mDrawn);

    std::vector<Alert> expected = example.mAlerts;
    for (Alert& alert : expected) alert.mText = filled(alert.mText, mDir);
    EXPECT_EQ(mAlerts.alerts(), expected);
}

const std::string kLibraryFolderHint =
    "Neither file could be opened: the INI is looked for below the host's current directory, "
    "then in the shaders folder beside the plugin's library. Put the INI in one of them, "
    "or name the library after an INI that is there.";

INSTANTIATE_TEST_SUITE_P(
    Places, IniLookupTest,
    testing::Values(
        LookupCase{"CurrentDirectoryOnly",
                   {library("plugins/Look.so"), file("shaders/Look.ini", ini("Here", "glsl/effect.frag")),
                    file("glsl/effect.frag", kInvertFragment)},
                   "@DIR@/plugins/Look.so", "Here", Drawn::Inverted, {}},
        // The same relative path exists below the current directory with
        // another shader: the library's folder is what counts.
        LookupCase{"LibraryFolderOnlyTakesRelativeShaderPathsFromIt",
                   {library("plugins/Look.so"), file("plugins/shaders/Look.ini", ini("Beside", "shaders/glsl/effect.frag")),
                    file("plugins/shaders/glsl/effect.frag", kInvertFragment),
                    file("shaders/glsl/effect.frag", kPassFragment)},
                   "@DIR@/plugins/Look.so", "Beside", Drawn::Inverted, {}},
        LookupCase{"BothPlacesTheCurrentDirectoryWins",
                   {library("plugins/Look.so"), file("shaders/Look.ini", ini("Here", "pass.frag")),
                    file("pass.frag", kPassFragment),
                    file("plugins/shaders/Look.ini", ini("Beside", "shaders/invert.frag")),
                    file("plugins/shaders/invert.frag", kInvertFragment)},
                   "@DIR@/plugins/Look.so", "Here", Drawn::Unchanged, {}},
        LookupCase{"NeitherPlaceNamesBoth",
                   {library("plugins/Look.so"), folder("shaders"), folder("plugins/shaders")},
                   "@DIR@/plugins/Look.so", "ShadeWeaverGL", Drawn::NoInstance,
                   {{"Can't open ini file",
                     "./shaders/Look.ini\n@DIR@/plugins/shaders/Look.ini\n" + kLibraryFolderHint}}},
        LookupCase{"AbsoluteShaderPathKept",
                   {library("plugins/Look.so"),
                    file("plugins/shaders/Look.ini", ini("Absolute", "@DIR@/elsewhere/invert.frag")),
                    file("elsewhere/invert.frag", kInvertFragment)},
                   "@DIR@/plugins/Look.so", "Absolute", Drawn::Inverted, {}},
        // A missing shader beside the library is shown with the path that
        // was opened, so the user sees which folder it was looked for in.
        LookupCase{"MissingShaderBesideTheLibraryNamedWithItsFolder",
                   {library("plugins/Look.so"), file("plugins/shaders/Look.ini", ini("Beside", "shaders/gone.frag"))},
                   "@DIR@/plugins/Look.so", "Beside", Drawn::NoInstance,
                   {{"Can't open shader file", "@DIR@/plugins/shaders/gone.frag"}}},
        LookupCase{"LibraryLoadedByARelativePath",
                   {library("plugins/Look.so"), file("plugins/shaders/Look.ini", ini("Relative", "shaders/i.frag")),
                    file("plugins/shaders/i.frag", kInvertFragment)},
                   "plugins/Look.so", "Relative", Drawn::Inverted, {}},
        LookupCase{"LibraryReachedThroughAFolderLink",
                   {library("pack/lib/Look.so"), file("pack/lib/shaders/Look.ini", ini("Linked", "shaders/i.frag")),
                    file("pack/lib/shaders/i.frag", kInvertFragment), link("plugins", "pack/lib")},
                   "@DIR@/plugins/Look.so", "Linked", Drawn::Inverted, {}},
        // The link is kept in what the user is shown, not resolved.
        LookupCase{"FolderLinkKeptInTheAlert",
                   {library("pack/lib/Look.so"), link("plugins", "pack/lib")},
                   "@DIR@/plugins/Look.so", "ShadeWeaverGL", Drawn::NoInstance,
                   {{"Can't open ini file", "./shaders/Look.ini\n@DIR@/plugins/shaders/Look.ini\n" + kLibraryFolderHint}}},
        // A link to the library file is a plugin of the link's folder, as a
        // copy there would be.
        LookupCase{"LibraryFileLinkReadsTheLinksFolder",
                   {library("pack/ShadeWeaverGL.so"), link("plugins/Look.so", "@DIR@/pack/ShadeWeaverGL.so"),
                    file("plugins/shaders/Look.ini", ini("Link", "shaders/i.frag")),
                    file("plugins/shaders/i.frag", kInvertFragment)},
                   "@DIR@/plugins/Look.so", "Link", Drawn::Inverted, {}},
        // Something unusable below the current directory is reported, not
        // passed over for the file beside the library.
        LookupCase{"UnusableEntryInTheCurrentDirectoryIsReported",
                   {library("plugins/Look.so"), folder("shaders/Look.ini"),
                    file("plugins/shaders/Look.ini", ini("Beside", "shaders/i.frag")),
                    file("plugins/shaders/i.frag", kInvertFragment)},
                   "@DIR@/plugins/Look.so", "ShadeWeaverGL", Drawn::NoInstance,
                   {{"Can't open ini file", "./shaders/Look.ini"}}},
        LookupCase{"RejectedFileBesideTheLibraryNamed",
                   {library("plugins/Look.so"), file("plugins/shaders/Look.ini", "plugin.colour = red\n")},
                   "@DIR@/plugins/Look.so", "ShadeWeaverGL", Drawn::NoInstance,
                   {{"Invalid ini file",
                     "@DIR@/plugins/shaders/Look.ini: line 1: unrecognised option 'plugin.colour'\n"
                     "Nothing of this file is used: Look shows hosts the built-in name ShadeWeaverGL and builds no "
                     "shaders.\n"
                     "Correct the file, then load the plugin again."}}}),
    [](const testing::TestParamInfo<LookupCase>& pInfo) { return pInfo.param.mTitle; });

}  // namespace
}  // namespace pipeline_test
