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
        ffglhost::FrameRenderer renderer(*mContext, pInput.mWidth, pInput.mHeight);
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

double lumaOf(Rgba pPixel) { return (pPixel.mR + pPixel.mG + pPixel.mB) / 3.0 / 255.0; }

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
            ASSERT_LE(std::max({std::abs(got.mR - expected.mR), std::abs(got.mG - expected.mG), std::abs(got.mB - expected.mB),
                                std::abs(got.mA - expected.mA)}),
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
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.mG, pIn.mG, pIn.mG, pIn.mA}; }},
        AuthorsCase{"Test-Long.fs", {{0, 0.0f}},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.mR, pIn.mR, pIn.mR, pIn.mA}; }},
        AuthorsCase{"Test-Long.fs", {{0, 1.0f}},
                    [](Rgba pIn, std::uint32_t, std::uint32_t) { return Rgba{pIn.mB, pIn.mB, pIn.mB, pIn.mA}; }},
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

// The authors' files of passes, buffers and further images, on a plain
// colour, which every pass keeps whatever its size.
TEST_F(IsfFilesTest, RunsTheAuthorsFilesOfPassesBuffersAndImages)
{
    const Rgba colour{40, 80, 120, 255};
    const Rgba other{200, 100, 0, 255};
    const ffglhost::InputTexture plain(Image::filled(16, 8, colour), 32, 32, Rgba{255, 0, 255, 255});
    const ffglhost::InputTexture second(Image::filled(16, 8, other));
    const struct {
        const char* mFile;
        std::vector<const ffglhost::InputTexture*> mInputs;
        Rgba mShows;
    } cases[] = {
        {"Test-MultiPassRendering.fs", {&plain}, colour},
        {"Test-PersistentBufferDifferingSizes.fs", {&plain}, colour},
        {"Test-TempBufferDifferingSizes.fs", {&plain}, colour},
        {"Test-Sampler.fs", {&plain, &second}, Rgba{120, 90, 60, 255}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mFile);
        ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / entry.mFile);
        const Word handle = instantiate(plugin, 16, 8);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        ffglhost::FrameRenderer renderer(*mContext, 16, 8);
        ASSERT_TRUE(renderer.renderFrame(plugin, handle, entry.mInputs));
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        const Image drawn = renderer.readPixels();
        for (const auto& [x, y] : {std::pair{0u, 0u}, {15u, 7u}, {8u, 4u}})
            EXPECT_LE(maxDifference(Image::filled(1, 1, drawn.at(x, y)), Image::filled(1, 1, entry.mShows)), 1)
                << x << "," << y;
        EXPECT_TRUE(mAlerts.takeAlerts().empty());
    }
}

// A persistent float buffer mixed with each fresh frame by blurAmount: the
// picture fades in as 1 - blurAmount to the power of the frames drawn.
TEST_F(IsfFilesTest, ThePersistentBufferFileFadesIn)
{
    ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / "Test-PersistentBuffer.fs");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ASSERT_EQ(plugin.getParameterName(0), "blurAmount");
    ASSERT_TRUE(plugin.setParameter(handle, 0, 0.5f));
    const ffglhost::InputTexture white(Image::filled(8, 8, Rgba{255, 255, 255, 255}));
    for (int frames = 1; frames <= 4; ++frames) {
        ffglhost::FrameRenderer renderer(*mContext, 8, 8);
        ASSERT_TRUE(renderer.renderFrame(plugin, handle, white));
        const double expected = 1.0 - std::pow(0.5, frames);
        EXPECT_NEAR(renderer.readPixels().at(4, 4).mR, expected * 255.0, 1.0) << frames;
    }
}

TEST_F(IsfFilesTest, TheAuthorsAudioFilesRunOnSilence)
{
    for (const char* file : {"Test-Audio.fs", "Test-AudioFFT.fs"}) {
        SCOPED_TRACE(file);
        ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / file);
        const Word handle = instantiate(plugin, 16, 8);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        frame(plugin, handle, makePattern(16, 8));
        EXPECT_TRUE(mAlerts.takeAlerts().empty());
    }
}

TEST_F(IsfFilesTest, TheAuthorsImportedImageIsAlertedByPathSinceItIsNotThere)
{
    // Its Hexagon.tiff is not among the shared files (and is no PNG or
    // JPEG).
    ffglhost::PluginLibrary& plugin = loadFile(kShared / "tests" / "Test-ImportedImage.fs");
    EXPECT_EQ(instantiate(plugin, 16, 8), FF_FAIL);
    const std::vector<Alert> alerts = mAlerts.takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].mCaption, "Can't open image file");
    EXPECT_THAT(alerts[0].mText, HasSubstr("Hexagon.tiff"));
}

// Every file of the collection builds, draws three frames without an alert
// or an OpenGL error, and shows the host a parameter per value its INPUTS
// declare.
TEST_F(IsfFilesTest, RunsEveryFileOfTheCollection)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kShared / "corpus"))
        if (entry.path().extension() == ".fs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 50u);
    const Image pattern = makePattern(16, 8);
    const ffglhost::InputTexture first(pattern, 32, 32);
    const ffglhost::InputTexture second(Image::filled(16, 8, Rgba{30, 60, 90, 255}));
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const isf::ParsedDocument parsed = isf::parseDocument(readWhole(file));
        ASSERT_TRUE(parsed.mDocument.has_value()) << parsed.mFault.mReason;
        ffglhost::PluginLibrary& plugin = loadFile(file);
        const Word handle = instantiate(plugin, 16, 8);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        EXPECT_EQ(plugin.getNumParameters(), expectedParameters(*parsed.mDocument));
        const std::uint32_t inputs = plugin.getPluginCaps(ffgl::Capability::MaximumInputFrames);
        EXPECT_EQ(plugin.getInfo()->PluginType, inputs == 0 ? ffgl::FF_SOURCE : ffgl::FF_EFFECT);
        std::vector<const ffglhost::InputTexture*> given;
        for (std::uint32_t i = 0; i < inputs; ++i) given.push_back(i == 0 ? &first : &second);
        for (int f = 0; f < 3; ++f) {
            ASSERT_TRUE(plugin.setTime(handle, 0.5 * f));
            ffglhost::FrameRenderer renderer(*mContext, 16, 8);
            EXPECT_TRUE(renderer.renderFrame(plugin, handle, given));
            EXPECT_TRUE(renderer.pluginGLErrors().empty());
        }
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        EXPECT_TRUE(alerts.empty()) << alerts.front().mCaption << ": " << alerts.front().mText;
    }
}

}  // namespace
}  // namespace pipeline_test
