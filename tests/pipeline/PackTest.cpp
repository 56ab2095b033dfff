// The example pack as users run it: each effect is a copy of the library
// named after its INI, run from the folder that holds shaders/.
#include <algorithm>
#include <cmath>
#include <functional>

#include "PipelineFixture.h"
#include "ffglhost/HostSession.h"

namespace pipeline_test {
namespace {

struct PackCase {
    const char* mEffect;
    std::function<void(const Image& pInput, const Image& pOutput)> mCheck;
    std::uint32_t mParameters;  // as its INI declares them
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const PackCase& pCase, std::ostream* pOut) { *pOut << pCase.mEffect; }

void expectInverted(const Image& pInput, const Image& pOutput)
{
    for (std::size_t i = 0; i < pInput.mPixels.size(); ++i) {
        if (i % 4 == 3) continue;
        ASSERT_NEAR(pOutput.mPixels[i], 255 - pInput.mPixels[i], 1) << "byte " << i;
    }
}

// Every pixel against a colour computed from the input's: the check names
// the first pixel that is off by more than one level.
void expectEachPixel(const Image& pInput, const Image& pOutput, Rgba (*pExpected)(Rgba))
{
    for (std::uint32_t y = 0; y < pOutput.mHeight; ++y)
        for (std::uint32_t x = 0; x < pOutput.mWidth; ++x) {
            const Rgba want = pExpected(pInput.at(x, y));
            const Rgba got = pOutput.at(x, y);
            ASSERT_TRUE(std::abs(got.mR - want.mR) <= 1 && std::abs(got.mG - want.mG) <= 1 &&
                        std::abs(got.mB - want.mB) <= 1 && std::abs(got.mA - want.mA) <= 1)
                << "at " << x << "," << y << ": " << int(got.mR) << " " << int(got.mG) << " " << int(got.mB)
                << ", expected " << int(want.mR) << " " << int(want.mG) << " " << int(want.mB);
        }
}

std::uint8_t level(double pUnit) { return static_cast<std::uint8_t>(std::lround(std::clamp(pUnit, 0.0, 1.0) * 255.0)); }

Rgba gray(Rgba pIn)
{
    const std::uint8_t luma = level((0.2126 * pIn.mR + 0.7152 * pIn.mG + 0.0722 * pIn.mB) / 255.0);
    return Rgba{luma, luma, luma, pIn.mA};
}

Rgba sepia(Rgba pIn)
{
    const double r = pIn.mR / 255.0, g = pIn.mG / 255.0, b = pIn.mB / 255.0;
    return Rgba{level(0.393 * r + 0.769 * g + 0.189 * b), level(0.349 * r + 0.686 * g + 0.168 * b),
                level(0.272 * r + 0.534 * g + 0.131 * b), pIn.mA};
}

void expectGray(const Image& pInput, const Image& pOutput) { expectEachPixel(pInput, pOutput, gray); }
void expectSepia(const Image& pInput, const Image& pOutput) { expectEachPixel(pInput, pOutput, sepia); }

// Effects whose result is not simple to compute are held against images
// that scripts/make-references.sh rendered and a person looked at. Three
// levels allow for rounding in another build of Mesa; a broken effect is off
// by far more, over far more pixels.
constexpr int kReferenceTolerance = 3;

void expectReference(const char* pEffect, const Image& pOutput)
{
    const Image reference = ffglhost::loadImage(std::string("tests/pipeline/references/") + pEffect + ".png");
    ASSERT_EQ(reference.mWidth, pOutput.mWidth);
    ASSERT_EQ(reference.mHeight, pOutput.mHeight);
    int off = 0;
    for (std::size_t i = 0; i < reference.mPixels.size(); ++i)
        if (std::abs(int(reference.mPixels[i]) - int(pOutput.mPixels[i])) > kReferenceTolerance) ++off;
    EXPECT_EQ(off, 0) << pEffect << ": " << off << " channel values differ from the reference by more than "
                      << kReferenceTolerance << " (largest " << maxDifference(reference, pOutput) << ")";
}

template <const char* TEffect>
void expectItsReference(const Image&, const Image& pOutput)
{
    expectReference(TEffect, pOutput);
}

constexpr char kSobelEdges[] = "SobelEdges";
constexpr char kBoxBlur[] = "BoxBlur";
constexpr char kPixelate[] = "Pixelate";
constexpr char kKeystone[] = "Keystone";
constexpr char kMirror[] = "Mirror";
constexpr char kWaveWarp[] = "WaveWarp";

void expectUnchanged(const Image& pInput, const Image& pOutput) { EXPECT_LE(maxDifference(pInput, pOutput), 1); }

// Run from the folder that holds shaders/, as users run the pack.
template <typename TCase>
class InSourceFolder : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        mOldDir = std::filesystem::current_path();
        std::filesystem::current_path(SOURCE_DIR);
    }
    void TearDown() override { std::filesystem::current_path(mOldDir); }
    std::filesystem::path mOldDir;
};

using PackTest = InSourceFolder<PackCase>;

TEST_P(PackTest, EffectRendersTheSampleWithoutAlerts)
{
    const PackCase& c = GetParam();
    ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + c.mEffect + test_support::kLibrarySuffix);
    const Image input = ffglhost::loadImage("examples/sample.png");
    EXPECT_EQ(session.plugin().getNumParameters(), c.mParameters);
    const Word handle = session.instantiate(input.mWidth, input.mHeight);
    ASSERT_TRUE(session.plugin().setTime(handle, 0.0));  // the animated effects' first frame
    ffglhost::InputTexture texture = ffglhost::InputTexture::withPowerOfTwoSize(input, Rgba{255, 0, 255, 255});
    ffglhost::FrameRenderer renderer(session.context(), input.mWidth, input.mHeight);
    ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
    const Image output = renderer.readPixels();

    EXPECT_TRUE(session.alerts().alerts().empty());
    for (const Alert& alert : session.alerts().alerts()) ADD_FAILURE() << alert.mCaption << ": " << alert.mText;
    c.mCheck(input, output);
    // No magenta from the texture's padding anywhere.
    for (std::uint32_t y = 0; y < output.mHeight; ++y)
        for (std::uint32_t x = 0; x < output.mWidth; ++x)
            ASSERT_NE(output.at(x, y), (Rgba{255, 0, 255, 255})) << c.mEffect << " at " << x << "," << y;
}

// Hosts draw the output larger than the input and pad the texture, and some
// clamp to a border colour. Neither may show: from a grey image padded and
// bordered in magenta, drawn at twice its size, every pixel the effect drew
// is the one colour it makes of grey (the rest is the clear colour, where
// Keystone's tilted quad does not reach).
TEST_P(PackTest, NoPaddingOrBorderShowsAtTwiceTheInputSize)
{
    const PackCase& c = GetParam();
    ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + c.mEffect + test_support::kLibrarySuffix);
    const Image input = Image::filled(24, 20, Rgba{128, 128, 128, 255});
    const Rgba magenta{255, 0, 255, 255};
    ffglhost::InputTexture texture(input, 32, 32, magenta);
    glBindTexture(GL_TEXTURE_2D, texture.name());
    const float border[] = {1.0f, 0.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glBindTexture(GL_TEXTURE_2D, 0);

    const Word handle = session.instantiate(2 * input.mWidth, 2 * input.mHeight);
    ffglhost::FrameRenderer renderer(session.context(), 2 * input.mWidth, 2 * input.mHeight);
    ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
    const Image output = renderer.readPixels();
    EXPECT_TRUE(session.alerts().alerts().empty());

    const Rgba clear{0, 0, 0, 0};
    const Rgba expected = output.at(output.mWidth / 2, output.mHeight / 2);
    int seams = 0;
    for (std::uint32_t y = 0; y < output.mHeight; ++y)
        for (std::uint32_t x = 0; x < output.mWidth; ++x) {
            const Rgba pixel = output.at(x, y);
            const bool same = std::abs(pixel.mR - expected.mR) <= 1 && std::abs(pixel.mG - expected.mG) <= 1 &&
                              std::abs(pixel.mB - expected.mB) <= 1 && std::abs(pixel.mA - expected.mA) <= 1;
            if (same || pixel == clear) continue;
            if (++seams <= 3)
                ADD_FAILURE() << c.mEffect << " at " << x << "," << y << ": " << int(pixel.mR) << " " << int(pixel.mG)
                              << " " << int(pixel.mB) << " " << int(pixel.mA) << ", elsewhere " << int(expected.mR)
                              << " " << int(expected.mG) << " " << int(expected.mB) << " " << int(expected.mA);
        }
    EXPECT_EQ(seams, 0) << c.mEffect;
}

INSTANTIATE_TEST_SUITE_P(ExamplePack, PackTest,
                         ::testing::Values(PackCase{"ShadeWeaverGL", expectUnchanged, 0},
                                           PackCase{"Invert", expectInverted, 0}, PackCase{"Grayscale", expectGray, 0},
                                           PackCase{"Sepia", expectSepia, 1},
                                           PackCase{"SobelEdges", expectItsReference<kSobelEdges>, 1},
                                           PackCase{"BoxBlur", expectItsReference<kBoxBlur>, 1},
                                           PackCase{"Pixelate", expectItsReference<kPixelate>, 1},
                                           PackCase{"Keystone", expectItsReference<kKeystone>, 1},
                                           PackCase{"Mirror", expectItsReference<kMirror>, 1},
                                           PackCase{"WaveWarp", expectItsReference<kWaveWarp>, 3},
                                           PackCase{"HueRotate", expectUnchanged, 2}),  // at time 0
                         [](const auto& pInfo) { return std::string(pInfo.param.mEffect); });

// Hosts that scale the output up often set nearest minification and linear
// magnification on their input textures. Drawn larger than its input, an
// effect only magnifies, so its picture must not depend on the minification
// filter: a shader whose coordinates jump between neighbouring pixels (a
// block edge) makes the GPU choose minification there, and with nearest
// filtering those pixels come out as a grid of lines.
struct ScaledCase {
    const char* mEffect;
    // Its picture is smaller than its input somewhere when its parameters
    // are low (Keystone's far end): a true minification, which the host's
    // filter rightly shows.
    bool mShrinksWhenLow = false;
};

void PrintTo(const ScaledCase& pCase, std::ostream* pOut) { *pOut << pCase.mEffect; }

using ScaledPackTest = InSourceFolder<ScaledCase>;

TEST_P(ScaledPackTest, PictureDoesNotDependOnTheMinificationFilter)
{
    const ScaledCase& c = GetParam();
    ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + c.mEffect + test_support::kLibrarySuffix);
    const Image input = ffglhost::loadImage("examples/sample.png");
    ffglhost::InputTexture texture = ffglhost::InputTexture::withPowerOfTwoSize(input);
    auto setMinification = [&](GLint pFilter) {
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, pFilter);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    // At the defaults, and with every parameter low: Pixelate's blocks are
    // then under three texels, and their edges fall inside 2x2 pixel quads.
    for (const bool low : {false, true}) {
        if (low && c.mShrinksWhenLow) continue;
        for (const std::uint32_t scale : {2u, 3u}) {
            SCOPED_TRACE("scaled " + std::to_string(scale) + "x" + (low ? ", parameters at 0.03" : ""));
            const Word handle = session.instantiate(scale * input.mWidth, scale * input.mHeight);
            ASSERT_TRUE(session.plugin().setTime(handle, 0.0));
            for (std::uint32_t i = 0; low && i < session.plugin().getNumParameters(); ++i)
                ASSERT_TRUE(session.plugin().setParameter(handle, i, 0.03f));
            ffglhost::FrameRenderer renderer(session.context(), scale * input.mWidth, scale * input.mHeight);
            setMinification(GL_LINEAR);
            ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
            const Image linear = renderer.readPixels();
            setMinification(GL_NEAREST);
            ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
            const Image nearest = renderer.readPixels();
            // Glow's half-size pass reads the input texel for texel at 2x,
            // where the two filters round a level or two apart; a grid of
            // lines is off by a hundred.
            int off = 0;
            for (std::size_t i = 0; i < linear.mPixels.size(); ++i)
                if (std::abs(int(linear.mPixels[i]) - int(nearest.mPixels[i])) > kReferenceTolerance) ++off;
            EXPECT_EQ(off, 0) << c.mEffect << ": " << off << " channel values change with nearest minification (largest "
                              << maxDifference(linear, nearest) << ")";
            EXPECT_TRUE(session.deinstantiate(handle));
        }
    }
    EXPECT_TRUE(session.alerts().alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(ExamplePack, ScaledPackTest,
                         ::testing::Values(ScaledCase{"ShadeWeaverGL"}, ScaledCase{"Invert"}, ScaledCase{"Grayscale"},
                                           ScaledCase{"Sepia"}, ScaledCase{"SobelEdges"}, ScaledCase{"BoxBlur"},
                                           ScaledCase{"Pixelate"}, ScaledCase{"Keystone", true}, ScaledCase{"Mirror"},
                                           ScaledCase{"WaveWarp"}, ScaledCase{"HueRotate"}, ScaledCase{"Posterize"},
                                           ScaledCase{"Glow"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mEffect); });

// The effects that move with TIME: frames half a second apart differ, and
// the same time gives the same frame.
TEST(AnimatedPackTest, FramesFollowTheHostsTime)
{
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(SOURCE_DIR);
    for (const char* effect : {"WaveWarp", "HueRotate"}) {
        SCOPED_TRACE(effect);
        ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + effect + test_support::kLibrarySuffix);
        const Image input = ffglhost::loadImage("examples/sample.png");
        const Word handle = session.instantiate(input.mWidth, input.mHeight);
        ffglhost::InputTexture texture(input);
        ffglhost::FrameRenderer renderer(session.context(), input.mWidth, input.mHeight);
        auto frameAt = [&](double pSeconds) {
            EXPECT_TRUE(session.plugin().setTime(handle, pSeconds));
            EXPECT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
            return renderer.readPixels();
        };
        const Image first = frameAt(0.0);
        const Image later = frameAt(0.5);
        EXPECT_GT(maxDifference(first, later), 32);
        EXPECT_EQ(maxDifference(frameAt(0.0), first), 0);
        EXPECT_TRUE(session.alerts().alerts().empty());
    }
    std::filesystem::current_path(oldDir);
}

}  // namespace
}  // namespace pipeline_test
