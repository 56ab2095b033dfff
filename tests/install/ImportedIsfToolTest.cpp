// ffgl-host on plugins made of ISF files, as a user runs it: info tells the
// passes, buffers, imported images and audio inputs; check warns about a
// buffer no pass reads; render gives a transition its second input with
// --input2, frame by frame in step with the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IsfImport.h"
#include "ffglhost/Image.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;
using ffglhost::Image;
using ffglhost::Rgba;
using test_support::CommandRun;
using test_support::describe;
using test_support::ScratchFolder;

// Short for the value find gives when a text is absent: "!= npos" below means the tool printed it.
constexpr auto npos = std::string::npos;

// Imports pFixtures into a plugin folder of the test's own.
class ImportedIsfToolTest : public ::testing::Test {
protected:
    // Imports the whole mSources folder, so a file that a fixture needs beside it, such as an
    // image named under IMPORTED, must be saved there before this call. An ASSERT in a helper
    // leaves only the helper: after a failed import the test itself runs on, and its later
    // expectations fail too.
    void import(const std::vector<IsfFixture>& pFixtures)
    {
        writeFixtures(mSources, pFixtures);
        const CommandRun run = importInto(mPlugins, {mSources.path().string()});
        ASSERT_EQ(run.mStatus, 0) << describe(run);
    }

    // pName is the ISF file's name without its extension: Layers.fs becomes Layers.so in mPlugins.
    std::string plugin(const std::string& pName) const { return mPlugins.file(pName + ".so"); }

    // Also takes the input images and the rendered output, which keeps mPlugins to what the import
    // and the tool put there.
    ScratchFolder mSources;
    ScratchFolder mPlugins;
};

// Has one of each thing info must tell: two images, both kinds of audio input, an imported image,
// a scaled buffer and a float one that persists. The last pass names no TARGET, so it draws the
// output. Pass 1 reads trail while drawing into it, which gives it the frame before.
const IsfFixture kLayers{"Layers.fs", R"(/*{
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "mask", "TYPE": "image"},
        {"NAME": "wave", "TYPE": "audio"},
        {"NAME": "spectrum", "TYPE": "audioFFT", "MAX": 512}
    ],
    "IMPORTED": {"stamp": {"PATH": "stamp.png"}},
    "PASSES": [
        {"TARGET": "half", "WIDTH": "$WIDTH/2", "HEIGHT": "$HEIGHT/2"},
        {"TARGET": "trail", "PERSISTENT": true, "FLOAT": true},
        {}
    ]
}*/
void main()
{
    vec4 colour = PASSINDEX == 0 ? IMG_THIS_PIXEL(inputImage) * IMG_THIS_PIXEL(mask)
                : PASSINDEX == 1 ? mix(IMG_THIS_PIXEL(trail), IMG_THIS_PIXEL(half), 0.5)
                : IMG_THIS_PIXEL(trail) + IMG_THIS_PIXEL(stamp) * IMG_NORM_PIXEL(wave, vec2(0.5)).r +
                      IMG_NORM_PIXEL(spectrum, vec2(0.5));
    gl_FragColor = colour;
}
)"};

TEST_F(ImportedIsfToolTest, InfoTellsPassesBuffersImportedImagesAndAudio)
{
    // Saved before the import, which copies it beside the ISF file in the plugin folder.
    saveImage(Image::filled(2, 2, Rgba{255, 255, 255, 255}), mSources.file("stamp.png"));
    import({kLayers});
    const CommandRun info = tool({"info", plugin("Layers")}, "/");
    ASSERT_EQ(info.mStatus, 0) << describe(info);
    // Each entry is searched for with a newline on both sides, so it must be a whole line of the
    // output; a longer line that merely holds the text does not count.
    for (const std::string& line : std::vector<std::string>{
             "format       ISF filter (" + mPlugins.file("shaders/isf/Layers/Layers.fs") + ")",
             "image inputs 2: inputImage (input 1), mask (input 2, --input2; transparent black when not given)",
             "passes       3: half ($WIDTH/2 x $HEIGHT/2), trail (float, persistent), the output",
             "imported     1: stamp (stamp.png)",
             "audio        2: wave (256 samples), spectrum (FFT, 512 samples); silence: FreeFrame GL carries no audio",
             "  input frames             1 to 2",
         })
        EXPECT_NE(info.mOut.find("\n" + line + "\n"), npos) << line << "\n" << info.mOut;

    // The image gone: info says so, as the plugin would at its next load.
    fs::remove(mPlugins.file("shaders/isf/Layers/stamp.png"));
    EXPECT_NE(tool({"info", plugin("Layers")}, "/").mOut.find("\nimported     1: stamp (stamp.png, missing)\n"), npos);
}

// A buffer drawn into by the first pass, sampled (or not) where pRead says.
std::string bufferText(const std::string& pRead)
{
    // pRead becomes the last pass's whole expression. fromVertex is declared in every variant, but
    // only a text that passes it as pRead uses it.
    return R"(/*{
    "INPUTS": [],
    "PASSES": [{"TARGET": "scratch"}, {}]
}*/
varying vec4 fromVertex;
void main()
{
    gl_FragColor = PASSINDEX == 0 ? vec4(1.0) : )" + pRead + R"(;
}
)";
}

TEST_F(ImportedIsfToolTest, CheckWarnsAboutABufferNoPassReads)
{
    // Shares its stem with InVertex.fs and so becomes that effect's vertex shader. The buffer is
    // sampled here alone: the fragment shader sees just the varying, so a check that looked only
    // at fragment code would warn wrongly.
    const IsfFixture sampledInVertex{"InVertex.vs", R"(varying vec4 fromVertex;
void main()
{
    isf_vertShaderInit();
    fromVertex = IMG_NORM_PIXEL(scratch, vec2(0.5));
}
)"};
    const struct {
        const char* mName;
        bool mWarned;
    } cases[] = {{"Unread", true}, {"InFragment", false}, {"InVertex", false}};
    import({{"Unread.fs", bufferText("vec4(0.5)")},
            {"InFragment.fs", bufferText("IMG_THIS_PIXEL(scratch)")},
            {"InVertex.fs", bufferText("fromVertex")},
            sampledInVertex});
    // Passes are counted from 1 here, while PASSINDEX in the shader starts at 0.
    const std::string warning = "warning: buffer scratch (the TARGET of pass 1) is read by no pass: no IMG_ call "
                                "samples it, so what is drawn into it is lost";
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mName);
        const CommandRun check = tool({"check", plugin(entry.mName)}, "/");
        EXPECT_EQ(check.mStatus, 0) << describe(check);
        // Compares two bools, so one line covers both directions: the warning must be there for
        // Unread and must be absent for the other two.
        EXPECT_EQ(check.mOut.find("\n" + warning) != npos, entry.mWarned) << check.mOut;
        EXPECT_EQ(check.mOut.find("; 1 buffer no pass reads\n") != npos, entry.mWarned) << check.mOut;
        // The same finding that leaves a plain check at status 0 makes a strict one end with 1.
        const CommandRun strict = tool({"check", "--strict", plugin(entry.mName)}, "/");
        EXPECT_EQ(strict.mStatus, entry.mWarned ? 1 : 0) << describe(strict);
    }
}

// One colour throughout, so a single pixel can stand for the whole picture.
Image filledWith(Rgba pColour) { return Image::filled(8, 8, pColour); }

// Allows one step per channel for rounding: half of 255 is 127.5, which may be stored as 127 or
// 128, and both pass for 128. Alpha is not compared.
bool near(Rgba pA, Rgba pB)
{
    return std::abs(pA.mR - pB.mR) <= 1 && std::abs(pA.mG - pB.mG) <= 1 && std::abs(pA.mB - pB.mB) <= 1;
}

::testing::AssertionResult shows(const std::string& pFile, Rgba pColour)
{
    // Samples the middle of the 8 by 8 picture, away from its edges.
    const Rgba pixel = ffglhost::loadImage(pFile).at(4, 4);
    if (near(pixel, pColour)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pFile << " shows " << int(pixel.mR) << ", " << int(pixel.mG) << ", "
                                         << int(pixel.mB) << ", not " << int(pColour.mR) << ", " << int(pColour.mG)
                                         << ", " << int(pColour.mB);
}

TEST_F(ImportedIsfToolTest, RenderGivesATransitionItsSecondInput)
{
    import({kTransition});
    saveImage(filledWith({255, 0, 0, 255}), mSources.file("red.png"));
    saveImage(filledWith({0, 0, 255, 255}), mSources.file("blue.png"));
    // Red is the first input and blue the second: progress 0 must show red alone, 1 blue alone,
    // and 0.5 half of each.
    const struct {
        const char* mProgress;
        Rgba mShows;
    } cases[] = {{"0", {255, 0, 0, 255}}, {"0.5", {128, 0, 128, 255}}, {"1", {0, 0, 255, 255}}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mProgress);
        // One file per case, such as out-0.5.png, so a picture left by an earlier case cannot pass
        // for this one's.
        const std::string output = mSources.file(std::string("out-") + entry.mProgress + ".png");
        const CommandRun run = tool({"render", plugin("Mix"), "-i", mSources.file("red.png"), "--input2",
                                     mSources.file("blue.png"), "-p", std::string("progress=") + entry.mProgress, "-o",
                                     output},
                                    "/");
        ASSERT_EQ(run.mStatus, 0) << describe(run);
        EXPECT_TRUE(shows(output, entry.mShows));
    }

    // Without its second input a transition is refused as a usage error: status 2, a message
    // naming the missing option, and no output file.
    const CommandRun alone =
        tool({"render", plugin("Mix"), "-i", mSources.file("red.png"), "-o", mSources.file("alone.png")}, "/");
    EXPECT_EQ(alone.mStatus, 2) << describe(alone);
    EXPECT_NE(alone.mErr.find("Mix (" + plugin("Mix") + ") takes two inputs: give the second with --input2 FILE"), npos)
        << alone.mErr;
    EXPECT_FALSE(fs::exists(mSources.file("alone.png")));
}

TEST_F(ImportedIsfToolTest, RenderPlaysTheSecondInputInStepWithTheFirst)
{
    import({kTransition});
    // Three frames against two: the second starts again for the third.
    const std::uint8_t reds[] = {30, 60, 90};
    // The levels are far enough apart that a frame paired with the wrong partner falls outside the
    // tolerance of near.
    const std::uint8_t blues[] = {100, 200};
    for (int i = 0; i < 3; ++i)
        saveImage(filledWith({reds[i], 0, 0, 255}), mSources.file("first/" + std::to_string(i) + ".png"));
    for (int i = 0; i < 2; ++i)
        saveImage(filledWith({0, 0, blues[i], 255}), mSources.file("second/" + std::to_string(i) + ".png"));
    // Folders as inputs are played as sequences, one file per frame, and the output name gains a
    // frame number: mixed.png becomes mixed-0001.png to mixed-0003.png.
    const CommandRun run = tool({"render", plugin("Mix"), "-i", mSources.file("first"), "--input2",
                                 mSources.file("second"), "-p", "progress=0.5", "-o", mSources.file("mixed.png")},
                                "/");
    ASSERT_EQ(run.mStatus, 0) << describe(run);
    EXPECT_NE(run.mOut.find("wrote 3 frames"), npos) << run.mOut;
    // At progress 0.5 each channel is half its input. The third frame (i = 2) must show red 90 / 2
    // = 45 and blue 100 / 2 = 50, since 2 % 2 is 0; had the second input stayed on its last frame,
    // blue would be 100.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shows(mSources.file("mixed-000" + std::to_string(i + 1) + ".png"),
                          Rgba{static_cast<std::uint8_t>(reds[i] / 2), 0, static_cast<std::uint8_t>(blues[i % 2] / 2),
                               255}));
    }
}

}  // namespace
}  // namespace install_test
