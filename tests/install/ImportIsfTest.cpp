// ffgl-host import-isf as a user runs it: a plugin made of each ISF file,
// its imported images copied along, which renders from any folder and which
// info tells as a filter, a generator or a transition; the files it cannot
// make refused with the reason while the others are made; nothing that
// exists written over; and every file of the public collection made into a
// plugin that check passes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>

#include "InstalledLayout.h"
#include "IsfImport.h"
#include "ffglhost/Image.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using ffglhost::Image;
using ffglhost::Rgba;
using test_support::CommandRun;
using test_support::describe;
using test_support::ScratchFolder;

// Stands in for the string type's own npos, so a comparison of find's result with it reads as "the
// text is not there".
constexpr auto npos = std::string::npos;

// Every file below pRoot with what it holds: what "nothing was written"
// is held against.
std::map<std::string, std::string> contentsBelow(const fs::path& pRoot)
{
    // Keyed by the name below pRoot, with the whole file as the value. Two such maps are equal
    // only when the same names hold the same bytes, so a file added, removed or altered between
    // two calls shows in one comparison.
    std::map<std::string, std::string> contents;
    for (const std::string& file : filesBelow(pRoot)) contents.emplace(file, readFile(pRoot / file));
    return contents;
}

// The value of the id line in a plugin's ini. The pattern needs a line break on both sides and no
// blank inside the value: "[plugin]\nid = Leve\nname = Taken\n" gives "Leve". Without such a line
// the result is an empty string, not a failure, so the caller's own expectation has to catch it.
std::string identifierIn(const fs::path& pIni)
{
    static const std::regex kId(R"(\nid = (\S+)\n)");
    std::smatch match;
    // match points into this string, so it must be a named variable that lives until match[1] has
    // been copied out.
    const std::string text = readFile(pIni);
    return std::regex_search(text, match, kId) ? match[1].str() : std::string();
}

// Decoded once, on the first call, and kept for the rest of the process, so the pixel loop can
// call this for each pixel without loading the file again.
const Image& sample()
{
    static const Image image = ffglhost::loadImage(SOURCE_DIR "/examples/sample.png");
    return image;
}

TEST(ImportIsfTest, MakesAPluginOfEachFileAndRefusesTheOthersWithTheirReasons)
{
    const ScratchFolder sources;
    writeFixtures(sources, kAllFixtures);
    const ScratchFolder plugins;
    // The identifier that Levels_Tint's first four characters would give.
    plugins.write("shaders/Taken.ini", "[plugin]\nid = Leve\nname = Taken\n");

    const CommandRun run = importInto(plugins, {sources.path().string()});
    EXPECT_EQ(run.mStatus, 1) << describe(run);  // two files refused

    // The set is compared whole: a leftover of the refused Broken.fs or Clash.fs fails it just as
    // a missing file does. Shifted is the one plugin here with a .vs beside its .fs.
    EXPECT_EQ(filesBelow(plugins.path()),
              (std::set<std::string>{"shaders/Taken.ini", "shadeweaver-shader-check", "Levels_Tint.so",
                                     "shaders/Levels_Tint.ini", "shaders/isf/Levels_Tint/Levels_Tint.fs", "Solid.so",
                                     "shaders/Solid.ini", "shaders/isf/Solid/Solid.fs", "Shifted.so",
                                     "shaders/Shifted.ini", "shaders/isf/Shifted/Shifted.fs",
                                     "shaders/isf/Shifted/Shifted.vs", "Trails.so", "shaders/Trails.ini",
                                     "shaders/isf/Trails/Trails.fs"}));
    // Each plugin made is a byte for byte copy of this one library; what tells them apart is the
    // file name and the ini and shader that go with it. Comparing inside EXPECT_TRUE keeps gtest
    // from printing two binaries when they differ.
    const std::string library = readFile(PLUGIN_DIR "/ShadeWeaverGL.so");
    // Begins with the identifier Taken.ini holds. The four plugins add one each, so the size comes
    // to 1 + 4 = 5 only if none of them repeats another's or Taken's.
    std::set<std::string> identifiers = {"Leve"};
    for (const std::string name : {"Levels_Tint", "Solid", "Shifted", "Trails"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(readFile(plugins.file(name + ".so")) == library);
        const std::string ini = readFile(plugins.file("shaders/" + name + ".ini"));
        // The line breaks in the searched text pin the whole line, so a longer name that merely
        // begins with this one does not pass.
        EXPECT_NE(ini.find("\nname = " + name + "\n"), npos) << ini;
        EXPECT_NE(ini.find("\nisf = shaders/isf/" + name + "/" + name + ".fs\n"), npos) << ini;
        identifiers.insert(identifierIn(plugins.file("shaders/" + name + ".ini")));
    }
    EXPECT_EQ(identifiers.size(), 5u);  // none shared, none of Taken's
    EXPECT_EQ(readFile(plugins.file("shaders/isf/Levels_Tint/Levels_Tint.fs")), kScaleFilter.mText);
    EXPECT_EQ(readFile(plugins.file("shaders/isf/Shifted/Shifted.vs")), kVertexShader.mText);

    // The summary: each plugin made, with its kind and source, then each
    // file refused with its reason.
    EXPECT_NE(run.mOut.find("made 4 plugins in " + plugins.path().string() + ":\n"), npos) << run.mOut;
    // This identifier is read back from the ini because "Leve" was taken and another had to be
    // found. Shifted and Trails meet no such clash, so their first four characters, Shif and Trai,
    // are written out below.
    const std::string scale = lineStarting(run.mOut, "  Levels_Tint.so  ");
    EXPECT_NE(scale.find("ISF filter, identifier " + identifierIn(plugins.file("shaders/Levels_Tint.ini")) +
                         ", from " + sources.file("Levels Tint.fs")),
              npos)
        << run.mOut;
    EXPECT_NE(lineStarting(run.mOut, "  Shifted.so").find("ISF generator, identifier Shif, from " +
                                                          sources.file("Shifted.fs") + " and Shifted.vs"),
              npos)
        << run.mOut;
    EXPECT_NE(
        lineStarting(run.mOut, "  Trails.so").find("ISF filter, identifier Trai, from " + sources.file("Trails.fs")),
        npos)
        << run.mOut;
    EXPECT_NE(run.mOut.find("\nrefused 2 files:\n"), npos) << run.mOut;
    EXPECT_NE(lineStarting(run.mOut, "  " + sources.file("Broken.fs") + ": ")
                  .find("its header is refused: line 4, column 5: "),
              npos)
        << run.mOut;
    EXPECT_NE(lineStarting(run.mOut, "  " + sources.file("Clash.fs") + ": ")
                  .find("its header is refused: the pass TARGET level has the name of an input; correct the file"),
              npos)
        << run.mOut;
    // The made line for Shifted names its vertex shader without the folder, so the full path
    // followed by a colon could come only from a refusal line.
    EXPECT_EQ(run.mOut.find(sources.file("Shifted.vs") + ":"), npos) << "a vertex shader is no file to refuse";
}

// One rendering and the colour expected of each pixel. The loop takes a case with no options for a
// generator, so a generator given a -p here would be held against the sample image as if it were a
// filter.
struct RenderCase {
    const char* mTitle;
    const char* mPlugin;
    std::vector<std::string> mOptions;  // -i for a filter, -p
    std::function<Rgba(Rgba)> mShows;   // the pixel made of an input pixel; a generator's is given none
};

TEST(ImportIsfTest, MadePluginsRenderFromAnyFolderAndInfoTellsTheirKind)
{
    const ScratchFolder sources;
    // Five files but four plugins: the vertex shader belongs to Shifted. None of them is to be
    // refused, hence the exit status 0 asked for below.
    writeFixtures(sources, {kScaleFilter, kSolidGenerator, kVertexGenerator, kVertexShader, kTransition});
    const ScratchFolder plugins;
    const CommandRun made = importInto(plugins, {sources.path().string()});
    ASSERT_EQ(made.mStatus, 0) << describe(made);

    // Allows one step of rounding in each colour channel. The subtraction is done in int, so 0
    // against 255 gives a difference of 255 and does not wrap round. Alpha is not compared.
    const auto near = [](Rgba pA, Rgba pB) {
        return std::abs(pA.mR - pB.mR) <= 1 && std::abs(pA.mG - pB.mG) <= 1 && std::abs(pA.mB - pB.mB) <= 1;
    };
    const std::string input = SOURCE_DIR "/examples/sample.png";
    const RenderCase cases[] = {
        {"a float at its default", "Levels_Tint", {"-i", input},
         [](Rgba pIn) {
             // Rounds half up: 255 gives 128 and 1 gives 1. A renderer that rounds down to 127 is
             // still within the one step that near allows.
             const auto half = [](int pV) { return static_cast<std::uint8_t>((pV + 1) / 2); };
             return Rgba{half(pIn.mR), half(pIn.mG), half(pIn.mB), pIn.mA};
         }},
        {"a long set to its last value", "Levels_Tint", {"-i", input, "-p", "Mode=1"},
         [](Rgba pIn) {
             // The inverse of each colour channel, 200 giving 55, with alpha kept. The casts are
             // needed because 255 - x is an int, which braces would refuse to narrow.
             return Rgba{std::uint8_t(255 - pIn.mR), std::uint8_t(255 - pIn.mG), std::uint8_t(255 - pIn.mB), pIn.mA};
         }},
        {"a generator", "Solid", {}, [](Rgba) { return Rgba{64, 0, 0, 255}; }},
        {"a generator with its vertex shader", "Shifted", {}, [](Rgba) { return Rgba{0, 255, 0, 255}; }},
    };
    for (const RenderCase& example : cases) {
        SCOPED_TRACE(example.mTitle);
        // A new working folder for each case: out.png is written relative to it, and the plugin
        // has to find its ini and shader from its own place, as nothing of them lies here.
        const ScratchFolder elsewhere;
        std::vector<std::string> arguments = {"render", plugins.file(std::string(example.mPlugin) + ".so"), "-o",
                                              "out.png"};
        arguments.insert(arguments.end(), example.mOptions.begin(), example.mOptions.end());
        const CommandRun run = tool(arguments, elsewhere.path());
        ASSERT_EQ(run.mStatus, 0) << describe(run);
        // An alert on the error stream fails the case even when render ends with status 0.
        EXPECT_EQ(run.mErr.find("alert"), npos) << run.mErr;
        const Image drawn = ffglhost::loadImage(elsewhere.file("out.png"));
        const bool filter = !example.mOptions.empty();
        if (filter) {
            // The loop reads the sample at the drawn image's coordinates, so the case ends here if
            // the two do not have the same number of pixels.
            ASSERT_EQ(drawn.mPixels.size(), sample().mPixels.size());
        }
        // Differences are counted and judged once, so a wrong shader gives one failure and not one
        // for each pixel.
        int differing = 0;
        for (std::uint32_t y = 0; y < drawn.mHeight; ++y)
            for (std::uint32_t x = 0; x < drawn.mWidth; ++x)
                if (!near(drawn.at(x, y), example.mShows(filter ? sample().at(x, y) : Rgba{})))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }

    // The transition, Mix, is made and told by info but not rendered above. Running from the root
    // folder shows that the shader path info prints does not depend on where it is run.
    const std::pair<const char*, const char*> kinds[] = {
        {"Levels_Tint", "ISF filter"}, {"Solid", "ISF generator"}, {"Shifted", "ISF generator"},
        {"Mix", "ISF transition"}};
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        const CommandRun info = tool({"info", plugins.file(std::string(name) + ".so")}, "/");
        EXPECT_EQ(info.mStatus, 0) << describe(info);
        EXPECT_NE(info.mOut.find(std::string("\nformat       ") + kind + " (" +
                                plugins.file("shaders/isf/" + std::string(name) + "/" + name + ".fs") + ")\n"),
                  npos)
            << info.mOut;
    }
    const CommandRun info = tool({"info", plugins.file("Levels_Tint.so")}, "/");
    EXPECT_NE(info.mOut.find("type         effect (0)\n"), npos) << info.mOut;
    EXPECT_NE(info.mOut.find("parameters   2\n  0  Amount  (standard, default 0.5)"), npos) << info.mOut;
    EXPECT_NE(info.mOut.find("\n  1  Mode  "), npos) << info.mOut;
}

TEST(ImportIsfTest, WritesOverNothingThatExists)
{
    const ScratchFolder sources;
    writeFixtures(sources, {kScaleFilter, kSolidGenerator, kVertexGenerator, kVertexShader});
    const ScratchFolder plugins;
    // Four bytes that are no library, so any write to the file shows.
    plugins.write("Solid.so", "kept");

    // Solid's name is taken: it alone is refused, the others are made.
    const CommandRun first = importInto(plugins, {sources.path().string()});
    EXPECT_EQ(first.mStatus, 1) << describe(first);
    EXPECT_EQ(readFile(plugins.file("Solid.so")), "kept");
    // The refusal has to come before the first write: neither the ini nor the shader folder of
    // Solid may be left behind.
    EXPECT_FALSE(fs::exists(plugins.file("shaders/Solid.ini")));
    EXPECT_FALSE(fs::exists(plugins.file("shaders/isf/Solid")));
    EXPECT_NE(lineStarting(first.mOut, "  " + sources.file("Solid.fs") + ": ")
                  .find("its plugin name would be Solid, and " + plugins.file("Solid.so") + " exists already"),
              npos)
        << first.mOut;
    EXPECT_NE(first.mOut.find("made 2 plugins"), npos) << first.mOut;

    // Everything again: every name is taken now, and not a byte changes.
    const std::map<std::string, std::string> before = contentsBelow(plugins.path());
    const CommandRun second = importInto(plugins, {sources.path().string()});
    EXPECT_EQ(second.mStatus, 1) << describe(second);
    // Three refusals for four files, since the vertex shader is not counted. With no plugin made,
    // no colon follows the folder, unlike in the summary of a run that made some.
    EXPECT_NE(second.mOut.find("made 0 plugins in " + plugins.path().string() + "\nrefused 3 files:\n"), npos)
        << second.mOut;
    EXPECT_TRUE(contentsBelow(plugins.path()) == before);
}

// As the table shows, a run of characters other than letters, digits and hyphens becomes one
// underscore, and none is left at either end: it's: "odd" gives it_s_odd. The long name is cut to
// 16 characters, A_very_long_name.
TEST(ImportIsfTest, NamesEachPluginAfterItsFileInCharactersHostsTake)
{
    // Name of the file: the plugin's, or empty for a refusal with that reason.
    const std::pair<const char*, const char*> cases[] = {
        {"3d Rotate.fs", "3d_Rotate"},
        {"3d_Rotate.fs", ""},  // after "3d Rotate.fs", whose plugin name it would have
        {"v1.2 glow.fs", "v1_2_glow"},
        {"it's: \"odd\".fs", "it_s_odd"},
        {"A very long name for a shader.fs", "A_very_long_name"},
        {"\xC3\x9C" "ber-Glow.fs", "ber-Glow"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.fs", ""},
    };
    // Each case with an empty plugin name needs an entry here; at() throws for a file that has
    // none.
    const std::map<std::string, std::string> refusals = {
        {"3d_Rotate.fs", "its plugin name would be 3d_Rotate, as that of "},
        {"\xE6\x97\xA5\xE6\x9C\xAC.fs", "its name has no letter or digit to name a plugin by"}};
    const ScratchFolder sources;
    // Every file gets the same sound shader, so a refusal can come from the name alone.
    for (const auto& [file, name] : cases) sources.write(file, solidText("0.5"));
    const ScratchFolder plugins;
    const CommandRun run = importInto(plugins, {sources.path().string()});
    EXPECT_EQ(run.mStatus, 1) << describe(run);
    for (const auto& [file, name] : cases) {
        SCOPED_TRACE(file);
        if (*name != '\0') {
            EXPECT_TRUE(fs::is_regular_file(plugins.file(std::string(name) + ".so")));
            EXPECT_NE(lineStarting(run.mOut, "  " + std::string(name) + ".so ").find(sources.file(file)), npos)
                << run.mOut;
        } else {
            EXPECT_NE(lineStarting(run.mOut, "  " + sources.file(file) + ": ").find(refusals.at(file)), npos)
                << run.mOut;
        }
    }
}

// Red from one imported image, green from another in a folder of its own:
// each shows only where the plugin found it at its PATH.
const IsfFixture kStamp{"pack/Stamp.fs", R"(/*{
    "INPUTS": [],
    "IMPORTED": {"stamp": {"PATH": "stamp.png"}, "grain": {"PATH": "maps/grain.png"},
                 "again": {"PATH": "./maps/../stamp.png"}}
}*/
void main()
{
    gl_FragColor = vec4(IMG_THIS_PIXEL(stamp).r, IMG_THIS_PIXEL(grain).g, IMG_THIS_PIXEL(again).b, 1.0);
}
)"};

TEST(ImportIsfTest, CopiesImportedImagesAlongAtTheirPaths)
{
    const ScratchFolder sources;
    writeFixtures(sources, {kStamp});
    // The channels tell the images apart: red 200 and blue 30 can come only from stamp.png, green
    // 100 only from grain.png. The blue is read through "again", the second spelling of the same
    // PATH.
    saveImage(Image::filled(4, 4, Rgba{200, 0, 30, 255}), sources.file("pack/stamp.png"));
    saveImage(Image::filled(4, 4, Rgba{0, 100, 0, 255}), sources.file("pack/maps/grain.png"));
    const ScratchFolder plugins;
    const CommandRun run = importInto(plugins, {sources.file("pack")});
    ASSERT_EQ(run.mStatus, 0) << describe(run);

    // The same PATH written two ways is one file.
    EXPECT_EQ(filesBelow(plugins.path()),
              (std::set<std::string>{"shadeweaver-shader-check", "Stamp.so", "shaders/Stamp.ini",
                                     "shaders/isf/Stamp/Stamp.fs", "shaders/isf/Stamp/stamp.png",
                                     "shaders/isf/Stamp/maps/grain.png"}));
    for (const char* image : {"stamp.png", "maps/grain.png"})
        EXPECT_TRUE(readFile(plugins.file(std::string("shaders/isf/Stamp/") + image)) ==
                    readFile(sources.file(std::string("pack/") + image)))
            << image;
    EXPECT_NE(lineStarting(run.mOut, "  Stamp.so").find("from " + sources.file("pack/Stamp.fs") +
                                                        " and stamp.png, maps/grain.png"),
              npos)
        << run.mOut;

    const ScratchFolder elsewhere;
    const CommandRun render =
        tool({"render", plugins.file("Stamp.so"), "-o", "out.png", "--size", "8x8"}, elsewhere.path());
    ASSERT_EQ(render.mStatus, 0) << describe(render);
    EXPECT_EQ(render.mErr.find("alert"), npos) << render.mErr;
    // Both images are of a single colour, so drawing them at 8x8 changes no value and any pixel
    // would serve. The comparison is exact.
    EXPECT_EQ(ffglhost::loadImage(elsewhere.file("out.png")).at(4, 4), (Rgba{200, 100, 30, 255}));
    const CommandRun check = tool({"check", "--strict", plugins.file("Stamp.so")}, "/");
    EXPECT_EQ(check.mStatus, 0) << describe(check);
}

TEST(ImportIsfTest, RefusesAFileWhoseImportedImageCannotBeCopied)
{
    const ScratchFolder sources;
    // A real image, so Climbs.fs and Absolute.fs can be refused only for how their PATH is
    // written, not because the image is missing or unreadable.
    saveImage(Image::filled(2, 2, Rgba{1, 2, 3, 255}), sources.file("outside.png"));
    sources.write("pack/notes.png", "a text file with the name of an image\n");
    const struct {
        const char* mFile;
        std::string mPath;
        std::string mReason;  // after "its IMPORTED image picture (PATH "...")"
    } cases[] = {
        {"Gone.fs", "gone.png", ", " + sources.file("pack/gone.png") + ", is missing: "},
        {"Notes.fs", "notes.png", ", " + sources.file("pack/notes.png") + ", is no PNG or JPEG file"},
        // Its copy would be shaders/isf/outside.png, among the plugins' folders.
        {"Climbs.fs", "../outside.png", " leads out of the file's folder"},
        {"Absolute.fs", sources.file("outside.png"), " is absolute"},
    };
    // The PATH goes into the JSON header as it stands, so a case must not hold a quote or a
    // backslash.
    for (const auto& entry : cases)
        sources.write(std::string("pack/") + entry.mFile,
                      "/*{\"INPUTS\": [], \"IMPORTED\": {\"picture\": {\"PATH\": \"" + entry.mPath +
                          "\"}}}*/\nvoid main() { gl_FragColor = IMG_THIS_PIXEL(picture); }\n");
    const ScratchFolder plugins;
    const CommandRun run = importInto(plugins, {sources.file("pack")});
    EXPECT_EQ(run.mStatus, 1) << describe(run);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mFile);
        EXPECT_NE(lineStarting(run.mOut, "  " + sources.file(std::string("pack/") + entry.mFile) + ": ")
                      .find("its IMPORTED image picture (PATH \"" + entry.mPath + "\")" + entry.mReason),
                  npos)
            << run.mOut;
    }
    // With all four files refused, not even shadeweaver-shader-check is put in the folder.
    EXPECT_TRUE(fs::is_empty(plugins.path())) << "a refused file leaves nothing behind";
}

// The public collection, when ../shared/isf is beside the project (a user's
// clone has none): every file is made, its imported images with it, and
// passes check without an alert; a file is refused only when an image it
// imports is not there, never for a header it misreads.
TEST(ImportIsfCorpusTest, MakesEveryFileThisVersionRunsAndEachPassesCheck)
{
    const fs::path corpus = fs::path(SOURCE_DIR) / ".." / "shared" / "isf" / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << corpus.string() << " is not there";
    std::size_t files = 0;
    // Counts the .fs files directly in the folder; vertex shaders and images beside them are left
    // out, as they get no line of their own in the summary.
    for (const auto& entry : fs::directory_iterator(corpus)) files += entry.path().extension() == ".fs" ? 1 : 0;
    const ScratchFolder plugins;
    const CommandRun run = importInto(plugins, {corpus.string()});

    std::size_t made = 0;
    std::size_t refused = 0;
    std::istringstream lines(run.mOut);
    // Has to match the whole line. The identifier is any four characters, so one with a blank in
    // it counts too.
    static const std::regex kMade(R"(  \S+\.so +ISF (filter|generator|transition), identifier .{4}, from .*)");
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, kMade)) ++made;
        // A refusal line begins with the path as it was passed, ".." included, while a made line
        // begins with the plugin's name, so no line is counted twice.
        if (!line.starts_with("  " + corpus.string() + "/")) continue;
        ++refused;
        EXPECT_NE(line.find(": its IMPORTED image "), npos) << line;
        EXPECT_NE(line.find(", is missing: "), npos) << line;
    }
    std::cout << "[ corpus   ] " << files << " files: " << made << " made, " << refused << " refused\n";
    RecordProperty("made", std::to_string(made));
    RecordProperty("refused", std::to_string(refused));
    // Every file must turn up as made or refused; one passed over in silence breaks the sum.
    EXPECT_EQ(made + refused, files) << run.mOut;
    // Whole-number arithmetic: of 10 files, 30 / 4 gives 7, so at least 8 must be made. An empty
    // folder fails here, as 0 is not greater than 0.
    EXPECT_GT(made, files * 3 / 4) << run.mOut;
    EXPECT_EQ(run.mStatus, refused == 0 ? 0 : 1) << describe(run);

    const CommandRun check = tool({"check", plugins.path().string()}, "/");
    EXPECT_EQ(check.mStatus, 0) << describe(check);
    std::size_t passed = 0;
    std::istringstream checked(check.mOut);
    // The semicolon and blank before the 0 matter: without them "10 alerts raised" would pass as
    // none.
    for (std::string line; std::getline(checked, line);)
        if (line.starts_with("OK: instantiated ") && line.find("; 0 alerts raised") != npos) ++passed;
    EXPECT_EQ(passed, made) << check.mOut;
    EXPECT_EQ(check.mOut.find("\nalert "), npos) << check.mOut;
}

}  // namespace
}  // namespace install_test
