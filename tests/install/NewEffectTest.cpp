// ffgl-host new as a shader author uses it: a new effect made in a plugin
// folder renders at once from any folder, starts from another effect's
// shaders or ISF file with --from, and a name or identifier that would clash
// is refused with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

using ffglhost::Image;

// A file that cannot be opened reads as an empty string, so a text search in it fails the
// expectation without throwing.
std::string readFile(const std::string& pPath)
{
    std::ifstream in(pPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& pPath, const std::string& pContent)
{
    // Scratch folders start without a shaders/ folder, and opening a stream does not create one.
    std::filesystem::create_directories(std::filesystem::path(pPath).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool is started.
    std::ofstream(pPath, std::ios::binary) << pContent;
}

CommandRun tool(std::vector<std::string> pArguments, const std::filesystem::path& pFolder,
                const std::map<std::string, std::optional<std::string>>& pEnvironment = {})
{
    // The arguments are taken by value because the program's path is put in front of them here.
    pArguments.insert(pArguments.begin(), FFGL_HOST_PATH);
    return runCommand(pArguments, pFolder, pEnvironment);
}

// The largest difference of any colour channel between pOutput and what
// pExpected makes of each input pixel.
template <class TExpected>
int worstChannel(const Image& pInput, const Image& pOutput, TExpected pExpected)
{
    if (pInput.mPixels.size() != pOutput.mPixels.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < pInput.mPixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(pExpected(int(pInput.mPixels[i])) - int(pOutput.mPixels[i])));
    return worst;
}

// Renders the sample through pPlugin with the tool, from an empty folder.
Image renderFromElsewhere(const std::string& pPlugin, const std::map<std::string, std::optional<std::string>>& pEnv = {})
{
    const ScratchFolder elsewhere;
    const CommandRun run = tool({"render", pPlugin, "-i", SOURCE_DIR "/examples/sample.png", "-o", "out.png"},
                                elsewhere.path(), pEnv);
    EXPECT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_EQ(run.mErr.find("alert"), std::string::npos) << run.mErr;
    return run.mStatus == 0 ? ffglhost::loadImage(elsewhere.file("out.png")) : Image{};
}

const Image& sample()
{
    // Loaded on first use and then shared by all tests in the process.
    static const Image image = ffglhost::loadImage(SOURCE_DIR "/examples/sample.png");
    return image;
}

TEST(NewEffectTest, MakesACopyAnIniAndAShaderThatRenderFromAnyFolder)
{
    const ScratchFolder plugins;
    const CommandRun run = tool({"new", "Glow", "--dir", plugins.path().string()}, plugins.path());
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_EQ(filesBelow(plugins.path()), (std::set<std::string>{"Glow.so", "shaders/Glow.ini",
                                                                  "shaders/glsl/Glow/Glow.frag",
                                                                  "shaders/glsl/Glow/image_quad.vert",
                                                                  "shadeweaver-shader-check"}));
    EXPECT_TRUE(readFile(plugins.file("Glow.so")) == readFile(PLUGIN_DIR "/ShadeWeaverGL.so"));
    EXPECT_NE(readFile(plugins.file("shaders/Glow.ini")).find("fragment = shaders/glsl/Glow/Glow.frag\n"), std::string::npos);
    EXPECT_NE(readFile(plugins.file("shaders/Glow.ini")).find("vertex = shaders/glsl/Glow/image_quad.vert\n"),
              std::string::npos);
    EXPECT_EQ(readFile(plugins.file("shaders/glsl/Glow/image_quad.vert")),
              readFile(SOURCE_DIR "/shaders/glsl/image_quad.vert"));

    const CommandRun info = tool({"info", plugins.file("Glow.so")}, "/");
    EXPECT_NE(info.mOut.find("name         Glow\n"), std::string::npos) << describe(info);
    EXPECT_NE(info.mOut.find("unique id    Glow\n"), std::string::npos) << describe(info);
    // The skeleton passes the input through.
    EXPECT_LE(worstChannel(sample(), renderFromElsewhere(plugins.file("Glow.so")), [](int pV) { return pV; }), 1);
}

// A host that allocates the input larger than the image (--pot: 3x3 in
// 4x4, the rest transparent) and draws the output four times as large: the
// new effect's edges must show the image's own colour, not a mix with the
// padding, which a sample at the texture coordinate's end would give.
TEST(NewEffectTest, TheNewShaderSamplesInsideTheImageAtItsEdges)
{
    const ScratchFolder plugins;
    ASSERT_EQ(tool({"new", "Edge", "--dir", plugins.path().string()}, plugins.path()).mStatus, 0);
    const Image white = Image::filled(3, 3, ffglhost::Rgba{255, 255, 255, 255});
    ffglhost::savePng(white, plugins.file("white.png"));
    const CommandRun run = tool({"render", plugins.file("Edge.so"), "-i", plugins.file("white.png"), "-o",
                                 plugins.file("out.png"), "--pot", "--size", "12x12"},
                                plugins.path());
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    const Image output = ffglhost::loadImage(plugins.file("out.png"));
    ASSERT_EQ(output.mWidth, 12u);
    int worst = 0;
    for (std::uint32_t y = 0; y < output.mHeight; ++y)
        for (std::uint32_t x = 0; x < output.mWidth; ++x) {
            const ffglhost::Rgba pixel = output.at(x, y);
            worst = std::max({worst, 255 - pixel.mR, 255 - pixel.mG, 255 - pixel.mB, 255 - pixel.mA});
        }
    EXPECT_LE(worst, 1) << "a pixel mixed the padding in";
}

// The default identifier, the name's first four characters, is taken: the
// first three and one more, then the next, and the output says which.
TEST(NewEffectTest, TakesTheNextFreeIdentifierWhenTheNamesFirstFourAreTaken)
{
    const ScratchFolder plugins;
    writeFile(plugins.file("shaders/Glow.ini"), "[plugin]\nid = \"Glow\"  # quoted, as users write it\nname = Glow\n");
    const CommandRun first = tool({"new", "Glowing", "--dir", plugins.path().string()}, "/");
    ASSERT_EQ(first.mStatus, 0) << describe(first);
    EXPECT_NE(first.mOut.find("made Glowing (identifier Glo0, since Glow is used by " +
                             plugins.file("shaders/Glow.ini") + ") in "),
              std::string::npos)
        << first.mOut;
    EXPECT_NE(readFile(plugins.file("shaders/Glowing.ini")).find("\nid = Glo0\n"), std::string::npos);

    const CommandRun second = tool({"new", "Glowworm", "--dir", plugins.path().string()}, "/");
    ASSERT_EQ(second.mStatus, 0) << describe(second);
    EXPECT_NE(readFile(plugins.file("shaders/Glowworm.ini")).find("\nid = Glo1\n"), std::string::npos);
    const CommandRun info = tool({"info", plugins.file("Glowworm.so")}, "/");
    EXPECT_NE(info.mOut.find("unique id    Glo1\n"), std::string::npos) << describe(info);
}

// The INIs of the folder are looked into for their identifiers as the plugin
// reads them, regular files only: a pipe would block an ordinary read for
// good (and a device such as /dev/zero feed it without end, which the same
// check passes over; not tried here, since before the check it would eat the
// machine's memory). The tool runs under timeout(1), so that a read that
// waits fails this test instead of hanging it.
TEST(NewEffectTest, APipeAmongTheInisIsPassedOverWithoutWaiting)
{
    const ScratchFolder plugins;
    std::filesystem::create_directories(plugins.file("shaders"));
    ASSERT_EQ(mkfifo(plugins.file("shaders/Pipe.ini").c_str(), 0600), 0);
    writeFile(plugins.file("shaders/Glow.ini"), "[plugin]\nid = Glow\nname = Glow\n");
    const CommandRun run = runCommand({"timeout", "30", FFGL_HOST_PATH, "new", "Glowing", "--dir", plugins.path().string()}, "/");
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_NE(readFile(plugins.file("shaders/Glowing.ini")).find("\nid = Glo0\n"), std::string::npos);
}

TEST(NewEffectTest, FromAnEffectCopiesItsShadersWhereverItsIniLies)
{
    // Invert's INI is below the source folder, its shader paths relative to it.
    const ScratchFolder plugins;
    const CommandRun first =
        tool({"new", "Inverse", "--from", PLUGIN_DIR "/Invert.so", "--dir", plugins.path().string()}, SOURCE_DIR);
    ASSERT_EQ(first.mStatus, 0) << describe(first);
    EXPECT_EQ(readFile(plugins.file("shaders/glsl/Inverse/invert.frag")), readFile(SOURCE_DIR "/shaders/glsl/invert.frag"));
    EXPECT_LE(worstChannel(sample(), renderFromElsewhere(plugins.file("Inverse.so")), [](int pV) { return 255 - pV; }), 1);

    // Inverse's INI lies beside it, its paths relative to that folder.
    const ScratchFolder others;
    const CommandRun second =
        tool({"new", "Again", "--from", plugins.file("Inverse.so"), "--dir", others.path().string()}, "/");
    ASSERT_EQ(second.mStatus, 0) << describe(second);
    EXPECT_TRUE(std::filesystem::is_regular_file(others.file("shaders/glsl/Again/invert.frag")));
    EXPECT_LE(worstChannel(sample(), renderFromElsewhere(others.file("Again.so")), [](int pV) { return 255 - pV; }), 1);
}

TEST(NewEffectTest, FromAnIsfEffectCopiesItsFileUnderTheNewName)
{
    const ScratchFolder plugins;
    const CommandRun run =
        tool({"new", "Poster", "--from", PLUGIN_DIR "/Posterize.so", "--dir", plugins.path().string()}, SOURCE_DIR);
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_EQ(readFile(plugins.file("shaders/isf/Poster/Poster.fs")),
              readFile(SOURCE_DIR "/shaders/isf/Posterize/Posterize.fs"));
    EXPECT_NE(readFile(plugins.file("shaders/Poster.ini")).find("\nisf = shaders/isf/Poster/Poster.fs\n"),
              std::string::npos);
    const CommandRun info = tool({"info", plugins.file("Poster.so")}, "/");
    EXPECT_NE(info.mOut.find("\nformat       ISF filter (" + plugins.file("shaders/isf/Poster/Poster.fs") + ")\n"),
              std::string::npos)
        << describe(info);
    EXPECT_EQ(renderFromElsewhere(plugins.file("Poster.so")).mPixels.size(), sample().mPixels.size());
}

TEST(NewEffectTest, MakesItInTheHomePluginFolderWhereANameFindsIt)
{
    const ScratchFolder home;
    const std::map<std::string, std::optional<std::string>> environment = {{"HOME", home.path().string()},
                                                                            {"FFGL_PATH", std::nullopt}};
    const CommandRun run = tool({"new", "Dusk"}, home.path(), environment);
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_TRUE(std::filesystem::is_regular_file(home.file(".ffgl/Dusk.so")));
    EXPECT_NE(run.mOut.find("try it: ffgl-host render Dusk -i IMAGE -o out.png\n"), std::string::npos) << run.mOut;
    EXPECT_LE(worstChannel(sample(), renderFromElsewhere("Dusk", environment), [](int pV) { return pV; }), 1);
}

TEST(NewEffectTest, AnotherIdentifierAvoidsAClash)
{
    const ScratchFolder plugins;
    writeFile(plugins.file("shaders/Glow.ini"), "[plugin]\nid = Glow\nname = Glow\n");
    const CommandRun run = tool({"new", "Glowing", "--id", "Glwg", "--dir", plugins.path().string()}, "/");
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_NE(readFile(plugins.file("shaders/Glowing.ini")).find("\nid = Glwg\n"), std::string::npos);
}

// One call of the tool that must be refused. The title also becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct RefusalCase {
    const char* mTitle;
    std::vector<std::string> mArguments;  // after "new"; --dir FOLDER is added
    std::vector<std::pair<std::string, std::string>> mExisting;  // files in the folder beforehand
    int mStatus;
    std::string mMessage;  // part of the message; "@" stands for the folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const RefusalCase& pCase, std::ostream* pOut) { *pOut << pCase.mTitle; }

class NewEffectRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(NewEffectRefusalTest, RefusesAndWritesNothing)
{
    const RefusalCase& example = GetParam();
    const ScratchFolder plugins;
    for (const auto& [path, content] : example.mExisting) writeFile(plugins.file(path), content);
    const std::set<std::string> before = filesBelow(plugins.path());

    std::vector<std::string> arguments = {"new"};
    arguments.insert(arguments.end(), example.mArguments.begin(), example.mArguments.end());
    arguments.insert(arguments.end(), {"--dir", plugins.path().string()});
    const CommandRun run = tool(arguments, "/");

    EXPECT_EQ(run.mStatus, example.mStatus) << describe(run);
    std::string message = example.mMessage;
    if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, plugins.path().string());
    EXPECT_NE(run.mErr.find(message), std::string::npos) << run.mErr;
    EXPECT_EQ(run.mOut, "");
    EXPECT_EQ(filesBelow(plugins.path()), before);
    EXPECT_FALSE(std::filesystem::exists(plugins.file("shaders/glsl")));
}

// The quotes and the trailing comment make the clash visible only to a tool that parses the value;
// a search for the text "id = Glow" would miss it.
const char* const kTaken = "[plugin]\nid = \"Glow\"  # quoted, as users write it\nname = Glow\n";

INSTANTIATE_TEST_SUITE_P(
    Names, NewEffectRefusalTest,
    testing::Values(
        RefusalCase{"FullStop", {"Glow.Blur"}, {}, 2, "holds a full stop: its copy Glow.Blur.so would read shaders/Glow.ini"},
        RefusalCase{"SeventeenCharacters", {"SeventeenCharacte"}, {}, 2, "has 17 characters; hosts show at most 16"},
        RefusalCase{"Space", {"Glow Blur"}, {}, 2, "holds ' ': use letters, digits, '_' and '-' only"},
        // The name as typed: a character of two bytes whole, not its first byte.
        RefusalCase{"LetterOutsideAscii", {"Glühen"}, {}, 2,
                    "the name 'Glühen' holds 'ü': use letters, digits, '_' and '-' only"},
        RefusalCase{"ByteThatIsNoUtf8", {"Gl\xffw"}, {}, 2, "holds the byte 0xFF: use letters, digits"},
        RefusalCase{"GivenIdentifierInUse", {"Dusk", "--id", "Glow"}, {{"shaders/Glow.ini", kTaken}}, 2,
                    "the identifier Glow is used by @/shaders/Glow.ini"},
        RefusalCase{"IdentifierNotFourCharacters", {"Dusk", "--id", "Dsk"}, {}, 2, "--id 'Dsk' is not four"},
        RefusalCase{"LibraryOfThatName", {"Dusk"}, {{"Dusk.so", "x"}}, 2, "@/Dusk.so exists already"},
        RefusalCase{"IniOfThatName", {"Dusk"}, {{"shaders/Dusk.ini", "# kept\n"}}, 2, "@/shaders/Dusk.ini exists already"},
        RefusalCase{"EffectToStartFromMissing", {"Dusk", "--from", "NoSuchEffect"}, {}, 3, "no plugin NoSuchEffect"}),
    [](const testing::TestParamInfo<RefusalCase>& pInfo) { return pInfo.param.mTitle; });

}  // namespace
}  // namespace install_test
