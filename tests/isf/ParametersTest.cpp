// The parameters a host sees for an ISF file's inputs: one per float, bool,
// event and long, two per point, four per colour, none per image, named and
// ranged as the inputs say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isf/Document.h"
#include "shader_plugin/IsfParameters.h"

namespace {

using pack::ParameterDeclaration;
using pack::ParameterKind;

// Wraps pInputs, JSON objects without the array's brackets, in an ISF header and runs it through
// the parser and isfParameters. ASSERT cannot be used in a function that returns a value, so a
// failure here does not stop the test: callers ASSERT the list's size before they index it.
std::vector<ParameterDeclaration> parametersOf(const std::string& pInputs)
{
    const isf::ParsedDocument parsed = isf::parseDocument("/*{\"INPUTS\": [" + pInputs + "]}*/");
    EXPECT_TRUE(parsed.mDocument.has_value()) << parsed.mFault.mReason;
    std::vector<ParameterDeclaration> parameters;
    // After a failed parse the blank Document is used, so no empty optional is dereferenced.
    const auto reason = shader_plugin::isfParameters(parsed.mDocument.value_or(isf::Document{}), parameters);
    EXPECT_FALSE(reason.has_value()) << *reason;
    return parameters;
}

TEST(IsfParametersTest, SplitsPointsAndColoursIntoComponentsOfOneUniform)
{
    const std::vector<ParameterDeclaration> parameters = parametersOf(
        "{\"NAME\": \"inputImage\", \"TYPE\": \"image\"},"
        "{\"NAME\": \"centre\", \"LABEL\": \"Centre\", \"TYPE\": \"point2D\", \"DEFAULT\": [0.25, 4], \"MIN\": [0, 0],"
        " \"MAX\": [1, 8]},"
        "{\"NAME\": \"tint\", \"TYPE\": \"color\", \"DEFAULT\": [0.1, 0.2, 0.3, 0.4]},"
        "{\"NAME\": \"amount\", \"TYPE\": \"float\", \"DEFAULT\": 5, \"MIN\": 2, \"MAX\": 10}");
    ASSERT_EQ(parameters.size(), 7u);
    // Rows follow the inputs' order, then the components'. The name comes from LABEL where there
    // is one (Centre), otherwise from NAME (tint); the uniform is NAME in both cases. A point's
    // range is per component, so y runs to 8 while x stops at 1. tint gives no range and gets 0 to
    // 1.
    const struct {
        ParameterKind mKind;
        const char* mName;
        const char* mUniform;
        int mComponent;
        float mDefault, mMin, mMax;
    } expected[] = {
        {ParameterKind::XPos, "Centre x", "centre", 0, 0.25f, 0, 1},
        {ParameterKind::YPos, "Centre y", "centre", 1, 4, 0, 8},
        {ParameterKind::Red, "tint r", "tint", 0, 0.1f, 0, 1},
        {ParameterKind::Green, "tint g", "tint", 1, 0.2f, 0, 1},
        {ParameterKind::Blue, "tint b", "tint", 2, 0.3f, 0, 1},
        {ParameterKind::Alpha, "tint a", "tint", 3, 0.4f, 0, 1},
        {ParameterKind::Float, "amount", "amount", 0, 5, 2, 10},
    };
    // The size check above also keeps i within the seven rows of expected.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE(expected[i].mName);
        EXPECT_EQ(parameters[i].mKind, expected[i].mKind);
        EXPECT_EQ(parameters[i].mName, expected[i].mName);
        EXPECT_EQ(parameters[i].uniformName(), expected[i].mUniform);
        EXPECT_EQ(parameters[i].mComponent, expected[i].mComponent);
        EXPECT_FLOAT_EQ(parameters[i].mDefault, expected[i].mDefault);
        EXPECT_FLOAT_EQ(parameters[i].mMin, expected[i].mMin);
        EXPECT_FLOAT_EQ(parameters[i].mMax, expected[i].mMax);
        EXPECT_FALSE(parameters[i].mInPixels);
    }
}

TEST(IsfParametersTest, GivesDefaultsWhereTheFileGivesNone)
{
    // Places in the list: f 0, b 1, e 2, c 3 to 6, p 7 and 8, upside 9.
    const std::vector<ParameterDeclaration> parameters = parametersOf(
        "{\"NAME\": \"f\", \"TYPE\": \"float\"}, {\"NAME\": \"b\", \"TYPE\": \"bool\"},"
        "{\"NAME\": \"e\", \"TYPE\": \"event\"}, {\"NAME\": \"c\", \"TYPE\": \"color\"},"
        "{\"NAME\": \"p\", \"TYPE\": \"point2D\", \"DEFAULT\": [320, 90]},"
        "{\"NAME\": \"upside\", \"TYPE\": \"float\", \"MIN\": 3, \"MAX\": 1, \"DEFAULT\": 9}");
    ASSERT_EQ(parameters.size(), 10u);
    EXPECT_EQ(parameters[0].mKind, ParameterKind::Float);
    EXPECT_FLOAT_EQ(parameters[0].mMax, 1.0f);
    EXPECT_EQ(parameters[1].mKind, ParameterKind::Bool);
    EXPECT_EQ(parameters[2].mKind, ParameterKind::Event);
    EXPECT_FLOAT_EQ(parameters[6].mDefault, 1.0f);  // an opaque black
    // A point without a range spans the render size, its default in pixels
    // against the nominal 640x360 until an instance knows its viewport.
    EXPECT_TRUE(parameters[7].mInPixels);
    // 320 / 640 = 0.5 across, and 90 / 360 = 0.25 down.
    EXPECT_FLOAT_EQ(parameters[7].mDefault, 0.5f);
    EXPECT_FLOAT_EQ(parameters[8].mDefault, 0.25f);
    // MIN above MAX is turned round, and DEFAULT clamped into the range.
    EXPECT_FLOAT_EQ(parameters[9].mMin, 1.0f);
    EXPECT_FLOAT_EQ(parameters[9].mMax, 3.0f);
    EXPECT_FLOAT_EQ(parameters[9].mDefault, 3.0f);
}

struct LongCase {
    const char* mName;
    const char* mInput;
    std::vector<int> mSteps;
    std::vector<std::string> mLabels;
    // The default's place in mSteps, counted from 0, not its value.
    float mDefaultStep;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LongCase's namespace;
// without it a case would be printed as raw bytes.
void PrintTo(const LongCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfLongTest : public testing::TestWithParam<LongCase> {};

TEST_P(IsfLongTest, StepsThroughItsValues)
{
    const std::vector<ParameterDeclaration> parameters = parametersOf(GetParam().mInput);
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].mKind, ParameterKind::Long);
    EXPECT_EQ(parameters[0].mSteps, GetParam().mSteps);
    EXPECT_EQ(parameters[0].mStepLabels, GetParam().mLabels);
    // The range counts steps, so it starts at 0 even in MinToMax, whose values start at -1.
    EXPECT_FLOAT_EQ(parameters[0].mMin, 0.0f);
    EXPECT_FLOAT_EQ(parameters[0].mDefault, GetParam().mDefaultStep);
}

// DEFAULT 9 is the third of 5, 7, 9, so step 2; in MinToMax, 0 is the second value, so step 1.
// Labels alone number their values from 0. A label beyond the values is dropped, and a DEFAULT
// that is not among them (4 against 3) falls to step 0. With nothing given, 0 is the one value.
INSTANTIATE_TEST_SUITE_P(
    Longs, IsfLongTest,
    testing::Values(
        LongCase{"ValuesAndLabels",
                 "{\"NAME\": \"m\", \"TYPE\": \"long\", \"VALUES\": [5, 7, 9], \"LABELS\": [\"a\", \"b\", \"c\"], "
                 "\"DEFAULT\": 9}",
                 {5, 7, 9}, {"a", "b", "c"}, 2.0f},
        LongCase{"MinToMax", "{\"NAME\": \"m\", \"TYPE\": \"long\", \"MIN\": -1, \"MAX\": 2, \"DEFAULT\": 0}", {-1, 0, 1, 2},
                 {}, 1.0f},
        LongCase{"LabelsOnly", "{\"NAME\": \"m\", \"TYPE\": \"long\", \"LABELS\": [\"x\", \"y\"]}", {0, 1}, {"x", "y"},
                 0.0f},
        LongCase{"MoreLabelsThanValues",
                 "{\"NAME\": \"m\", \"TYPE\": \"long\", \"VALUES\": [3], \"LABELS\": [\"x\", \"y\"], \"DEFAULT\": 4}",
                 {3}, {"x"}, 0.0f},
        LongCase{"Nothing", "{\"NAME\": \"m\", \"TYPE\": \"long\"}", {0}, {}, 0.0f}),
    [](const testing::TestParamInfo<LongCase>& pInfo) { return std::string(pInfo.param.mName); });

// The suffix comes out of the sixteen bytes: " x" leaves 14 for the label. In the German name 14
// bytes would end inside the ä, so the cut goes back to 13. Its literals are broken up because a
// hex escape swallows the hex digits after it, and e and c are such digits.
TEST(IsfParametersTest, CutsNamesToSixteenBytesAtACharacterBoundaryLeavingRoomForTheComponent)
{
    EXPECT_EQ(pack::parameterName("Exactly sixteen!", ""), "Exactly sixteen!");
    EXPECT_EQ(pack::parameterName("Seventeen letters", ""), "Seventeen letter");
    EXPECT_EQ(pack::parameterName("Seventeen letters", " x"), "Seventeen lett x");
    // "Größe de Fläche": its ä takes bytes 14 and 15, and would be split.
    EXPECT_EQ(pack::parameterName("Gr\xC3\xB6\xC3\x9F" "e de Fl\xC3\xA4" "che", " r"),
              "Gr\xC3\xB6\xC3\x9F" "e de Fl r");
    const std::vector<ParameterDeclaration> parameters =
        parametersOf("{\"NAME\": \"c\", \"LABEL\": \"A rather long colour\", \"TYPE\": \"color\"}");
    ASSERT_EQ(parameters.size(), 4u);
    // The first 14 bytes end with the space after "long", which is kept, hence the two spaces.
    EXPECT_EQ(parameters[3].mName, "A rather long  a");
}

TEST(IsfParametersTest, RefusesNamesAShaderCannotTake)
{
    // Every name the plugin sets is refused, its own (swgl_) and the input
    // image's included, which no INI parameter's 16 characters can reach.
    for (const char* name : {"two words", "9lives", "gl_Thing", "TIME", "RENDERSIZE", "PASSINDEX", "DATE",
                             "swgl_ViewportOrigin", "_inputImage_imgRect", "_inputImage_imgSize"}) {
        SCOPED_TRACE(name);
        const isf::ParsedDocument parsed =
            isf::parseDocument(std::string("/*{\"INPUTS\": [{\"NAME\": \"") + name + "\", \"TYPE\": \"float\"}]}*/");
        // The parser accepts these names; the refusal has to come from isfParameters.
        ASSERT_TRUE(parsed.mDocument.has_value());
        std::vector<ParameterDeclaration> parameters;
        const auto reason = shader_plugin::isfParameters(*parsed.mDocument, parameters);
        ASSERT_TRUE(reason.has_value());
        EXPECT_THAT(*reason, testing::HasSubstr(name));
    }
}

}  // namespace
