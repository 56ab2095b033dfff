// The example pack as users run it: each effect is a copy of the library
// named after its INI, run from the folder that holds shaders/.
#include <functional>

#include "PipelineFixture.h"
#include "ffglhost/HostSession.h"

namespace pipeline_test {
namespace {

struct PackCase {
    const char* mEffect;
    std::function<void(const Image& pInput, const Image& pOutput)> mCheck;
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const PackCase& pCase, std::ostream* pOut) { *pOut << pCase.mEffect; }

void expectInverted(const Image& pInput, const Image& pOutput)
{
    for (std::size_t i = 0; i < pInput.pixels.size(); ++i) {
        if (i % 4 == 3) continue;
        ASSERT_NEAR(pOutput.pixels[i], 255 - pInput.pixels[i], 1) << "byte " << i;
    }
}

void expectGray(const Image&, const Image& pOutput)
{
    for (std::uint32_t y = 0; y < pOutput.height; ++y)
        for (std::uint32_t x = 0; x < pOutput.width; ++x) {
            const Rgba c = pOutput.at(x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
        }
}

void expectMirrored(const Image&, const Image& pOutput)
{
    for (std::uint32_t y = 0; y < pOutput.height; y += 7)
        for (std::uint32_t x = 0; x < pOutput.width / 2; x += 5) {
            const Rgba left = pOutput.at(x, y), right = pOutput.at(pOutput.width - 1 - x, y);
            ASSERT_NEAR(left.r, right.r, 8) << x << "," << y;
            ASSERT_NEAR(left.g, right.g, 8) << x << "," << y;
        }
}

void expectChanged(const Image& pInput, const Image& pOutput) { EXPECT_GT(maxDifference(pInput, pOutput), 32); }

void expectUnchanged(const Image& pInput, const Image& pOutput) { EXPECT_LE(maxDifference(pInput, pOutput), 1); }

class PackTest : public ::testing::TestWithParam<PackCase> {
protected:
    void SetUp() override
    {
        mOldDir = std::filesystem::current_path();
        std::filesystem::current_path(SOURCE_DIR);
    }
    void TearDown() override { std::filesystem::current_path(mOldDir); }
    std::filesystem::path mOldDir;
};

TEST_P(PackTest, EffectRendersTheSampleWithoutAlerts)
{
    const PackCase& c = GetParam();
    ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + c.mEffect + ".so");
    const Image input = ffglhost::loadImage("examples/sample.png");
    const Word handle = session.instantiate(input.width, input.height);
    ASSERT_TRUE(session.plugin().setTime(handle, 0.0));  // the animated effects' first frame
    ffglhost::InputTexture texture = ffglhost::InputTexture::withPowerOfTwoSize(input, Rgba{255, 0, 255, 255});
    ffglhost::FrameRenderer renderer(session.context(), input.width, input.height);
    ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
    const Image output = renderer.readPixels();

    EXPECT_TRUE(session.alerts().alerts().empty());
    for (const Alert& alert : session.alerts().alerts()) ADD_FAILURE() << alert.caption << ": " << alert.text;
    c.mCheck(input, output);
    // No magenta from the texture's padding anywhere.
    for (std::uint32_t y = 0; y < output.height; ++y)
        for (std::uint32_t x = 0; x < output.width; ++x)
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
    ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + c.mEffect + ".so");
    const Image input = Image::filled(24, 20, Rgba{128, 128, 128, 255});
    const Rgba magenta{255, 0, 255, 255};
    ffglhost::InputTexture texture(input, 32, 32, magenta);
    glBindTexture(GL_TEXTURE_2D, texture.name());
    const float border[] = {1.0f, 0.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glBindTexture(GL_TEXTURE_2D, 0);

    const Word handle = session.instantiate(2 * input.width, 2 * input.height);
    ffglhost::FrameRenderer renderer(session.context(), 2 * input.width, 2 * input.height);
    ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, texture));
    const Image output = renderer.readPixels();
    EXPECT_TRUE(session.alerts().alerts().empty());

    const Rgba clear{0, 0, 0, 0};
    const Rgba expected = output.at(output.width / 2, output.height / 2);
    int seams = 0;
    for (std::uint32_t y = 0; y < output.height; ++y)
        for (std::uint32_t x = 0; x < output.width; ++x) {
            const Rgba pixel = output.at(x, y);
            const bool same = std::abs(pixel.r - expected.r) <= 1 && std::abs(pixel.g - expected.g) <= 1 &&
                              std::abs(pixel.b - expected.b) <= 1 && std::abs(pixel.a - expected.a) <= 1;
            if (same || pixel == clear) continue;
            if (++seams <= 3)
                ADD_FAILURE() << c.mEffect << " at " << x << "," << y << ": " << int(pixel.r) << " " << int(pixel.g)
                              << " " << int(pixel.b) << " " << int(pixel.a) << ", elsewhere " << int(expected.r)
                              << " " << int(expected.g) << " " << int(expected.b) << " " << int(expected.a);
        }
    EXPECT_EQ(seams, 0) << c.mEffect;
}

INSTANTIATE_TEST_SUITE_P(ExamplePack, PackTest,
                         ::testing::Values(PackCase{"ShadeWeaverGL", expectUnchanged}, PackCase{"Invert", expectInverted},
                                           PackCase{"Grayscale", expectGray}, PackCase{"Sepia", expectChanged},
                                           PackCase{"SobelEdges", expectChanged}, PackCase{"BoxBlur", expectChanged},
                                           PackCase{"Pixelate", expectChanged}, PackCase{"Keystone", expectChanged},
                                           PackCase{"Mirror", expectMirrored}, PackCase{"WaveWarp", expectChanged},
                                           PackCase{"HueRotate", expectUnchanged}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mEffect); });

// The effects that move with TIME: frames half a second apart differ, and
// the same time gives the same frame.
TEST(AnimatedPackTest, FramesFollowTheHostsTime)
{
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(SOURCE_DIR);
    for (const char* effect : {"WaveWarp", "HueRotate"}) {
        SCOPED_TRACE(effect);
        ffglhost::HostSession session(std::string(PLUGIN_DIR) + "/" + effect + ".so");
        const Image input = ffglhost::loadImage("examples/sample.png");
        const Word handle = session.instantiate(input.width, input.height);
        ffglhost::InputTexture texture(input);
        ffglhost::FrameRenderer renderer(session.context(), input.width, input.height);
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
