/*
 * Checks how a plugin library's path is turned into the other paths and names the pack needs: its
 * INI file, its folder, the name of a copy, and shader paths taken relative to a folder. The paths
 * are handled as text and need not exist. Most cases pass the separator explicitly, so Windows
 * paths are tested on Linux and the other way round. Each table of cases feeds one parameterised
 * test, and the expected texts fix the exact spelling, including which separators are kept.
 */
#include <gtest/gtest.h>

#include "pack/ConfigPath.h"

namespace {

using pack::deriveConfigPath;

struct PathCase {
    const char* mModulePath;
    char mSeparator;
    const char* mConfigPath;
};

class ConfigPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ConfigPathTest, CutsTheFileNameBeforeItsFirstFullStop)
{
    EXPECT_EQ(deriveConfigPath(GetParam().mModulePath, GetParam().mSeparator), GetParam().mConfigPath)
        << GetParam().mModulePath;
}

// For /opt/Effects.Pack/Glow.Blur.so the name is what follows the last separator, Glow.Blur.so,
// cut at its first full stop to Glow, which gives ./shaders/Glow.ini. The library's folder is
// dropped, so the result is relative to the working directory. A name that is empty before its
// stop still gives a path, ./shaders/.ini.
INSTANTIATE_TEST_SUITE_P(
    Paths, ConfigPathTest,
    testing::Values(
        PathCase{"/opt/host/plugins/ShadeWeaverGL.so", '/', "./shaders/ShadeWeaverGL.ini"},
        PathCase{"/opt/Effects.Pack/Glow.Blur.so", '/', "./shaders/Glow.ini"},  // folder's stop ignored
        PathCase{"Glow.Blur.so", '/', "./shaders/Glow.ini"},                     // no directory
        PathCase{"/opt/effects/Plain", '/', "./shaders/Plain.ini"},              // no full stop
        PathCase{"/opt/a\\b/Back\\slash.so", '/', "./shaders/Back\\slash.ini"},  // only '/' separates
        PathCase{"/opt/effects/.so", '/', "./shaders/.ini"},
        PathCase{"", '/', "./shaders/.ini"},  // the loader could not tell
        PathCase{"C:\\Hosts\\Effects\\ShadeWeaverGL.dll", '\\', ".\\shaders\\ShadeWeaverGL.ini"},
        PathCase{"C:\\Effects.Pack\\Glow.Blur.dll", '\\', ".\\shaders\\Glow.ini"},
        PathCase{"Glow.Blur.dll", '\\', ".\\shaders\\Glow.ini"},
        PathCase{"C:\\Effects\\NoStop", '\\', ".\\shaders\\NoStop.ini"}));

// What alerts and notes call a copy whose INI gives no name.
struct CopyNameCase {
    const char* mModulePath;
    char mSeparator;
    const char* mName;
};

// The quotes keep the case with an empty path visible in the test output.
void PrintTo(const CopyNameCase& pCase, std::ostream* pOut) { *pOut << '"' << pCase.mModulePath << '"'; }

class CopyNameTest : public testing::TestWithParam<CopyNameCase> {};

TEST_P(CopyNameTest, IsTheFileNameWithoutItsFolderAndExtension)
{
    EXPECT_EQ(pack::deriveCopyName(GetParam().mModulePath, GetParam().mSeparator), GetParam().mName)
        << GetParam().mModulePath;
}

// Unlike the INI path, this cuts at the last full stop, so Glow.Blur.so is called Glow.Blur here
// but reads Glow.ini. A stop at the very start does not count: .so stays .so.
INSTANTIATE_TEST_SUITE_P(
    Paths, CopyNameTest,
    testing::Values(CopyNameCase{"/usr/lib/ffgl/Glow.so", '/', "Glow"},
                    CopyNameCase{"/opt/Effects.Pack/Glow.Blur.so", '/', "Glow.Blur"},  // its last extension only
                    CopyNameCase{"Glow.so", '/', "Glow"},
                    CopyNameCase{"/opt/effects/Plain", '/', "Plain"},
                    CopyNameCase{"/opt/effects/.so", '/', ".so"},  // a name, not an extension
                    CopyNameCase{"", '/', ""},                      // the loader could not tell
                    CopyNameCase{"C:\\Hosts\\Glow.dll", '\\', "Glow"},
                    CopyNameCase{"C:\\Effects.Pack\\Glow.Blur.dll", '\\', "Glow.Blur"}));

// Calls the overload or default without a separator, so only the branch for the platform being
// built is checked.
TEST(ConfigPathDefaultTest, UsesThePlatformsSeparator)
{
#ifdef _WIN32
    EXPECT_EQ(deriveConfigPath("C:\\Program Files\\ffgl\\Invert.dll"), ".\\shaders\\Invert.ini");
#else
    EXPECT_EQ(deriveConfigPath("/usr/lib/ffgl/Invert.so"), "./shaders/Invert.ini");
#endif
}

}  // namespace

namespace {

using pack::deriveConfigPathBesideLibrary;
using pack::deriveLibraryFolder;
using pack::resolveAgainstFolder;

struct FolderCase {
    const char* mModulePath;
    char mSeparator;
    const char* mFolder;
    const char* mConfigPath;  // beside the library
};

class LibraryFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolderTest, KeepsTheFolderAsTheLoaderSpelledIt)
{
    const FolderCase& example = GetParam();
    EXPECT_EQ(deriveLibraryFolder(example.mModulePath, example.mSeparator), example.mFolder);
    EXPECT_EQ(deriveConfigPathBesideLibrary(example.mModulePath, example.mSeparator), example.mConfigPath);
}

// The folder is not normalised: link/.. stays, as removing it could lead elsewhere when link is a
// symbolic link. A root keeps its separator, / or C:\, and gets no second one before shaders.
// Without a folder in the path both results are empty, not a path relative to the working
// directory.
INSTANTIATE_TEST_SUITE_P(
    Paths, LibraryFolderTest,
    testing::Values(
        FolderCase{"/usr/lib/ffgl/Invert.so", '/', "/usr/lib/ffgl", "/usr/lib/ffgl/shaders/Invert.ini"},
        FolderCase{"/opt/Effects.Pack/Glow.Blur.so", '/', "/opt/Effects.Pack", "/opt/Effects.Pack/shaders/Glow.ini"},
        FolderCase{"/home/vj/link/../Glow.so", '/', "/home/vj/link/..", "/home/vj/link/../shaders/Glow.ini"},
        FolderCase{"/Glow.so", '/', "/", "/shaders/Glow.ini"},
        FolderCase{"Glow.so", '/', "", ""},
        FolderCase{"", '/', "", ""},
        FolderCase{"C:\\Effects\\Glow.Blur.dll", '\\', "C:\\Effects", "C:\\Effects\\shaders\\Glow.ini"},
        FolderCase{"C:\\Glow.dll", '\\', "C:\\", "C:\\shaders\\Glow.ini"},
        FolderCase{"\\\\server\\fx\\Glow.dll", '\\', "\\\\server\\fx", "\\\\server\\fx\\shaders\\Glow.ini"}));

struct ResolveCase {
    const char* mFolder;
    const char* mPath;
    char mSeparator;
    const char* mResolved;
};

class ResolveAgainstFolderTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAgainstFolderTest, PutsTheFolderBeforeRelativePathsOnly)
{
    const ResolveCase& example = GetParam();
    EXPECT_EQ(resolveAgainstFolder(example.mFolder, example.mPath, example.mSeparator), example.mResolved);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveAgainstFolderTest,
    testing::Values(
        ResolveCase{"/usr/lib/ffgl", "shaders/glsl/invert.frag", '/', "/usr/lib/ffgl/shaders/glsl/invert.frag"},
        ResolveCase{"/usr/lib/ffgl", "../share/x.frag", '/', "/usr/lib/ffgl/../share/x.frag"},
        ResolveCase{"/", "x.frag", '/', "/x.frag"},
        ResolveCase{"/usr/lib/ffgl", "/opt/x.frag", '/', "/opt/x.frag"},
        ResolveCase{"/usr/lib/ffgl", "C:\\x.frag", '/', "/usr/lib/ffgl/C:\\x.frag"},  // a file name on Linux
        ResolveCase{"", "x.frag", '/', "x.frag"},
        ResolveCase{"C:\\fx", "shaders/glsl/x.frag", '\\', "C:\\fx\\shaders/glsl/x.frag"},
        ResolveCase{"C:\\fx", "shaders\\x.frag", '\\', "C:\\fx\\shaders\\x.frag"},
        ResolveCase{"C:\\", "x.frag", '\\', "C:\\x.frag"},
        ResolveCase{"C:\\fx", "D:\\x.frag", '\\', "D:\\x.frag"},
        ResolveCase{"C:\\fx", "\\x.frag", '\\', "\\x.frag"},
        ResolveCase{"C:\\fx", "/x.frag", '\\', "/x.frag"}));

}  // namespace
