// A video cut short or damaged part way ends the render with status 4 and
// a message naming the file and the frame where it stopped; a video whose
// container promises no length is never called cut short, nor is one whose
// audio outlasts its video.
#include "RenderFilesFixture.h"

namespace {

using render_test::contains;
using render_test::damagePacket;
using render_test::kWhole;
using render_test::RenderFilesTest;

// The first 60 % of a file.
constexpr const char* kCut = " && head -c $(( $(stat -c %s whole) * 60 / 100 )) whole > ";

struct DamageCase {
    const char* mName;
    std::string mMake;           // a shell command making $DIR/in.EXT from nothing
    const char* mInput;          // below the folder
    int mStatus;
    std::vector<std::string> mParts;  // of standard error; "$HELD": the frames FFmpeg decodes of the input
};
void PrintTo(const DamageCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderDamagedInputTest : public RenderFilesTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // The frames FFmpeg's own tools decode of pName.
    std::string framesHeld(const std::string& pName) const
    {
        shell("ffprobe -v quiet -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '" +
              file(pName) + "' > held.txt");
        std::string held = render_test::bytesOf(file("held.txt"));
        while (!held.empty() && (held.back() == '\n' || held.back() == ',')) held.pop_back();
        return held;
    }
};

TEST_P(RenderDamagedInputTest, EndsWithStatusFourNamingTheFrame)
{
    const DamageCase& c = GetParam();
    ASSERT_EQ(shell(c.mMake), 0);
    const std::string held = framesHeld(c.mInput);
    const test_support::CommandRun run = render({"-i", "$DIR/" + std::string(c.mInput), "-o", "$DIR/out.mkv"});
    EXPECT_EQ(run.mStatus, c.mStatus) << run.mErr;
    for (std::string part : c.mParts) {
        if (const std::size_t at = part.find("$HELD"); at != std::string::npos) part.replace(at, 5, held);
        EXPECT_TRUE(contains(run.mErr, inFolder(part)));
    }
    if (c.mStatus == 0) {
        EXPECT_TRUE(contains(run.mOut, "wrote " + held + " frames"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RenderDamagedInputTest,
    ::testing::Values(
        // MP4 with its index in front, so that the cut keeps it: 100 frames promised.
        DamageCase{"CutMp4", std::string(kWhole) + "-movflags +faststart -f mp4 whole" + kCut + "in.mp4", "in.mp4", 4,
                   {"$DIR/in.mp4 is cut short: its video ends after frame $HELD,", "lasts 4.00 s (100 frames)",
                    "--frames $HELD"}},
        DamageCase{"CutMatroska", std::string(kWhole) + "-f matroska whole" + kCut + "in.mkv", "in.mkv", 4,
                   {"$DIR/in.mkv is cut short: its video ends after frame $HELD,", "lasts 4.00 s"}},
        DamageCase{"CutMatroskaWithAudio",
                   std::string("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=4 -f lavfi -i "
                               "sine=duration=4 -c:v libx264 -g 1 -bf 0 -c:a aac -f matroska whole") +
                       kCut + "in.mkv",
                   "in.mkv", 4, {"$DIR/in.mkv is cut short: its video ends after frame $HELD,"}},
        DamageCase{"FrameDamagedInTheMiddle",
                   std::string(kWhole) + "in.mp4 && " + damagePacket("in.mp4", 50),
                   "in.mp4", 4, {"cannot decode $DIR/in.mp4 at frame 50:", "damaged"}},
        // Matroska's demuxer drops the block and reads on, saying so only in
        // its log: the render must not go on as if the file were whole.
        DamageCase{"BlockDamagedInMatroska",
                   std::string(kWhole) + "in.mkv && " + damagePacket("in.mkv", 50),
                   "in.mkv", 4, {"cannot read $DIR/in.mkv at frame 50:", "damaged"}},
        // Written to a pipe, Matroska has no duration: the cut cannot be told
        // from the end, and the frames it holds are rendered.
        DamageCase{"CutStreamWithoutDuration", std::string(kWhole) + "-f matroska - > whole" + kCut + "in.mkv",
                   "in.mkv", 0, {}},
        DamageCase{"AudioLongerThanTheVideo",
                   "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i sine=duration=3 "
                   "-c:v libx264 -c:a aac in.mp4",
                   "in.mp4", 0, {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
