// plugin.parameter lines: what each declares, and every way one is refused,
// the whole file with it, naming the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "shader_plugin/ConfigFile.h"

namespace {

using shader_plugin::ConfigurationResult;
using shader_plugin::ConfigurationStatus;
using shader_plugin::ParameterDeclaration;
using shader_plugin::ParameterKind;
using shader_plugin::parseConfiguration;
using testing::HasSubstr;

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

TEST(ParameterDeclarationTest, DeclaresEachKindInFileOrderWithRangeAndDefaultInShaderUnits)
{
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
    ASSERT_EQ(result.mStatus, ConfigurationStatus::Loaded) << result.mReason;
    const std::vector<ParameterDeclaration> expected = {
        declared(ParameterKind::Float, "size", 8.0f, 1.0f, 64.0f), declared(ParameterKind::Bool, "round", 1.0f, 0.0f, 1.0f),
        declared(ParameterKind::Event, "flash", 0.0f, 0.0f, 1.0f), declared(ParameterKind::XPos, "centre_x", 0.5f, 0.0f, 1.0f),
        declared(ParameterKind::Float, "amount", 0.0f, 0.0f, 1.0f), declared(ParameterKind::Red, "r", 0.25f, 0.0f, 1.0f),
        declared(ParameterKind::Alpha, "a", -1.0f, -2.0f, 0.0f),  declared(ParameterKind::YPos, "y", 0.2f, 0.0f, 1.0f),
    };
    EXPECT_EQ(result.mValues.mParameters, expected);
}

struct RefusedCase {
    const char* mName;
    const char* mLines;  // after "plugin.id" and "plugin.name" on lines 1 and 2
    const char* mReason;
};

void PrintTo(const RefusedCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RefusedParameterTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedParameterTest, RejectsTheFileNamingTheLine)
{
    const ConfigurationResult result =
        parseConfiguration(std::string("plugin.id = TEST\nplugin.name = Test\n") + GetParam().mLines);
    EXPECT_EQ(result.mStatus, ConfigurationStatus::Rejected);
    EXPECT_THAT(result.mReason, HasSubstr(GetParam().mReason));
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
        RefusedCase{"MinNotBelowMax", "[plugin]\nparameter = float a 1 2 1",
                    "line 4, parameter 'float a 1 2 1': its MIN 2 is not below its MAX 1"},
        RefusedCase{"DefaultOutside", "plugin.parameter = float a 70 1 64", "its DEFAULT 70 is outside 1 to 64"},
        RefusedCase{"DefaultOutsideTheUnitRange", "plugin.parameter = bool a 2", "its DEFAULT 2 is outside 0 to 1"},
        RefusedCase{"MinWithoutMax", "plugin.parameter = float a 1 0", "write float NAME [DEFAULT [MIN MAX]]"},
        RefusedCase{"RangeOfASwitch", "plugin.parameter = bool a 0 0 1", "a bool has no range"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
