// The Debian package as CPack makes it from this build (cpack -G DEB, what
// scripts/package.sh runs on a Release tree): its file name, its control
// fields and its files, read with dpkg-deb. Under CTest the package is made
// once a run, by the test MakeDebPackage.cmake runs before these, which
// names its folder in DEB_PACKAGE_DIR; run alone, the program makes its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "InstalledLayout.h"
#include "../support/RunCommand.h"

namespace install_test {

using test_support::CommandRun;
using test_support::describe;
using test_support::runCommand;
namespace {

class DebPackageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // What the tests extract goes to a folder of this process's own.
        char pattern[] = "/tmp/shadeweaver-deb-XXXXXX";
        sFolder = mkdtemp(pattern);
        sArchitecture = runCommand({"dpkg", "--print-architecture"}).mOut;
        if (!sArchitecture.empty() && sArchitecture.back() == '\n') sArchitecture.pop_back();
        const std::string name = "shadeweavergl_" PROJECT_VERSION "_" + sArchitecture + ".deb";
        if (const char* made = std::getenv("DEB_PACKAGE_DIR")) {
            sPackage = std::filesystem::path(made) / name;
            sCpack.mStatus = 0;
            return;
        }
        sPackage = sFolder / name;
        sCpack = runCommand({CPACK_COMMAND, "--config", BINARY_DIR "/CPackConfig.cmake", "-G", "DEB", "-B",
                             sFolder.string()},
                            BINARY_DIR);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sFolder); }

    void SetUp() override
    {
        ASSERT_EQ(sCpack.mStatus, 0) << describe(sCpack);
        ASSERT_TRUE(std::filesystem::is_regular_file(sPackage)) << sPackage << " was not made:\n" << sCpack.mOut;
    }

    static std::string field(const std::string& pName)
    {
        std::string value = runCommand({"dpkg-deb", "--field", sPackage.string(), pName}).mOut;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    static std::filesystem::path sFolder;
    static std::filesystem::path sPackage;
    static std::string sArchitecture;
    static CommandRun sCpack;
};

std::filesystem::path DebPackageTest::sFolder;
std::filesystem::path DebPackageTest::sPackage;
std::string DebPackageTest::sArchitecture;
CommandRun DebPackageTest::sCpack;

TEST_F(DebPackageTest, IsNamedAfterPackageVersionAndArchitecture)
{
    EXPECT_EQ(field("Package"), "shadeweavergl");
    EXPECT_EQ(field("Version"), PROJECT_VERSION);
    EXPECT_EQ(field("Architecture"), sArchitecture);
}

// dpkg-shlibdeps' findings for every library the binaries link, plus what
// is loaded without being linked; and not GLU, which nothing links (the
// plugin has OpenGL's error texts of its own).
TEST_F(DebPackageTest, DependsOnThePackagesOfEveryLibraryItLoads)
{
    const std::string depends = ", " + field("Depends") + ",";
    for (const char* package : {"libc6", "libstdc\\+\\+6", "libgcc-s1", "libglew[0-9.]+", "libboost-program-options[0-9.]+",
                                "libegl1", "libopengl0", "libglx0", "libx11-6", "libstb0", "libgl1-mesa-dri"}) {
        const std::regex entry(std::string(", ") + package + "( \\([^)]*\\))?( \\|[^,]*)?,");
        EXPECT_TRUE(std::regex_search(depends, entry)) << package << " is not in Depends: " << depends;
    }
    EXPECT_EQ(depends.find("libglu"), std::string::npos) << depends;
#ifdef SHADEWEAVER_GST_PLUGIN
    EXPECT_EQ(field("Recommends"), "libsdl2-2.0-0, gstreamer1.0-gl");
#else
    EXPECT_EQ(field("Recommends"), "libsdl2-2.0-0");
#endif
}

#ifdef SHADEWEAVER_GST_PLUGIN
// The GStreamer elements: in GStreamer's own plugin folder, where every
// GStreamer program finds them, stripped, with GStreamer's libraries in
// Depends (dpkg-shlibdeps) and its GL elements recommended (above).
TEST_F(DebPackageTest, HoldsTheGStreamerElementsWhereGStreamerLooks)
{
    const CommandRun pluginsDir = runCommand({"pkg-config", "--variable=pluginsdir", "gstreamer-1.0"});
    std::string folder = pluginsDir.mOut;
    while (!folder.empty() && folder.back() == '\n') folder.pop_back();
    EXPECT_EQ("/usr/" SHADEWEAVER_GST_PLUGIN, folder + "/libgstffgl.so");

    const std::filesystem::path tree = sFolder / "gst";
    ASSERT_EQ(runCommand({"dpkg-deb", "--extract", sPackage.string(), tree.string()}).mStatus, 0);
    const std::set<std::string> sections = elfSections(tree / "usr" / SHADEWEAVER_GST_PLUGIN);
    EXPECT_TRUE(sections.contains(".text"));
    EXPECT_FALSE(sections.contains(".symtab"));

    const std::string depends = ", " + field("Depends") + ",";
    for (const char* package : {"libgstreamer1.0-0", "libgstreamer-gl1.0-0"}) {
        const std::regex entry(std::string(", ") + package + "( \\([^)]*\\))?( \\|[^,]*)?,");
        EXPECT_TRUE(std::regex_search(depends, entry)) << package << " is not in Depends: " << depends;
    }
}
#endif

TEST_F(DebPackageTest, HoldsTheInstallLayoutBelowUsr)
{
    const CommandRun listing = runCommand({"dpkg-deb", "--contents", sPackage.string()});
    ASSERT_EQ(listing.mStatus, 0) << describe(listing);
    std::set<std::string> files;
    std::istringstream lines(listing.mOut);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != '-') continue;  // regular files only
        const std::size_t path = line.find("./usr/");
        ASSERT_NE(path, std::string::npos) << "a file outside /usr: " << line;
        files.insert(line.substr(path + 6));
    }
    EXPECT_EQ(files, expectedLayout());
}

// lintian, Debian's own check of a package, finds no error and no
// warning. It is one of the test tools (scripts/setup.sh --tests); without
// it the test says so and passes over it.
TEST_F(DebPackageTest, LintianFindsNoErrorAndNoWarning)
{
    if (runCommand({"sh", "-c", "command -v lintian"}).mStatus != 0) GTEST_SKIP() << "lintian is not installed";
    const CommandRun lintian = runCommand({"lintian", "--fail-on", "none", sPackage.string()});
    ASSERT_EQ(lintian.mStatus, 0) << describe(lintian);
    std::istringstream lines(lintian.mOut);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
}

// CPack gives a package with libraries below /usr/lib scripts that run
// ldconfig; the plugins are loaded by path, so the package has none.
TEST_F(DebPackageTest, HasNoMaintainerScripts)
{
    const CommandRun info = runCommand({"dpkg-deb", "--info", sPackage.string()});
    ASSERT_EQ(info.mStatus, 0) << describe(info);
    for (const char* script : {"preinst", "postinst", "prerm", "postrm", "triggers"})
        EXPECT_EQ(info.mOut.find(std::string(" ") + script + " "), std::string::npos) << info.mOut;
}

// The terms as Debian reads them (its copyright format), the MIT licence
// under Debian's name for it, and a changelog whose last entry is this
// version.
TEST_F(DebPackageTest, DocumentsItsTermsAndChangesAsDebianReadsThem)
{
    const std::filesystem::path tree = sFolder / "documents";
    ASSERT_EQ(runCommand({"dpkg-deb", "--extract", sPackage.string(), tree.string()}).mStatus, 0);
    const std::filesystem::path doc = tree / "usr/share/doc/shadeweavergl";
    std::ifstream copyrightFile(doc / "copyright");
    const std::string copyright((std::istreambuf_iterator<char>(copyrightFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the ShadeWeaverGL developers"), std::string::npos);
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted, free of charge,"), std::string::npos);

    const CommandRun changelog = runCommand({"gzip", "-dc", (doc / "changelog.gz").string()});
    ASSERT_EQ(changelog.mStatus, 0) << describe(changelog);
    EXPECT_EQ(changelog.mOut.rfind("shadeweavergl (" PROJECT_VERSION ") ", 0), 0u) << changelog.mOut;
}

TEST_F(DebPackageTest, BinariesInsideAreStripped)
{
    const std::filesystem::path tree = sFolder / "tree";
    const CommandRun extract = runCommand({"dpkg-deb", "--extract", sPackage.string(), tree.string()});
    ASSERT_EQ(extract.mStatus, 0) << describe(extract);
    std::vector<std::filesystem::path> binaries = {tree / "usr/bin/ffgl-host", tree / "usr/lib/ffgl/shadeweaver-shader-check"};
    for (const std::string& effect : packEffects()) binaries.push_back(tree / "usr/lib/ffgl" / (effect + ".so"));
    for (const std::filesystem::path& binary : binaries) {
        SCOPED_TRACE(binary.string());
        const std::set<std::string> sections = elfSections(binary);
        EXPECT_TRUE(sections.contains(".text"));
        EXPECT_FALSE(sections.contains(".symtab"));
        EXPECT_FALSE(sections.contains(".debug_info"));
    }
}

}  // namespace
}  // namespace install_test
