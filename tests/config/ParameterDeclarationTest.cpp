// plugin.parameter lines: what each declares, and every way one is refused,
// the whole file with it, naming the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "pack/ConfigFile.h"

namespace {

using pack::ConfigurationResult;
using pack::ConfigurationStatus;
using pack::kMaxParameters;
using pack::ParameterDeclaration;
using pack::ParameterKind;
using pack::parseConfiguration;
using testing::HasSubstr;

// Sets only the fields a plain kind uses and leaves the rest as ParameterDeclaration initialises
// them. A test that compares the result with a parsed float or bool therefore also expects the
// uniform, component, steps and labels to be untouched. part() and the stepped expectations start
// from this and fill in more.
ParameterDeclaration declared(ParameterKind pKind, const char* pName, float pDefault, float pMin, float pMax)
{
    ParameterDeclaration declaration;
    declaration.mKind = pKind;
    declaration.mName = pName;
    declaration.mDefault = pDefault;
    declaration.mMin = pMin;
    declaration.mMax = pMax;
    return declaration;
}

// Compares the whole vector at once, so a missing, extra or swapped declaration fails as surely as
// a wrong number.
TEST(ParameterDeclarationTest, DeclaresEachKindInFileOrderWithRangeAndDefaultInShaderUnits)
{
    // The second [plugin] header comes after a [shader] section: its ypos line must join the same
    // list, behind the seven before it, rather than start a new one. The doubled blanks after bool
    // and xpos and the trailing comment must not become part of a name or number.
    const ConfigurationResult result = parseConfiguration(
        "[plugin]\n"
        "parameter = float size 8 1 64   # KIND NAME DEFAULT MIN MAX\n"
        "parameter = bool  round 1\n"
        "parameter = event flash\n"
        "parameter = xpos  centre_x 0.5\n"
        "parameter = float amount\n"
        "parameter = red r 0.25\n"
        "parameter = alpha a -1 -2 0\n"
        "[shader]\n"
        "fragment = f.frag\n"
        "[plugin]\n"
        "parameter = ypos y 2e-1\n");
    // Stops here when the file is refused and prints the parser's reason, which says more than a
    // comparison with an empty list would.
    ASSERT_EQ(result.mStatus, ConfigurationStatus::Loaded) << result.mRefusal.mReason;
    // Numbers left out fall back to DEFAULT 0 in the range 0 to 1, as for "float amount" and
    // "event flash". Numbers given are kept unscaled: "float size 8 1 64" stays 8 within 1 to 64,
    // and "alpha a -1 -2 0" shows that a range may lie below zero.
    const std::vector<ParameterDeclaration> expected = {
        declared(ParameterKind::Float, "size", 8.0f, 1.0f, 64.0f), declared(ParameterKind::Bool, "round", 1.0f, 0.0f, 1.0f),
        declared(ParameterKind::Event, "flash", 0.0f, 0.0f, 1.0f), declared(ParameterKind::XPos, "centre_x", 0.5f, 0.0f, 1.0f),
        declared(ParameterKind::Float, "amount", 0.0f, 0.0f, 1.0f), declared(ParameterKind::Red, "r", 0.25f, 0.0f, 1.0f),
        declared(ParameterKind::Alpha, "a", -1.0f, -2.0f, 0.0f),  declared(ParameterKind::YPos, "y", 0.2f, 0.0f, 1.0f),
    };
    EXPECT_EQ(result.mValues.mParameters, expected);
}

// Expected declaration for one component of a color or point. Such a line yields several
// parameters that share one uniform, so pName is the name with its suffix ("tint g"), pUniform the
// name as written ("tint") and pComponent the index within it (1).
ParameterDeclaration part(ParameterKind pKind, const char* pName, const char* pUniform, std::uint8_t pComponent,
                          float pDefault, float pMin = 0.0f, float pMax = 1.0f)
{
    ParameterDeclaration declaration = declared(pKind, pName, pDefault, pMin, pMax);
    declaration.mUniform = pUniform;
    declaration.mComponent = pComponent;
    return declaration;
}

// Covers the kinds whose declaration differs from the line as written: int and choice become Long
// with a list of steps, color becomes four parameters and point two.
TEST(ParameterDeclarationTest, DeclaresSteppedAndSplitKindsAsTheirUniformsTakeThem)
{
    // The last line gives its numbers as X Y MINX MINY MAXX MAXY, both minima before both maxima.
    // "5 -5 0 -10 10 0" therefore means X 5 within 0 to 10 and Y -5 within -10 to 0.
    const ConfigurationResult result = parseConfiguration(
        "[plugin]\n"
        "parameter = int count 4 2 6\n"
        "parameter = choice mode 1 Soft light|Hard light|Screen\n"
        "parameter = choice blend Screen Add|Multiply|Screen\n"
        "parameter = color tint 1 0.5 0.25\n"
        "parameter = point centre 0.25 0.75\n"
        "parameter = point spot 5 -5 0 -10 10 0\n");
    ASSERT_EQ(result.mStatus, ConfigurationStatus::Loaded) << result.mRefusal.mReason;
    // DEFAULT, MIN and MAX of a Long are positions in mSteps, not the numbers in the file. For
    // "int count 4 2 6" the default is 4 - 2 = 2 and the maximum 6 - 2 = 4.
    ParameterDeclaration count = declared(ParameterKind::Long, "count", 2.0f, 0.0f, 4.0f);
    // Leads from a position back to the written integer: mSteps[2] is 4, the DEFAULT on the line.
    count.mSteps = {2, 3, 4, 5, 6};
    // Labels may hold blanks; a DEFAULT is then given by its index.
    ParameterDeclaration mode = declared(ParameterKind::Long, "mode", 1.0f, 0.0f, 2.0f);
    // The steps of a choice are the indices of its labels, so here position and value are the same
    // number.
    mode.mSteps = {0, 1, 2};
    mode.mStepLabels = {"Soft light", "Hard light", "Screen"};
    // This DEFAULT is given as a label: Screen is the third of Add|Multiply|Screen, which makes it
    // position 2.
    ParameterDeclaration blend = declared(ParameterKind::Long, "blend", 2.0f, 0.0f, 2.0f);
    blend.mSteps = {0, 1, 2};
    blend.mStepLabels = {"Add", "Multiply", "Screen"};
    // The color line gives three numbers, so its alpha must come out as 1, opaque, and not as the
    // 0 that a lone "alpha a" would get.
    const std::vector<ParameterDeclaration> tail = {
        blend,
        part(ParameterKind::Red, "tint r", "tint", 0, 1.0f),
        part(ParameterKind::Green, "tint g", "tint", 1, 0.5f),
        part(ParameterKind::Blue, "tint b", "tint", 2, 0.25f),
        part(ParameterKind::Alpha, "tint a", "tint", 3, 1.0f),
        part(ParameterKind::XPos, "centre x", "centre", 0, 0.25f),
        part(ParameterKind::YPos, "centre y", "centre", 1, 0.75f),
        part(ParameterKind::XPos, "spot x", "spot", 0, 5.0f, 0.0f, 10.0f),
        part(ParameterKind::YPos, "spot y", "spot", 1, -5.0f, -10.0f, 0.0f),
    };
    // Keeps file order: count and mode come first, then blend and the split parameters.
    std::vector<ParameterDeclaration> expected = {count, mode};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(result.mValues.mParameters, expected);
}

// One faulty text and the part of the refusal that identifies the fault. Reasons that begin with
// "line N" also pin the line number; the others check the wording alone.
struct RefusedCase {
    // Becomes the last part of the test's name through the generator at the end of the suite, so
    // it must be unique and hold only letters and digits.
    const char* mName;
    const char* mLines;  // after "plugin.id" and "plugin.name" on lines 1 and 2
    const char* mReason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RefusedParameterTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedParameterTest, RejectsTheFileNamingTheLine)
{
    const ConfigurationResult result =
        parseConfiguration(std::string("plugin.id = TEST\nplugin.name = Test\n") + GetParam().mLines);
    EXPECT_EQ(result.mStatus, ConfigurationStatus::Rejected);
    EXPECT_THAT(result.mRefusal.mReason, HasSubstr(GetParam().mReason));
    // DuplicateName gives this its weight: its first "float a" is valid, yet it must not survive
    // the refusal of the second.
    EXPECT_TRUE(result.mValues.mParameters.empty());
    EXPECT_TRUE(result.mValues.mId.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedParameterTest,
    testing::Values(
        RefusedCase{"UnknownKind", "plugin.parameter = colour tint", "line 3, parameter 'colour tint': 'colour' is not a kind"},
        RefusedCase{"MissingName", "plugin.parameter = float", "line 3, parameter 'float': it has no name"},
        RefusedCase{"DuplicateName", "plugin.parameter = float a\n# between\nplugin.parameter = bool a",
                    "line 5, parameter 'bool a': the name 'a' is declared twice"},
        RefusedCase{"NameOverSixteen", "plugin.parameter = float abcdefghijklmnopq",
                    "longer than the 16 characters a host shows"},
        RefusedCase{"NotAnIdentifier", "plugin.parameter = float 2fast", "'2fast' is not a name a shader can use"},
        RefusedCase{"ReservedPrefix", "plugin.parameter = float gl_x", "'gl_x' is not a name a shader can use"},
        RefusedCase{"BuiltInName", "plugin.parameter = float TIME", "'TIME' is a uniform the plugin sets itself"},
        RefusedCase{"NotANumber", "plugin.parameter = float a 1,5", "'1,5' is not a number"},
        RefusedCase{"NotFinite", "plugin.parameter = float a inf", "'inf' is not a number"},
        // Each end is a float, but MAX - MIN is not: the uniform would be NaN.
        RefusedCase{"RangeWiderThanAFloat", "plugin.parameter = float a 0 -3e38 3e38",
                    "its range -3e38 to 3e38 is wider than a float holds"},
        RefusedCase{"PointRangeWiderThanAFloat", "plugin.parameter = point p 0 0 -3e38 0 3e38 1",
                    "its X range -3e38 to 3e38 is wider than a float holds"},
        RefusedCase{"MinNotBelowMax", "[plugin]\nparameter = float a 1 2 1",
                    "line 4, parameter 'float a 1 2 1': its MIN 2 is not below its MAX 1"},
        RefusedCase{"DefaultOutside", "plugin.parameter = float a 70 1 64", "its DEFAULT 70 is outside 1 to 64"},
        RefusedCase{"DefaultOutsideTheUnitRange", "plugin.parameter = bool a 2", "its DEFAULT 2 is outside 0 to 1"},
        RefusedCase{"MinWithoutMax", "plugin.parameter = float a 1 0", "write float NAME [DEFAULT [MIN MAX]]"},
        RefusedCase{"RangeOfASwitch", "plugin.parameter = bool a 0 0 1", "a bool has no range"},
        RefusedCase{"IntWithoutRange", "plugin.parameter = int n 4", "line 3, parameter 'int n 4': write int NAME DEFAULT MIN MAX"},
        RefusedCase{"IntNotAnInteger", "plugin.parameter = int n 1.5 0 4", "'1.5' is not an integer"},
        RefusedCase{"IntMinNotBelowMax", "plugin.parameter = int n 3 3 3", "its MIN 3 is not below its MAX 3"},
        RefusedCase{"IntDefaultOutside", "plugin.parameter = int n 9 0 4", "its DEFAULT 9 is outside 0 to 4"},
        RefusedCase{"IntRangeTooWide", "plugin.parameter = int n 0 0 100000", "has more than 65536 values"},
        RefusedCase{"ChoiceWithoutLabels", "plugin.parameter = choice mode Soft", "write choice NAME DEFAULT LABEL|LABEL"},
        RefusedCase{"ChoiceOfOne", "plugin.parameter = choice mode Soft Soft", "a choice needs two or more"},
        RefusedCase{"ChoiceEmptyLabel", "plugin.parameter = choice mode 0 Soft||Hard", "hold an empty one"},
        RefusedCase{"ChoiceLabelTwice", "plugin.parameter = choice mode 0 Soft|Soft", "its label 'Soft' is given twice"},
        RefusedCase{"ChoiceUnknownDefault", "plugin.parameter = choice mode Medium Soft|Hard",
                    "its DEFAULT 'Medium' is none of its labels, nor an index from 0 to 1"},
        RefusedCase{"ChoiceIndexOutside", "plugin.parameter = choice mode 2 Soft|Hard", "nor an index from 0 to 1"},
        RefusedCase{"ColorOfTwoNumbers", "plugin.parameter = color tint 1 0", "write color NAME [R G B [A]]"},
        RefusedCase{"ColorAboveOne", "plugin.parameter = color tint 1 2 0", "its G 2 is outside 0 to 1"},
        RefusedCase{"ColorNotANumber", "plugin.parameter = color tint 1 x 0", "'x' is not a number"},
        RefusedCase{"PointOfOneNumber", "plugin.parameter = point centre 0.5", "write point NAME X Y [MINX MINY MAXX MAXY]"},
        RefusedCase{"PointOutside", "plugin.parameter = point centre 0.5 2", "its Y 2 is outside 0 to 1"},
        RefusedCase{"PointRangeBackwards", "plugin.parameter = point centre 5 5 10 0 0 10",
                    "its MINX 10 is not below its MAXX 0"},
        RefusedCase{"CompoundWithoutName", "plugin.parameter = color", "it has no name: write color NAME"},
        RefusedCase{"CompoundBuiltInName", "plugin.parameter = point iMouse 0 0", "'iMouse' is a uniform the plugin sets itself"},
        RefusedCase{"ColorUniformTakenTwice", "plugin.parameter = float tint\nplugin.parameter = color tint",
                    "line 4, parameter 'color tint': the name 'tint' is declared twice"},
        // Two uniforms, but the names a host shows are one, cut to make room
        // for " r": the reason names that, not a uniform declared once.
        RefusedCase{"ColorNamesAlikeOnceCut",
                    "plugin.parameter = color abcdefghijklmnop\nplugin.parameter = color abcdefghijklmnoq",
                    "line 4, parameter 'color abcdefghijklmnoq': its parameter 'abcdefghijklmn r' has the name of one "
                    "declared before"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A file may declare a bounded number of parameters (hosts show a few dozen),
// a color counting four; and thousands of lines are read in linear time, not
// each name against every one before it.
TEST(ParameterCountTest, MoreThanTheMostAFileMayDeclareAreRefusedAtTheLineThatPassesIt)
{
    std::string lines = "plugin.id = TEST\nplugin.name = Test\n";
    for (std::size_t i = 0; i < kMaxParameters - 2; ++i) lines += "plugin.parameter = float p" + std::to_string(i) + "\n";
    // A point counts two and lands exactly on the limit, which must still load. This rules out a
    // check that refuses one too early.
    const ConfigurationResult atTheMost = parseConfiguration(lines + "plugin.parameter = point c 0 0\n");
    ASSERT_EQ(atTheMost.mStatus, ConfigurationStatus::Loaded) << atTheMost.mRefusal.mReason;
    EXPECT_EQ(atTheMost.mValues.mParameters.size(), kMaxParameters);

    // The same lines with a color, which counts four and passes the limit by two. A check that
    // counted lines instead of parameters would let this file through.
    const ConfigurationResult over = parseConfiguration(lines + "plugin.parameter = color c\n");
    EXPECT_EQ(over.mStatus, ConfigurationStatus::Rejected);
    // The last line follows two identity lines and kMaxParameters - 2 floats, so its number is
    // kMaxParameters + 1. The 256 in the text is spelled out and must be changed by hand along
    // with the constant.
    EXPECT_THAT(over.mRefusal.mReason, HasSubstr("line " + std::to_string(kMaxParameters + 1) + ", parameter 'color c': it makes "
                                        "more than 256 parameters, the most a file may declare"));
}

}  // namespace
