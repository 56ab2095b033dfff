// An imported ISF plugin in the author's loop: render --watch and preview
// see saves of the ISF file and a vertex shader put beside it, and load the
// library afresh for them, since the plugin reads the file's header (the
// parameters a host learns) and looks for its vertex shader once per load.
// Runs under a private Xvfb, for the preview's window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/Spawned.h"
#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"
#include "IsfFixtures.h"
#include "ffglhost/Image.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using authoring_test::saveFile;
using authoring_test::Spawned;
using test_support::describe;
using test_support::ScratchFolder;

// The generator with a second input, which a new instance alone would
// refuse: its INPUTS changed since the plugin was loaded.
std::string solidWithSecondInput(const std::string& pLevel)
{
    std::string text = solidText(pLevel);
    const std::string last = "\"DEFAULT\": " + pLevel + "}";
    text.replace(text.find(last), last.size(), last + ",\n        {\"NAME\": \"unused\", \"TYPE\": \"bool\"}");
    return text;
}

// The quad drawn at half its size: the corners of the frame stay clear.
const char* const kShrinkingVertexShader = "void main()\n{\n    isf_vertShaderInit();\n    gl_Position.xy *= 0.5;\n}\n";

class IsfLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        mSources.write(kSolidGenerator.mFile, kSolidGenerator.mText);
        const auto run = test_support::runCommand(
            {FFGL_HOST_PATH, "import-isf", mSources.file(kSolidGenerator.mFile), "--dir", mPlugins.path().string()});
        ASSERT_EQ(run.mStatus, 0) << describe(run);
    }

    std::string plugin() const { return mPlugins.file("Solid.so"); }
    fs::path isfFile() const { return mPlugins.path() / "shaders/isf/Solid/Solid.fs"; }
    fs::path vertexFile() const { return mPlugins.path() / "shaders/isf/Solid/Solid.vs"; }

    ScratchFolder mSources;
    ScratchFolder mPlugins;
    ScratchFolder mWork;
};

TEST_F(IsfLiveTest, RenderWatchRendersAgainAfterSavesOfTheFileAndOfANewVertexShader)
{
    Spawned watch({FFGL_HOST_PATH, "render", plugin(), "-o", "out.png", "--size", "16x16", "--watch"}, mWork.path(),
                  mWork.path());
    const auto pixel = [this](std::uint32_t pX, std::uint32_t pY) {
        return ffglhost::loadImage(mWork.file("out.png")).at(pX, pY);
    };
    ASSERT_TRUE(watch.waitForOutput("render --watch: done")) << watch.out() << watch.err();
    EXPECT_EQ(pixel(0, 0).mR, 64);

    saveFile(isfFile(), solidWithSecondInput("1.0"));
    ASSERT_TRUE(watch.waitForOutput("render --watch: done", 2)) << watch.out() << watch.err();
    EXPECT_EQ(pixel(0, 0).mR, 255);
    EXPECT_EQ(pixel(8, 8).mR, 255);

    saveFile(vertexFile(), kShrinkingVertexShader);
    ASSERT_TRUE(watch.waitForOutput("render --watch: done", 3)) << watch.out() << watch.err();
    EXPECT_NE(pixel(0, 0).mR, 255);
    EXPECT_EQ(pixel(8, 8).mR, 255);
    EXPECT_EQ(watch.err().find("alert"), std::string::npos) << watch.err();
}

TEST_F(IsfLiveTest, PreviewReloadsTheLibraryAfterSavesOfTheFileAndOfANewVertexShader)
{
    Spawned preview({FFGL_HOST_PATH, "preview", plugin(), "--size", "64x64"}, mWork.path(), mWork.path());
    ASSERT_TRUE(preview.waitForOutput("preview: first frame shown")) << preview.out() << preview.err();
    EXPECT_NE(preview.out().find(" " + isfFile().string() + " " + vertexFile().string()), std::string::npos)
        << "not watched:\n" << preview.out();

    saveFile(isfFile(), solidWithSecondInput("1.0"));
    ASSERT_TRUE(preview.waitForOutput("preview: reloaded Solid after " + isfFile().string()))
        << preview.out() << preview.err();
    saveFile(vertexFile(), kShrinkingVertexShader);
    ASSERT_TRUE(preview.waitForOutput("preview: reloaded Solid after " + vertexFile().string()))
        << preview.out() << preview.err();
    EXPECT_EQ(preview.out().find("failed"), std::string::npos) << preview.out() << preview.err();
    EXPECT_EQ(preview.err().find("INPUTS changed"), std::string::npos) << preview.err();
}

}  // namespace
}  // namespace install_test
