// The plugin and ffgl-host read an INI with one reader, the pack format's:
// where they once read it by rules of their own, info and check must now say
// what the plugin takes, and refuse what it refuses for its reason. Each
// case is read by the plugin's reader in the tool's current directory, then
// by the tool there, as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/RunCommand.h"
#include "LiveFolder.h"
#include "pack/ConfigLookup.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

struct AgreementCase {
    const char* mTitle;
    std::string mShaderSection;  // after [plugin]; %FOLDER% becomes the author's folder
    bool mFromElsewhere;         // run from a folder of its own, the INI found beside the library
    bool mRefused;
};

void PrintTo(const AgreementCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

std::string withFolder(std::string pText, const fs::path& pFolder)
{
    for (auto at = pText.find("%FOLDER%"); at != std::string::npos; at = pText.find("%FOLDER%"))
        pText.replace(at, 8, pFolder.string());
    return pText;
}

// What info prints of a Shadertoy shader, by the plugin's values.
std::string formatLines(const pack::Configuration& pValues)
{
    std::string files;
    for (const std::string& file : pValues.mShadertoyFiles) files += (files.empty() ? "" : ", ") + file;
    std::string text = "format       Shadertoy image shader (" + files + ")\n";
    std::string channels;
    for (std::size_t i = 0; i < pValues.mChannelImages.size(); ++i)
        if (!pValues.mChannelImages[i].empty())
            channels += (channels.empty() ? "" : ", ") + ("iChannel" + std::to_string(i + 1)) + " " +
                        pValues.mChannelImages[i];
    return channels.empty() ? text : text + "channels     " + channels + "\n";
}

class IniAgreementTest : public testing::TestWithParam<AgreementCase> {
protected:
    void SetUp() override { mFolder = authoring_test::makeLiveFolder("ini-agreement"); }
    void TearDown() override
    {
        fs::current_path(mBefore);
        fs::remove_all(mFolder);
    }

    fs::path mBefore = fs::current_path();
    fs::path mFolder;
};

TEST_P(IniAgreementTest, TheToolReadsWhatThePluginReads)
{
    const AgreementCase& given = GetParam();
    std::ofstream(mFolder / "shaders/Live.ini")
        << "[plugin]\nid = SWLv\nname = Live\n" << withFolder(given.mShaderSection, mFolder);
    std::ofstream(mFolder / "shaders/glsl/common.glsl") << "const float kOne = 1.0;\n";
    std::ofstream(mFolder / "shaders/glsl/a.glsl")
        << "void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n    fragColor = vec4(1.0);\n}\n";
    const fs::path where = given.mFromElsewhere ? mFolder / "elsewhere" : mFolder;
    fs::create_directories(where);
    const std::string library = given.mFromElsewhere ? (mFolder / "Live.so").string() : "./Live.so";

    fs::current_path(where);
    const pack::FoundConfiguration plugin = pack::findConfiguration(library, true);
    fs::current_path(mBefore);
    ASSERT_EQ(plugin.mResult.mStatus,
              given.mRefused ? pack::ConfigurationStatus::Rejected : pack::ConfigurationStatus::Loaded)
        << plugin.mResult.mRefusal.mReason;

    const auto info = test_support::runCommand({FFGL_HOST_PATH, "info", library}, where);
    const auto check = test_support::runCommand({FFGL_HOST_PATH, "check", library}, where);
    if (given.mRefused) {
        const std::string& reason = plugin.mResult.mRefusal.mReason;
        EXPECT_THAT(info.mOut, Not(HasSubstr("format "))) << info.mOut;
        EXPECT_THAT(check.mOut, HasSubstr(reason)) << check.mOut;
        // Nothing of a refused file is compiled by the tool either.
        EXPECT_THAT(check.mOut, Not(HasSubstr("a.glsl"))) << check.mOut;
    } else {
        const std::string expected = formatLines(plugin.mResult.mValues);
        EXPECT_THAT(info.mOut, HasSubstr(expected)) << info.mOut << info.mErr;
        if (expected.find("channels") == std::string::npos) {
            EXPECT_THAT(info.mOut, Not(HasSubstr("channels "))) << info.mOut;
        }
        EXPECT_EQ(check.mStatus, 0) << check.mOut << check.mErr;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThreeRules, IniAgreementTest,
    testing::Values(
        // Boost keeps the blanks: the keys below are " shader .shadertoy".
        AgreementCase{"BlanksInsideASectionHeader", "[ shader ]\nshadertoy = shaders/glsl/a.glsl\n", false, true},
        // A lone quote is a value with one pair of quotes cut away: empty,
        // so no channel image at all.
        AgreementCase{"ALoneQuote", "[shader]\nshadertoy = shaders/glsl/a.glsl\nchannel1 = \"\n", false, false},
        // Beside the library, a relative path is the library folder's, an
        // absolute one stays itself (a common part, then the image code).
        AgreementCase{"AbsoluteAndRelativePathsBesideTheLibrary",
                      "[shader]\nshadertoy = %FOLDER%/shaders/glsl/common.glsl\nshadertoy = shaders/glsl/a.glsl\n", true,
                      false}),
    [](const testing::TestParamInfo<AgreementCase>& pInfo) { return std::string(pInfo.param.mTitle); });

}  // namespace
