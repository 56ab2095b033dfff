// ISF files from elsewhere, when ../shared/isf is beside the project (a
// user's clone has none, and these tests are skipped there): the format
// authors' test files, each against what it says it shows, and every file of
// the public collection, rendered for a few frames, or refused by name when
// it needs what a later version runs.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "PipelineFixture.h"
#include "isf/Document.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;

const std::filesystem::path kShared = std::filesystem::path(SOURCE_DIR) / ".." / "shared" / "isf";

std::string readWhole(const std::filesystem::path& pPath)
{
    std::ifstream in(pPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parameters a host should see: one per float, bool, event and long,
// two per point, four per colour.
std::uint32_t expectedParameters(const isf::Document& pDocument)
{
    std::uint32_t count = 0;
    for (const isf::Input& input : pDocument.mInputs) {
        switch (input.mType) {
        case isf::InputType::Point2D: count += 2; break;
        case isf::InputType::Color: count += 4; break;
        case isf::InputType::Image:
        case isf::InputType::Audio:
        case isf::InputType::AudioFFT: break;
        default: count += 1; break;
        }
    }
    return count;
}

class IsfFilesTest : public PipelineTest {
protected:
    // Skipped after the fixture's set-up, whose tear-down runs all the same.
    void SetUp() override
    {
        PipelineTest::SetUp();
        if (!std::filesystem::is_directory(kShared)) GTEST_SKIP() << kShared.string() << " is not there";
    }

    ffglhost::PluginLibrary& loadFile(const std::filesystem::path& pFile)
    {
        const std::string name = "Isf" + std::to_string(mPlugins.size());
        ffglhost::PluginLibrary& plugin = loadPlugin(
            name, "plugin.id = T" + std::to_string(1000 + mPlugins.size()).substr(1) + "\nplugin.name = " + name +
                      "\nshader.isf = \"" + std::filesystem::absolute(pFile).generic_string() + "\"\n");
        EXPECT_TRUE(plugin.initialise());
        return plugin;
    }

    Image frame(ffglhost::PluginLibrary& pPlugin, Word pHandle, const Image& pInput)
    {
        ffglhost::InputTexture texture(pInput, 32, 32, Rgba{255, 0, 255, 255});
        ffglhost::FrameRenderer renderer(*mContext, pInput.width, pInput.height);
        EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, texture));
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        return renderer.readPixels();
    }
};

// What a test file shows: the pixel it makes of an input pixel at (x, y).
using Shows = std::function<Rgba(Rgba, std::uint32_t, std::uint32_t)>;

struct AuthorsCase {
    const char* mFile;
    std::vector<std::pair<std::uint32_t, float>> mSet;  // parameters sent before the frame
    Shows mShows;
};

void PrintTo(const AuthorsCase& pCase, std::ostream* pOut) { *pOut << pCase.mFile; }

double lumaOf(Rgba pPixel) { return (pPixel.r + pPixel.g + pPixel.b) / 3.0 / 255.0; }

const Rgba kWhite{255, 255, 255, 255};
const Shows kInput = [](Rgba pIn, std::uint32_t, std::uint32_t) { return pIn; };

class IsfAuthorsFileTest : public IsfFilesTest, public testing::WithParamInterface<AuthorsCase> {};

TEST_P(IsfAuthorsFileTest, ShowsWhatItSays)
{
    ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / GetParam().mFile);
    const Word handle = instantiate(plugin, 16, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    for (const auto& [index, value] : GetParam().mSet) ASSERT_TRUE(plugin.setParameter(handle, index, value));
    const Image pattern = makePattern(16, 8);
    const Image drawn = frame(plugin, handle, pattern);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Rgba in = pattern.at(x, y);
            // A threshold exactly at a pixel's luma may fall either way.
            if (std::abs(lumaOf(in) - 0.5) < 0.01) continue;
            const Rgba expected = GetParam().mShows(in, x, 7 - y);
            const Rgba got = drawn.at(x, y);
            ASSERT_LE(std::max({std::abs(got.r - expected.r), std::abs(got.g - expected.g), std::abs(got.b - expected.b),
                                std::abs(got.a - expected.a)}),
                      1)
                << "at " << x << "," << y;
        }
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

INSTANTIATE_TEST_SUITE_P(
    AuthorsFiles, IsfAuthorsFileTest,
    testing::Values(
        AuthorsCase{"Test-Functionality.fs", {}, [](Rgba, std::uint32_t, std::uint32_t) { return Rgba{255, 0, 0, 255}; }},
        AuthorsCase{"Test-IMG_PIXEL.fs", {}, kInput},
        AuthorsCase{"Test-IMG_NORM_PIXEL.fs", {}, kInput},
        AuthorsCase{"Test-IMG_THIS_PIXEL.fs", {}, kInput},
        AuthorsCase{"Test-IMG_THIS_NORM_PIXEL.fs", {}, kInput},
        AuthorsCase{"Test-Float.fs", {},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return lumaOf(pIn) > 0.5 ? pIn : Rgba{0, 0, 0, 255}; }},
        AuthorsCase{"Test-Float.fs", {{0, 0.0f}}, kInput},
        AuthorsCase{"Test-Bool.fs", {}, [](Rgba, std::uint32_t, std::uint32_t) { return kWhite; }},
        AuthorsCase{"Test-Bool.fs", {{0, 0.0f}}, kInput},
        AuthorsCase{"Test-Event.fs", {}, kInput},
        AuthorsCase{"Test-Event.fs", {{0, 1.0f}}, [](Rgba, std::uint32_t, std::uint32_t) { return kWhite; }},
        AuthorsCase{"Test-Color.fs", {},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) {
                        return lumaOf(pIn) > 0.5 ? Rgba{0, 0, 255, 255} : kWhite;
                    }},
        AuthorsCase{"Test-Long.fs", {},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.g, pIn.g, pIn.g, pIn.a}; }},
        AuthorsCase{"Test-Long.fs", {{0, 0.0f}},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.r, pIn.r, pIn.r, pIn.a}; }},
        AuthorsCase{"Test-Long.fs", {{0, 1.0f}},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.b, pIn.b, pIn.b, pIn.a}; }},
        // location in pixels of the 16x8 viewport: (8, 4); white within 10
        // pixels of it, which is everywhere here but the far column.
        AuthorsCase{"Test-Point.fs", {{0, 0.5f}, {1, 0.5f}},
                    [](Rgba pIn, std::uint32_t pX, std::uint32_t pY) {
                        return std::abs(pX + 0.5 - 8.0) < 10.0 && std::abs(pY + 0.5 - 4.0) < 10.0 ? kWhite : pIn;
                    }},
        AuthorsCase{"Test-Point.fs", {},
                    [](Rgba pIn, std::uint32_t pX, std::uint32_t pY) {
                        return pX + 0.5 < 10.0 && pY + 0.5 < 10.0 ? kWhite : pIn;
                    }}),
    [](const testing::TestParamInfo<AuthorsCase>& pInfo) {
        std::string name = pInfo.param.mFile;
        name = name.substr(5, name.size() - 8) + "_" + std::to_string(pInfo.index);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(IsfFilesTest, RefusesTheAuthorsFilesOfLaterFeaturesByName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Test-MultiPassRendering.fs", "PERSISTENT buffers"},
        {"Test-PersistentBuffer.fs", "PERSISTENT buffers"},
        {"Test-PersistentBufferDifferingSizes.fs", "PERSISTENT buffers"},
        {"Test-TempBufferDifferingSizes.fs", "2 PASSES"},
        {"Test-ImportedImage.fs", "IMPORTED images"},
        {"Test-Audio.fs", "audio input"},
        {"Test-AudioFFT.fs", "audioFFT input"},
        {"Test-Sampler.fs", "the image input blendImage besides inputImage"},
    };
    for (const auto& [file, needs] : cases) {
        SCOPED_TRACE(file);
        ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / file);
        EXPECT_EQ(instantiate(plugin, 16, 8), FF_FAIL);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].caption, "ISF file not supported");
        EXPECT_THAT(alerts[0].text, HasSubstr(file));
        EXPECT_THAT(alerts[0].text, HasSubstr(needs));
        EXPECT_THAT(alerts[0].text, HasSubstr("which this version does not run"));
    }
}

// Every file of the collection: the ones this version runs build, draw
// three frames without an alert or an OpenGL error, and show the host a
// parameter per value their INPUTS declare; the others are refused with one
// alert that names what they need.
TEST_F(IsfFilesTest, RunsEveryFileOfTheCollectionOrNamesWhatItNeeds)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kShared / "corpus"))
        if (entry.path().extension() == ".fs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 50u);
    std::size_t ran = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const isf::ParsedDocument parsed = isf::parseDocument(readWhole(file));
        ASSERT_TRUE(parsed.mDocument.has_value()) << parsed.mFault.mReason;
        const std::optional<std::string> needs = isf::unsupportedFeature(*parsed.mDocument);
        ffglhost::PluginLibrary& plugin = loadFile(file);
        const Word handle = instantiate(plugin, 16, 8);
        if (needs) {
            EXPECT_EQ(handle, FF_FAIL);
            const std::vector<Alert> alerts = mAlerts.takeAlerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].caption, "ISF file not supported");
            EXPECT_THAT(alerts[0].text, HasSubstr(*needs));
            continue;
        }
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        EXPECT_EQ(plugin.getNumParameters(), expectedParameters(*parsed.mDocument));
        const bool generator = parsed.mDocument->kind() == isf::Kind::Generator;
        EXPECT_EQ(plugin.getInfo()->PluginType, generator ? ffgl::FF_SOURCE : ffgl::FF_EFFECT);
        const Image pattern = makePattern(16, 8);
        for (int f = 0; f < 3; ++f) {
            ASSERT_TRUE(plugin.setTime(handle, 0.5 * f));
            frame(plugin, handle, pattern);
        }
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        EXPECT_TRUE(alerts.empty()) << alerts.front().caption << ": " << alerts.front().text;
        ++ran;
    }
    // A quarter of the collection or more needs what a later version runs.
    EXPECT_GE(ran, files.size() / 2);
    std::cout << "ran " << ran << " of " << files.size() << " files of the collection\n";
}

}  // namespace
}  // namespace pipeline_test
