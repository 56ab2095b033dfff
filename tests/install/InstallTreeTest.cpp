// "cmake --install BUILD --prefix P --strip" into a fresh prefix, as a user
// installs the project: the layout of P, stripped binaries, and the
// installed ffgl-host rendering the installed pack from a folder that has no
// shaders/ of its own.
#include <gtest/gtest.h>

#include "InstalledLayout.h"
#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"
#include "ffglhost/Image.h"

namespace install_test {

using test_support::CommandRun;
using test_support::describe;
using test_support::runCommand;
using test_support::ScratchFolder;
namespace {

// Installs once for all its tests, which share the prefix and therefore must only read it: a file
// left there by one test would break the layout test, whatever order they run in.
class InstallTreeTest : public testing::Test {
protected:
    // Only stores the result of the install; SetUp judges it, so that each test reports a failed
    // install.
    static void SetUpTestSuite()
    {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/shadeweaver-prefix-XXXXXX";
        sPrefix = mkdtemp(pattern);
        // cmake --install copies what is already built and builds nothing itself, so BINARY_DIR
        // must hold a finished build.
        sInstall = runCommand({CMAKE_COMMAND, "--install", BINARY_DIR, "--prefix", sPrefix.string(), "--strip"});
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sPrefix); }

    // A fatal failure here keeps the test's body from running on a missing or partial install.
    void SetUp() override { ASSERT_EQ(sInstall.mStatus, 0) << describe(sInstall); }

    static std::filesystem::path sPrefix;
    static CommandRun sInstall;
};

std::filesystem::path InstallTreeTest::sPrefix;
CommandRun InstallTreeTest::sInstall;

TEST_F(InstallTreeTest, HoldsThePluginFolderTheToolAndTheDocumentsOnly)
{
    // Compares whole sets, so a file too many fails just as a missing one does.
    EXPECT_EQ(filesBelow(sPrefix), expectedLayout());
}

TEST_F(InstallTreeTest, EveryCopyIsTheStrippedLibrary)
{
    const std::filesystem::path folder = sPrefix / "lib/ffgl";
    std::ifstream libraryFile(folder / "ShadeWeaverGL.so", std::ios::binary);
    const std::string library((std::istreambuf_iterator<char>(libraryFile)), std::istreambuf_iterator<char>());
    for (const std::string& effect : packEffects()) {
        SCOPED_TRACE(effect);
        std::ifstream copyFile(folder / (effect + ".so"), std::ios::binary);
        const std::string copy((std::istreambuf_iterator<char>(copyFile)), std::istreambuf_iterator<char>());
        // Not EXPECT_EQ, which would print both binaries on a failure.
        EXPECT_TRUE(copy == library) << "the copy differs from the installed library";
    }
    // The copies equal the library byte for byte, so looking at its sections covers them too.
    for (const std::filesystem::path& binary : {folder / "ShadeWeaverGL.so", sPrefix / "bin/ffgl-host"}) {
        SCOPED_TRACE(binary.string());
        const std::set<std::string> sections = elfSections(binary);
        // elfSections returns an empty set for a file it cannot read as 64-bit ELF, and the two
        // absences below would then hold for nothing; finding .text rules that out.
        EXPECT_TRUE(sections.contains(".text"));
        EXPECT_FALSE(sections.contains(".symtab"));
        EXPECT_FALSE(sections.contains(".debug_info"));
    }
}

// man ffgl-host: the page help2man made of the installed tool's --help-all
// and --version, one section per command with its options.
TEST_F(InstallTreeTest, TheManualPageTellsEveryCommandAndItsOptions)
{
    // Unpacks to standard output, which leaves the installed page compressed as the layout test
    // expects it.
    const CommandRun page = runCommand({"gzip", "-dc", (sPrefix / "share/man/man1/ffgl-host.1.gz").string()});
    ASSERT_EQ(page.mStatus, 0) << describe(page);
    EXPECT_NE(page.mOut.find("\n.TH FFGL-HOST \"1\" "), std::string::npos) << page.mOut.substr(0, 400);
    EXPECT_NE(page.mOut.find("\"ffgl-host " PROJECT_VERSION "\""), std::string::npos);
    EXPECT_NE(page.mOut.find("\n.SH SYNOPSIS\n"), std::string::npos);
    for (const char* command : {"info", "render", "preview", "check", "bench", "new", "import-isf"}) {
        SCOPED_TRACE(command);
        // The space after the name ends it, so a longer command that starts alike does not match.
        EXPECT_NE(page.mOut.find(std::string("\n.SS \"ffgl-host ") + command + " "), std::string::npos);
        EXPECT_NE(page.mOut.find(std::string("\n.SS \"Options of ") + command + ":\""), std::string::npos);
    }
    // The roff source of a bold --param, its hyphens escaped.
    EXPECT_NE(page.mOut.find("\\fB\\-\\-param\\fR"), std::string::npos);
}

TEST_F(InstallTreeTest, InstalledToolRendersAPackEffectByNameFromAnotherFolder)
{
    const ScratchFolder elsewhere;  // empty: the tool runs in it
    const std::string sample = (sPrefix / "share/doc/shadeweavergl/examples/sample.png").string();
    const std::string plugin = (sPrefix / "lib/ffgl/Invert.so").string();
    // The effect is given by name, so FFGL_PATH must lead the tool to it. HOME points at the empty
    // folder to keep plugins in the user's own home out of the search.
    const CommandRun run = runCommand({(sPrefix / "bin/ffgl-host").string(), "render", "Invert", "-i", sample, "-o",
                                       "out.png"},
                                      elsewhere.path(),
                                      {{"FFGL_PATH", (sPrefix / "lib/ffgl").string()},
                                       {"HOME", elsewhere.path().string()}});
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    // The whole error output must be this line: it proves which file the name led to, and that the
    // tool had nothing else to report.
    EXPECT_EQ(run.mErr, "ffgl-host: plugin Invert is " + plugin + "\n");

    const ffglhost::Image input = ffglhost::loadImage(sample);
    const ffglhost::Image output = ffglhost::loadImage((elsewhere.path() / "out.png").string());
    // Fatal, because the loop below indexes both images by the input's size.
    ASSERT_EQ(output.mPixels.size(), input.mPixels.size());
    // Input and output must add up to 255 in each colour channel; every fourth byte, the alpha, is
    // left out. An input of 200 inverted to 55 gives 0, while one passed through unchanged gives
    // |255 - 400| = 145.
    int worst = 0;
    for (std::size_t i = 0; i < input.mPixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(255 - int(input.mPixels[i]) - int(output.mPixels[i])));
    EXPECT_LE(worst, 1) << "Invert did not invert: it read another INI or no shader";
}

TEST_F(InstallTreeTest, EveryInstalledEffectPassesTheStrictCheckFromAnotherFolder)
{
    const ScratchFolder elsewhere;  // empty: the tool runs in it
    for (const std::string& effect : packEffects()) {
        SCOPED_TRACE(effect);
        // Given by path this time, so no search by name is involved; with --strict a mere warning
        // fails the effect as well.
        const CommandRun run = runCommand({(sPrefix / "bin/ffgl-host").string(), "check", "--strict",
                                           (sPrefix / "lib/ffgl" / (effect + ".so")).string()},
                                          elsewhere.path());
        EXPECT_EQ(run.mStatus, 0) << describe(run);
        // Status 0 alone would not tell which effect was loaded; the name in this line shows that
        // the copy took up its own INI.
        EXPECT_NE(run.mOut.find("OK: instantiated " + effect), std::string::npos) << run.mOut;
    }
}

}  // namespace
}  // namespace install_test
