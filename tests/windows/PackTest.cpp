// The example pack through the DLL: every effect builds from its INI and
// shader files, draws a frame with no message box, and declares the
// parameters its INI lists, as on Linux.
#include "PipelineFixture.h"  // GLEW first, before any other OpenGL header

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace ffgl;
using namespace windows_test;

struct PackEffect {
    const char* mName;
    std::uint32_t mParameters;
};

void PrintTo(const PackEffect& pEffect, std::ostream* pOut) { *pOut << pEffect.mName; }

class WindowsPackTest : public PipelineFixture, public ::testing::WithParamInterface<PackEffect> {};

TEST_P(WindowsPackTest, EffectBuildsDrawsAndDeclaresItsParameters)
{
    const PackEffect& effect = GetParam();
    mFolder.copyFromPack(std::string("shaders/") + effect.mName + ".ini");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SHADER_PACK_DIR) / "glsl"))
        mFolder.copyFromPack("shaders/glsl/" + entry.path().filename().string());
    load(effect.mName);
    EXPECT_EQ((*mPlugin)(4), effect.mParameters);

    const Word instance = instantiate();
    ASSERT_NE(instance, FF_FAIL);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(processFrame(instance, TextureStruct{kTargetSize, kTargetSize, kTargetSize, kTargetSize, texture}),
              FF_SUCCESS);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(release(instance), FF_SUCCESS);
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
}

INSTANTIATE_TEST_SUITE_P(
    ExamplePack, WindowsPackTest,
    ::testing::Values(PackEffect{"ShadeWeaverGL", 0}, PackEffect{"Invert", 0}, PackEffect{"Grayscale", 0},
                      PackEffect{"Sepia", 1}, PackEffect{"SobelEdges", 1}, PackEffect{"BoxBlur", 1},
                      PackEffect{"Pixelate", 1}, PackEffect{"Keystone", 1}, PackEffect{"Mirror", 1},
                      PackEffect{"WaveWarp", 3}, PackEffect{"HueRotate", 2}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
