// loadConfiguration on real files: what reaches the plugin, and what a
// rejected file gives (nothing) and says (why).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../support/ScratchFolder.h"
#include "pack/ConfigFile.h"

namespace {

using pack::Configuration;
using pack::ConfigurationResult;
using pack::ConfigurationStatus;
using pack::loadConfiguration;
using pack::ShaderList;
using testing::HasSubstr;

// Gives each test a scratch folder and one way to load a text as a file. The parameterised suites
// below derive from it, so their cases go through a real file too.
class ConfigFileTest : public testing::Test {
protected:
    // Each call uses the same file name, so a test that loads several texts replaces the file each
    // time and must check the returned result, not the folder.
    ConfigurationResult loadContent(const std::string& pContent)
    {
        return loadConfiguration(mDirectory.write("shaders/Test.ini", pContent).string());
    }

    test_support::ScratchFolder mDirectory;
};

TEST_F(ConfigFileTest, ReadsEveryKey)
{
    // The two quoted texts use different quote marks and both lose them; the negative minor
    // version shows that a sign is accepted.
    const ConfigurationResult result = loadContent(
        "[plugin]\n"
        "id = SWIv\n"
        "name = Invert\n"
        "description = \"Inverts the colours\"\n"
        "about = 'Example pack'\n"
        "major_version = 3\n"
        "minor_version = -4\n"
        "min_frames = 5\n"
        "max_frames = 6\n"
        "[shader]\n"
        "geometry = g.geom\n"
        "vertex = v.vert\n"
        "fragment = f.frag\n");

    // Comparing a whole Configuration, rather than only the fields set here, also catches a key
    // that writes into a field it should not.
    Configuration expected;
    expected.mId = "SWIv";
    expected.mName = "Invert";
    expected.mDescription = "Inverts the colours";
    expected.mAbout = "Example pack";
    expected.mMajorVersion = 3;
    expected.mMinorVersion = -4;
    expected.mMinFrames = 5;
    expected.mMaxFrames = 6;
    expected.mGeometryShaders = {"g.geom"};
    expected.mVertexShaders = {"v.vert"};
    expected.mFragmentShaders = {"f.frag"};
    EXPECT_EQ(result.mStatus, ConfigurationStatus::Loaded) << result.mRefusal.mReason;
    EXPECT_EQ(result.mValues, expected);
}

TEST_F(ConfigFileTest, ReadsTheShaderKeysOfOtherPrograms)
{
    const ConfigurationResult toy = loadContent("[shader]\nshadertoy = common.glsl\nshadertoy = 'image.glsl'\n"
                                                "channel1 = noise.png\nchannel3 = \"my wood.jpg\"\n");
    ASSERT_EQ(toy.mStatus, ConfigurationStatus::Loaded) << toy.mRefusal.mReason;
    Configuration expected;
    expected.mShadertoyFiles = {"common.glsl", "image.glsl"};
    // Channel n goes to slot n - 1: channel1 comes first, channel3 third, and the channel2 left
    // out keeps its place as an empty text. Without that gap the wood image would move to channel
    // 2.
    expected.mChannelImages = {"noise.png", "", "my wood.jpg"};
    EXPECT_EQ(toy.mValues, expected);

    // The full key works with no header above it; a header only supplies the part before the full
    // stop.
    const ConfigurationResult viewer = loadContent("shader.glslviewer = grid.frag\n");
    ASSERT_EQ(viewer.mStatus, ConfigurationStatus::Loaded) << viewer.mRefusal.mReason;
    EXPECT_EQ(viewer.mValues.mGlslViewerFile, "grid.frag");
}

TEST_F(ConfigFileTest, AcceptsAFileOfCommentsAndBlankLinesAsEmpty)
{
    // The texts cover a file of no bytes, a comment without a line end, and blanks mixed with a
    // CRLF line and indented comments. Each must count as Loaded with default values, not as a
    // fault.
    for (const char* content : {"", "# only a comment", "\n\n \t \r\n# one\n   # two\n"}) {
        const ConfigurationResult result = loadContent(content);
        EXPECT_EQ(result.mStatus, ConfigurationStatus::Loaded) << content;
        EXPECT_EQ(result.mValues, Configuration{}) << content;
    }
}

// One INI text and the list it must give for each shader stage. mTitle becomes part of the test's
// name, so it must be unique in its suite and hold only letters, digits and underscores.
struct ListCase {
    const char* mTitle;
    std::string mContent;
    ShaderList mGeometry;
    ShaderList mVertex;
    ShaderList mFragment;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a case would be printed as raw bytes.
void PrintTo(const ListCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

// ConfigFileTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class ShaderListTest : public ConfigFileTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ShaderListTest, KeepsEveryEntryInFileOrder)
{
    const ConfigurationResult result = loadContent(GetParam().mContent);
    ASSERT_EQ(result.mStatus, ConfigurationStatus::Loaded) << result.mRefusal.mReason;
    EXPECT_EQ(result.mValues.mGeometryShaders, GetParam().mGeometry);
    EXPECT_EQ(result.mValues.mVertexShaders, GetParam().mVertex);
    EXPECT_EQ(result.mValues.mFragmentShaders, GetParam().mFragment);
}

// A header may come back later, and its lists go on growing: vertex entries under three separate
// [shader] headers give a.vert, b.vert, c.vert. Quotes go only when the same mark stands at both
// ends, and only that outer pair: "d"e.frag" becomes d"e.frag, while "c.frag' stays whole. A
// quoted empty text is a valid, empty entry, unlike a key with nothing after its sign, which
// RejectedFileTest refuses. Blanks and commas inside a value do not split it, and equal entries
// are both kept.
INSTANTIATE_TEST_SUITE_P(
    Lists, ShaderListTest,
    testing::Values(
        ListCase{"AcrossHeadersWithOtherKeysBetween",
                 "[shader]\nvertex = a.vert\n[plugin]\nname = X\n[shader]\nfragment = f.frag\n"
                 "vertex = b.vert\n[plugin]\nid = ABCD\n[shader]\nvertex = c.vert\n",
                 {}, {"a.vert", "b.vert", "c.vert"}, {"f.frag"}},
        ListCase{"FullKeysBeforeAnyHeader", "shader.fragment = one.frag\nshader.fragment = two.frag\n",
                 {}, {}, {"one.frag", "two.frag"}},
        ListCase{"HeaderEndingInAFullStop", "[shader.]\ngeometry = m.geom\n", {"m.geom"}, {}, {}},
        ListCase{"SamePathTwice", "[shader]\nvertex = a.vert\nvertex = a.vert\n", {}, {"a.vert", "a.vert"}, {}},
        ListCase{"NeverSplit", "[shader]\nvertex = a.vert b.vert\nvertex = c.vert,d.vert\n",
                 {}, {"a.vert b.vert", "c.vert,d.vert"}, {}},
        ListCase{"EnclosingQuotesRemoved",
                 "[shader]\nfragment = \"my shaders/a.frag\"\nfragment = 'b.frag'\nfragment = \"c.frag'\n"
                 "fragment = \"\"\nfragment = \"d\"e.frag\"\n",
                 {}, {}, {"my shaders/a.frag", "b.frag", "\"c.frag'", "", "d\"e.frag"}},
        ListCase{"CommentsCrlfAndBlanks", "[shader]\r\n\t geometry\t=\t g.geom # the mirror\r\n", {"g.geom"}, {}, {}}),
    [](const testing::TestParamInfo<ListCase>& pInfo) { return pInfo.param.mTitle; });

// mReason is matched as a part of the message, so these cases do not fix its full wording;
// LocatedCase compares the whole text.
struct RejectCase {
    const char* mTitle;
    std::string mContent;
    std::string mReason;  // a part of the reason the user is shown
};

void PrintTo(const RejectCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

class RejectedFileTest : public ConfigFileTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedFileTest, TakesNothingAndSaysWhy)
{
    const ConfigurationResult result = loadContent(GetParam().mContent);
    EXPECT_EQ(result.mStatus, ConfigurationStatus::Rejected);
    EXPECT_THAT(result.mRefusal.mReason, HasSubstr(GetParam().mReason));
    EXPECT_EQ(result.mValues, Configuration{});  // not even the lines before the fault
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RejectedFileTest,
    testing::Values(
        RejectCase{"BareWord", "[plugin]\nid = GOOD\n[shader]\nvertex = a.vert\nbogus\n", "invalid line 'bogus'"},
        RejectCase{"UnclosedHeader", "[plugin\nid = ABCD\n", "invalid line '[plugin'"},
        RejectCase{"UnknownKey", "[plugin]\nid = GOOD\nauthor = me\n", "'plugin.author'"},
        RejectCase{"PrefixGivenTwice", "[plugin]\nplugin.id = ABCD\n", "'plugin.plugin.id'"},
        RejectCase{"OtherLetterCase", "Plugin.Id = ABCD\n", "'Plugin.Id'"},
        RejectCase{"SpacesInsideBrackets", "[ plugin ]\nid = ABCD\n", "' plugin .id'"},
        RejectCase{"EmptyText", "[plugin]\nname =\n", "'plugin.name' has no value"},
        RejectCase{"OnlyACommentAfterTheSign", "[plugin]\nabout = # later\n", "'plugin.about' has no value"},
        RejectCase{"EmptyListEntry", "[shader]\nvertex = a.vert\nvertex =\n", "'shader.vertex' has no value"},
        RejectCase{"EmptyInteger", "[plugin]\nmajor_version =\n", "'plugin.major_version'"},
        RejectCase{"DuplicateKey", "[plugin]\nname = Same\nname = Same\n", "'plugin.name' cannot be specified more than once"},
        RejectCase{"Fraction", "[plugin]\nmajor_version = 2.0\n", "('2.0')"},
        RejectCase{"TrailingText", "[plugin]\nminor_version = 2 frames\n", "('2 frames')"},
        RejectCase{"QuotedInteger", "[plugin]\nmin_frames = \"2\"\n", "('\"2\"')"},
        RejectCase{"EmptyHeader", "[plugin]\nid = GOOD\n  [] # no name\nname = X\n", "line 3"},
        RejectCase{"EmptyHeaderFirst", "[]", "'[]'"},
        // Boost loops for ever on a message whose inserted text holds one of
        // its own placeholders; the reason must still come, with the '%'.
        RejectCase{"PlaceholderInAKey", "plugin.major_ver%canonical_option%sion = -1\n",
                   "'plugin.major_ver%canonical_option%sion'"},
        RejectCase{"PlaceholderInAValue", "[plugin]\nminor_version = %value%\n", "('%value%')"},
        RejectCase{"PlaceholderInALine", "[shader]\nvertex = a.vert\n%invalid_line%\n", "'%invalid_line%'"},
        RejectCase{"ShadertoyBufferChannel", "[shader]\nshadertoy = image.glsl\nchannel1 = Buffer A\n",
                   "line 3: shader.channel1 = Buffer A: multi-pass Shadertoy shaders are not supported; use the Image "
                   "tab only"},
        RejectCase{"ShadertoyBufferWithoutBlank", "[shader]\nshadertoy = image.glsl\nchannel3 = BufferD\n",
                   "line 3: shader.channel3 = BufferD: multi-pass"},
        RejectCase{"ChannelWithoutShadertoy", "[shader]\nfragment = f.frag\nchannel2 = noise.png\n",
                   "line 3: shader.channel2 names an image for a Shadertoy shader's iChannel2, but no shader.shadertoy"},
        RejectCase{"FragmentBesideShadertoy", "[shader]\nshadertoy = image.glsl\nfragment = f.frag\n",
                   "line 3: shader.fragment cannot be given with shader.shadertoy (line 2)"},
        RejectCase{"GlslViewerBesideShadertoy", "[shader]\nglslviewer = v.frag\nshadertoy = image.glsl\n",
                   "line 2: shader.glslviewer cannot be given with shader.shadertoy (line 3)"},
        RejectCase{"IsfBesideGlslViewer", "[shader]\nisf = a.fs\nglslviewer = v.frag\n",
                   "line 2: shader.isf cannot be given with shader.glslviewer (line 3)"},
        RejectCase{"GlslViewerTwice", "[shader]\nglslviewer = a.frag\nglslviewer = b.frag\n",
                   "'shader.glslviewer' cannot be specified more than once"}),
    [](const testing::TestParamInfo<RejectCase>& pInfo) { return pInfo.param.mTitle; });

struct LocatedCase {
    const char* mTitle;
    std::string mContent;
    std::string mReason;  // the whole reason: where, Boost's text, and what was meant
};

void PrintTo(const LocatedCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

class LocatedFaultTest : public ConfigFileTest, public testing::WithParamInterface<LocatedCase> {};

TEST_P(LocatedFaultTest, NamesTheLineAndTheKeyMeant)
{
    const ConfigurationResult result = loadContent(GetParam().mContent);
    EXPECT_EQ(result.mStatus, ConfigurationStatus::Rejected);
    EXPECT_EQ(result.mRefusal.mReason, GetParam().mReason);
    // The refusal carries its file and line apart too, for whoever shows
    // them otherwise than in the text: the line the text starts with.
    EXPECT_EQ(result.mRefusal.mFile, (mDirectory.path() / "shaders/Test.ini").string());
    EXPECT_EQ("line " + std::to_string(result.mRefusal.mLine) + ":",
              GetParam().mReason.substr(0, GetParam().mReason.find(':') + 1));
}

// The line of a fault found after Boost's parse, by the pack's own rules,
// and of a line Boost is never given; a text parsed alone has no file.
TEST(RefusalTest, NamesTheLineOfEveryKindOfFault)
{
    const struct {
        const char* mContent;
        std::size_t mLine;
    } cases[] = {
        {"[plugin]\nid = GOOD\n\n[]\n", 4},
        {"[plugin]\nparameter = float a\nparameter = float a\n", 3},
        {"[shader]\nisf = a.fs\n\nfragment = f.frag\n", 4},
        {"[shader]\nfragment = f.frag\nchannel1 = noise.png\n", 3},
    };
    for (const auto& given : cases) {
        const ConfigurationResult result = pack::parseConfiguration(given.mContent);
        EXPECT_EQ(result.mStatus, ConfigurationStatus::Rejected) << given.mContent;
        EXPECT_EQ(result.mRefusal.mLine, given.mLine) << given.mContent << result.mRefusal.mReason;
        EXPECT_TRUE(result.mRefusal.mFile.empty()) << given.mContent;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LocatedFaultTest,
    testing::Values(
        LocatedCase{"MisspeltKey", "[plugin]\nid = GOOD\n\n[shader]\nfragmnet = a.frag\n",
                    "line 5: unrecognised option 'shader.fragmnet'; did you mean shader.fragment?"},
        LocatedCase{"KeyInTheWrongSection", "[shader]\nvertex = a.vert\nname = Glow\n",
                    "line 3: unrecognised option 'shader.name'; did you mean plugin.name?"},
        LocatedCase{"OtherLetterCase", "# Glow\nPlugin.Id = ABCD\n",
                    "line 2: unrecognised option 'Plugin.Id'; did you mean plugin.id?"},
        LocatedCase{"BlanksInsideBrackets", "[ plugin ]\nid = ABCD\n",
                    "line 2: unrecognised option ' plugin .id'; did you mean plugin.id?"},
        LocatedCase{"NothingNear", "[plugin]\nid = GOOD\nwatermark = yes\n",
                    "line 3: unrecognised option 'plugin.watermark'"},
        LocatedCase{"SecondOfAKeyGivenOnce", "[plugin]\nname = One\nid = GOOD\nname = Two\n",
                    "line 4: option 'plugin.name' cannot be specified more than once"},
        LocatedCase{"EmptyListEntryAfterGoodOnes", "[shader]\nvertex = a.vert\nvertex = b.vert\nvertex =\n",
                    "line 4: the option 'shader.vertex' has no value"},
        LocatedCase{"NotANumber", "[plugin]\nid = GOOD\nmajor_version = 2.0\n",
                    "line 3: the argument ('2.0') for option 'plugin.major_version' is invalid"},
        LocatedCase{"BareWord", "[plugin]\nid = GOOD\n\nbogus   # what?\n",
                    "line 4: the options configuration file contains an invalid line 'bogus'"},
        LocatedCase{"PlaceholderInAKey", "# x\nplugin.major_ver%canonical_option%sion = -1\n",
                    "line 2: unrecognised option 'plugin.major_ver%canonical_option%sion'"}),
    [](const testing::TestParamInfo<LocatedCase>& pInfo) { return pInfo.param.mTitle; });

TEST_F(ConfigFileTest, CannotOpenWhatIsNotAReadableFile)
{
    // Writing a file below Folder.ini makes Folder.ini itself a directory. That case matters
    // because on Linux a directory can be opened for reading and fails only when read, so a check
    // of the open alone could take it for an empty, valid file.
    mDirectory.write("shaders/Folder.ini/inside", "");
    for (const char* path : {"shaders/Missing.ini", "shaders/Folder.ini"}) {
        const ConfigurationResult result = loadConfiguration((mDirectory.path() / path).string());
        // A file that cannot be read has its own status, so a caller can tell it from one that was
        // read and Rejected.
        EXPECT_EQ(result.mStatus, ConfigurationStatus::CannotOpen) << path;
        EXPECT_EQ(result.mValues, Configuration{}) << path;
    }
}

}  // namespace
