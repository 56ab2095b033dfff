// ffgl-host render on media, run as a user runs it, with the example pack's
// effects: videos made here by FFmpeg's own encoder from a known pattern,
// numbered sequences, Y4M and raw frames through pipes, a chain of two
// effects, the memory of a long run, and what a bad input or output gives.
// What comes out is read back with FFmpeg's tools, not with the host's own
// decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../host/RunTool.h"
#include "ffglhost/Image.h"

namespace {

using ffglhost::Image;
using ffglhost::Rgba;
using host_test::runTool;

// Makes small inputs from a computed pattern, runs ffgl-host render on them as a child process,
// and compares the result with the same pattern inverted in plain C++. FFmpeg's tools turn the raw
// pattern into videos or streams and turn video output back into raw frames, while image files are
// read with the host library's loader. Because the expected frame is computed from its number, a
// test can tell which frame it got as well as whether it was inverted. The parameterised suites
// share one fixture and differ in their case tables. Tolerances grow with the colour conversions
// on the way, from exact equality to a few steps per channel.
constexpr std::uint32_t kWidth = 64;
// The FFmpeg commands and expected messages below spell this size out as 64x48, so a change here
// must be made there too.
constexpr std::uint32_t kHeight = 48;

const std::string kInvert = PLUGIN_DIR "/Invert.so";
const std::string kGrayscale = PLUGIN_DIR "/Grayscale.so";
const std::string kSepia = PLUGIN_DIR "/Sepia.so";

// Frame pNumber of the pattern: four flat quadrants whose colours change
// with the number, so that a lost, repeated or reordered frame shows, and
// chroma subsampling blurs only the edges between them.
Image patternFrame(std::uint32_t pNumber)
{
    // Values must stay within a byte or the casts wrap: 40 + 9 * k is the first to overflow, at k
    // = 24. The tests go up to k = 11, which gives 139.
    const int k = static_cast<int>(pNumber);
    const Rgba quadrants[4] = {
        {static_cast<std::uint8_t>(40 + 9 * k), 200, 60, 255},
        {210, static_cast<std::uint8_t>(50 + 7 * k), 120, 255},
        {90, 40, static_cast<std::uint8_t>(200 - 8 * k), 255},
        {static_cast<std::uint8_t>(180 - 6 * k), static_cast<std::uint8_t>(60 + 5 * k), 210, 255},
    };
    Image image = Image::filled(kWidth, kHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            image.set(x, y, quadrants[(y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1)]);
    return image;
}

// What Invert makes of frame pNumber of the pattern.
Image invertedPatternFrame(std::uint32_t pNumber)
{
    Image frame = patternFrame(pNumber);
    // Pixels are four bytes, RGBA, and the inner loop stops before alpha, which the effect keeps.
    // The first pixel of frame 0 goes from 40, 200, 60 to 215, 55, 195.
    for (std::size_t i = 0; i < frame.mPixels.size(); i += 4)
        for (std::size_t channel = 0; channel < 3; ++channel)
            frame.mPixels[i + channel] = static_cast<std::uint8_t>(255 - frame.mPixels[i + channel]);
    return frame;
}

// The largest channel difference between pActual and pExpected at the
// centres of the quadrants, away from the edges a codec blurs.
int quadrantDistance(const Image& pActual, const Image& pExpected)
{
    int worst = 0;
    // With 64x48 the four samples are (16, 12), (48, 12), (16, 36) and (48, 36), each at least 12
    // pixels from a quadrant's edge.
    for (std::uint32_t y : {kHeight / 4, 3 * kHeight / 4})
        for (std::uint32_t x : {kWidth / 4, 3 * kWidth / 4}) {
            const Rgba a = pActual.at(x, y), e = pExpected.at(x, y);
            // Alpha is left out, since the video formats compared this way do not carry it.
            worst = std::max({worst, std::abs(a.mR - e.mR), std::abs(a.mG - e.mG), std::abs(a.mB - e.mB)});
        }
    return worst;
}

// Compares every byte, alpha and quadrant edges included, so it suits lossless images only; video
// needs quadrantDistance.
int largestDistance(const Image& pActual, const Image& pExpected)
{
    int worst = 0;
    for (std::size_t i = 0; i < pActual.mPixels.size() && i < pExpected.mPixels.size(); ++i)
        worst = std::max(worst, std::abs(pActual.mPixels[i] - pExpected.mPixels[i]));
    return worst;
}

// Fixture for runs of the host on media. The child starts in the source folder, where the effects
// find their shaders, while the media lives in a scratch folder. Paths given to the host therefore
// go through file(), whereas commands given to shell() can use bare names.
class RenderMediaTest : public ::testing::Test {
protected:
    // The plugins read ./shaders/ below the current directory, which every
    // child inherits.
    void SetUp() override
    {
        // Saved before the change, so that TearDown can put it back; the current directory belongs
        // to the whole process and would otherwise carry over into later tests.
        mOldDir = std::filesystem::current_path();
        std::filesystem::current_path(SOURCE_DIR);
    }
    void TearDown() override { std::filesystem::current_path(mOldDir); }

    std::string file(const std::string& pName) const { return mDir.file(pName); }

    // Runs pCommand with /bin/sh in the test's folder; its exit status.
    int shell(const std::string& pCommand) const
    {
        // The && keeps pCommand from running in the source folder if the cd fails, and the quotes
        // allow for spaces in the path.
        const int status = std::system(("cd '" + mDir.path().string() + "' && " + pCommand).c_str());
        // std::system returns a wait status, not an exit code. A shell ended by a signal, or one
        // that could not be started, gives -1, which no expected status matches.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // pFrames frames of the pattern as raw RGBA in pName.
    std::string writeRawPattern(const std::string& pName, std::uint32_t pFrames) const
    {
        std::ofstream out(file(pName), std::ios::binary);
        for (std::uint32_t k = 0; k < pFrames; ++k) {
            const Image frame = patternFrame(k);
            // Frames follow one another with no header, 64 * 48 * 4 = 12288 bytes each, which is
            // what FFmpeg's rawvideo reader expects when told the size and pixel format.
            out.write(reinterpret_cast<const char*>(frame.mPixels.data()), static_cast<std::streamsize>(frame.mPixels.size()));
        }
        // The stream is closed as the function returns, so the file is complete before a caller
        // hands it to another program.
        return file(pName);
    }

    // Splits a headerless RGBA file into frames of the pattern's size. A missing or empty file
    // gives an empty vector, so callers assert the count before they compare frames.
    std::vector<Image> readRawFrames(const std::string& pName) const
    {
        std::ifstream in(file(pName), std::ios::binary);
        std::vector<Image> frames;
        for (;;) {
            Image frame = Image::filled(kWidth, kHeight, Rgba{0, 0, 0, 0});
            // A read that ends inside a frame fails as well, so a trailing partial frame is
            // dropped rather than returned half filled.
            if (!in.read(reinterpret_cast<char*>(frame.mPixels.data()), static_cast<std::streamsize>(frame.mPixels.size())))
                break;
            frames.push_back(std::move(frame));
        }
        return frames;
    }

    // What ffprobe says of pEntries (such as stream=codec_type,r_frame_rate),
    // one "key=value" a line.
    std::string probe(const std::string& pName, const std::string& pEntries) const
    {
        const std::string report = file("probe.txt");
        // -count_packets makes ffprobe read the whole file, which fills nb_read_packets with a
        // real count instead of a container's claim; nw=1 drops the section lines around the
        // entries.
        shell("ffprobe -v error -count_packets -show_entries " + pEntries + " -of default=nw=1 '" + file(pName) +
              "' > '" + report + "'");
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The MD5 of every packet of pName's audio stream, as FFmpeg reads them.
    std::string audioPacketHash(const std::string& pName) const
    {
        const std::string hash = file("audio.hash");
        // -c copy hashes the stored packets without decoding them, so equal hashes mean the audio
        // was copied and not encoded again. -y matters because a test calls this more than once
        // and the hash file is reused.
        shell("ffmpeg -v error -y -i '" + file(pName) + "' -map 0:a -c copy -f hash -hash md5 '" + hash + "'");
        std::ifstream in(hash);
        std::string line;
        // If FFmpeg wrote nothing the line stays empty, which callers have to rule out.
        std::getline(in, line);
        return line;
    }

    test_support::ScratchFolder mDir;
    std::filesystem::path mOldDir;
};

TEST_F(RenderMediaTest, VideoThroughInvertKeepsFramesRateAndAudio)
{
    // 12 frames at 24 fps, stored losslessly so that the input is the
    // pattern; the audio, shorter than the video, must come out whole.
    writeRawPattern("pattern.rgba", 12);
    ASSERT_EQ(shell("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 24 -i pattern.rgba "
                    "-f lavfi -i sine=frequency=440:duration=0.3 -c:v libx264 -qp 0 -pix_fmt yuv444p -c:a aac "
                    "in.mp4"),
              0);
    // --crf 0 asks for the finest quality on the way out, so that what differs from the pattern
    // comes from colour conversion and not from compression.
    const test_support::CommandRun run = runTool({"render", kInvert, "-i", file("in.mp4"), "-o", file("out.mp4"), "--crf", "0"});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_NE(run.mOut.find("wrote 12 frames of 64x48 at 24 fps"), std::string::npos) << run.mOut;
    EXPECT_NE(run.mOut.find("audio copied"), std::string::npos) << run.mOut;

    const std::string video = probe("out.mp4", "stream=codec_type,codec_name,r_frame_rate,nb_read_packets");
    // One search over adjoining lines ties the values to the same stream. ffprobe prints fields in
    // its own order, not in the order asked, hence codec_name before codec_type.
    EXPECT_NE(video.find("codec_name=h264\ncodec_type=video\nr_frame_rate=24/1\nnb_read_packets=12"), std::string::npos)
        << video;
    EXPECT_NE(video.find("codec_type=audio"), std::string::npos) << video;
    EXPECT_EQ(audioPacketHash("out.mp4"), audioPacketHash("in.mp4"));
    // Two failed hashes would both be empty and compare equal, so the comparison above counts only
    // with this check.
    EXPECT_NE(audioPacketHash("in.mp4"), "");

    ASSERT_EQ(shell("ffmpeg -v error -i out.mp4 -f rawvideo -pix_fmt rgba out.rgba"), 0);
    const std::vector<Image> frames = readRawFrames("out.rgba");
    // Asserted, not just expected: a lost frame would shift the ones after it and bury the cause
    // under colour mismatches.
    ASSERT_EQ(frames.size(), 12u);
    for (std::uint32_t k = 0; k < frames.size(); ++k) {
        const Image expected = invertedPatternFrame(k);
        // The frame went from RGB to YUV and back on each side of the effect, and each conversion
        // rounds; 6 allows for that. Neighbouring frames differ by up to 9 in one channel, so a
        // shifted frame still fails.
        EXPECT_LE(quadrantDistance(frames[k], expected), 6) << "frame " << k;
    }
}

TEST_F(RenderMediaTest, EncoderOptionsReachTheEncoder)
{
    writeRawPattern("pattern.rgba", 12);
    ASSERT_EQ(shell("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 24 -i pattern.rgba -c:v libx264 in.mp4"), 0);
    // A group of one picture: every frame a key frame, which libx264's
    // defaults never give twelve frames in a row.
    const test_support::CommandRun run = runTool({"render", kInvert, "-i", file("in.mp4"), "-o", file("out.mp4"), "--codec-option",
                                 "g=1", "--codec-option", "rc-lookahead=0", "--quiet"});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    std::string everyKey;
    for (int i = 0; i < 12; ++i) everyKey += "key_frame=1\n";
    // Equality with the whole report checks the count too: an eleventh or thirteenth frame, or a
    // single key_frame=0, makes the text differ.
    EXPECT_EQ(probe("out.mp4", "frame=key_frame"), everyKey);
}

TEST_F(RenderMediaTest, AnimatedGifGivesEveryFrame)
{
    writeRawPattern("pattern.rgba", 6);
    // A palette made from the frames themselves holds their 24 colours exactly.
    ASSERT_EQ(shell("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 10 -i pattern.rgba -filter_complex "
                    "'[0]split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=none' anim.gif"),
              0);
    // Made beforehand, as the render is to write its numbered files into an existing folder.
    std::filesystem::create_directories(file("out"));
    const test_support::CommandRun run = runTool({"render", kInvert, "-i", file("anim.gif"), "-o", file("out/%d.png")});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_NE(run.mOut.find("wrote 6 frames"), std::string::npos) << run.mOut;
    for (std::uint32_t k = 0; k < 6; ++k) {
        const Image expected = invertedPatternFrame(k);
        // The %d numbering starts at 1 while the pattern starts at 0, so frame k is in file k + 1.
        EXPECT_LE(quadrantDistance(ffglhost::loadImage(file("out/" + std::to_string(k + 1) + ".png")), expected), 2)
            << "frame " << k;
    }
}

// One way of timing the frames of a three-frame, 10 fps video, with the times the plugin must see
// and the rate the output must have.
struct TimeCase {
    const char* mName;
    std::vector<std::string> mOptions;
    const char* mTimes;  // what the plugin's code 20 calls were given
    const char* mRate;   // the output's frame rate
};
void PrintTo(const TimeCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderTimeTest : public RenderMediaTest, public ::testing::WithParamInterface<TimeCase> {};

// Runs the probe plugin instead of an effect: it logs its calls to the file named by
// HOST_PROBE_TRACE, and the times are read from that log. The pictures themselves are not
// compared.
TEST_P(RenderTimeTest, GivesThePluginTheFramesTimes)
{
    const TimeCase& c = GetParam();
    writeRawPattern("pattern.rgba", 3);
    ASSERT_EQ(shell("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 10 -i pattern.rgba -c:v libx264 in.mkv"), 0);
    std::vector<std::string> arguments = {"render", PROBE_PATH, "-i", file("in.mkv"), "-o", file("out.mkv")};
    arguments.insert(arguments.end(), c.mOptions.begin(), c.mOptions.end());
    const test_support::CommandRun run = runTool(arguments, {{"HOST_PROBE_TRACE", file("trace.txt")}});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    std::string times;
    std::ifstream trace(file("trace.txt"));
    for (std::string line; std::getline(trace, line);)
        if (const std::size_t at = line.find(" time="); at != std::string::npos)
            times += (times.empty() ? "" : " ") + line.substr(at + 6);
    EXPECT_EQ(times, c.mTimes);
    EXPECT_NE(probe("out.mkv", "stream=r_frame_rate").find(std::string("r_frame_rate=") + c.mRate), std::string::npos);
}

// At 50 fps a frame lasts 1 / 50 = 0.02 s, replacing the file's own 0.1 s steps. Asking for 5
// frames of a 3-frame video repeats pictures, but the time runs on to 0.3 and 0.4 instead of
// returning to 0.
INSTANTIATE_TEST_SUITE_P(
    Times, RenderTimeTest,
    ::testing::Values(TimeCase{"FromTheVideosTimestamps", {}, "0.0000 0.1000 0.2000", "10/1"},
                      TimeCase{"RetimedByFps", {"--fps", "50"}, "0.0000 0.0200 0.0400", "50/1"},
                      TimeCase{"CyclingOnAfterTheEnd", {"--frames", "5"}, "0.0000 0.1000 0.2000 0.3000 0.4000", "10/1"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// An input given as a pattern or a folder, and an output name with or without a number in it.
struct SequenceCase {
    const char* mName;
    const char* mInput;   // below the test's folder
    const char* mOutput;
    const char* mFirst;   // the first and last files expected
    const char* mLast;
};
void PrintTo(const SequenceCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderSequenceTest : public RenderMediaTest, public ::testing::WithParamInterface<SequenceCase> {};

// Writes five PNG files, renders them as a sequence and checks each output against the input of
// the same number. Files and frames both count from 1 here, so file 0003.png holds pattern frame
// 3.
TEST_P(RenderSequenceTest, WritesEveryFrameInverted)
{
    const SequenceCase& c = GetParam();
    std::filesystem::create_directories(file("frames"));
    std::filesystem::create_directories(file("out"));
    for (std::uint32_t k = 1; k <= 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/%04u.png", k);
        ffglhost::savePng(patternFrame(k), file(name));
    }
    const test_support::CommandRun run = runTool({"render", kInvert, "-i", file(c.mInput), "-o", file(c.mOutput)});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_NE(run.mOut.find("wrote 5 frames"), std::string::npos) << run.mOut;
    EXPECT_TRUE(std::filesystem::exists(file(c.mFirst)));
    EXPECT_TRUE(std::filesystem::exists(file(c.mLast)));
    for (std::uint32_t k = 1; k <= 5; ++k) {
        char name[64];
        // The output name doubles as a printf format: out/%03d.png becomes out/003.png for k = 3.
        // A name without a % passes through unchanged and is replaced below.
        std::snprintf(name, sizeof name, c.mOutput, k);
        std::string path = file(name);
        // Without a number in the name, the host adds one before the extension, so out/seq.png
        // turns into out/seq-0001.png and so on.
        if (std::string(c.mOutput).find('%') == std::string::npos) {
            std::snprintf(name, sizeof name, "out/seq-%04u.png", k);
            path = file(name);
        }
        const Image expected = invertedPatternFrame(k);
        // PNG is lossless, so the whole image is compared, edges included; the 1 leaves room for
        // rounding in the render.
        EXPECT_LE(largestDistance(ffglhost::loadImage(path), expected), 1) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RenderSequenceTest,
    ::testing::Values(SequenceCase{"PatternToPattern", "frames/%04d.png", "out/%03d.png", "out/001.png", "out/005.png"},
                      SequenceCase{"FolderToNumbered", "frames", "out/seq.png", "out/seq-0001.png", "out/seq-0005.png"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A stream format, with the commands that produce it and turn it back into raw frames around the
// host.
struct PipeCase {
    const char* mName;
    const char* mFeed;      // a shell command writing the stream
    const char* mRender;    // render's options for it
    const char* mReadBack;  // a shell command turning the output on stdin into raw RGBA
    int mTolerance;
};
void PrintTo(const PipeCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderPipeTest : public RenderMediaTest, public ::testing::WithParamInterface<PipeCase> {};

// Builds one shell pipeline, feed | host | read back, so that the host has a pipe at both ends and
// can neither seek in its input nor in its output.
TEST_P(RenderPipeTest, StreamsFromStandardInputToStandardOutput)
{
    const PipeCase& c = GetParam();
    writeRawPattern("pattern.rgba", 8);
    // The host runs where the pack's shaders/ are; the files are in the test's folder.
    const std::string command = std::string(c.mFeed) + " | (cd " SOURCE_DIR " && " FFGL_HOST_PATH " render " + kInvert +
                                " -i - -o - " + c.mRender + ") 2> render.err | " + c.mReadBack + " > out.rgba";
    // A pipeline's status is that of its last command, so this covers the read-back; a host that
    // stopped early shows in the frame count below.
    ASSERT_EQ(shell(command), 0) << std::ifstream(file("render.err")).rdbuf();
    const std::vector<Image> frames = readRawFrames("out.rgba");
    ASSERT_EQ(frames.size(), 8u);
    for (std::uint32_t k = 0; k < frames.size(); ++k) {
        const Image expected = invertedPatternFrame(k);
        EXPECT_LE(quadrantDistance(frames[k], expected), c.mTolerance) << "frame " << k;
    }
}

// Raw RGBA has no header, so the host must be told size and format, and a tolerance of 1 is
// enough. Y4M describes itself but carries YUV, whose conversions need 4.
INSTANTIATE_TEST_SUITE_P(
    Pipes, RenderPipeTest,
    ::testing::Values(
        PipeCase{"Y4m",
                 "ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 25 -i pattern.rgba -pix_fmt yuv444p "
                 "-f yuv4mpegpipe -",
                 "", "ffmpeg -v error -f yuv4mpegpipe -i - -f rawvideo -pix_fmt rgba -", 4},
        PipeCase{"RawRgba", "cat pattern.rgba", "--input-size 64x48 --format rgba", "cat", 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// Compares a chain in one run with the same effects applied in two runs through a PNG file, which
// as a lossless 8-bit format adds no loss of its own.
TEST_F(RenderMediaTest, ChainOfTwoEffectsEqualsTheTwoAppliedInTurn)
{
    const std::string input = SOURCE_DIR "/examples/sample.png";
    ASSERT_EQ(runTool({"render", kSepia, "-i", input, "-o", file("sepia.png")}).mStatus, 0);
    ASSERT_EQ(runTool({"render", kInvert, "-i", file("sepia.png"), "-o", file("both.png")}).mStatus, 0);
    ASSERT_EQ(runTool({"render", kInvert, "-i", input, "-o", file("invert.png")}).mStatus, 0);

    // The chain is given in both accepted spellings, with -p before each plugin and as plain
    // arguments; the two must give the same picture.
    const test_support::CommandRun options = runTool({"render", "-p", kSepia, "-p", kInvert, "-i", input, "-o", file("chain.png")});
    ASSERT_EQ(options.mStatus, 0) << options.mErr;
    const test_support::CommandRun positional = runTool({"render", kSepia, kInvert, "-i", input, "-o", file("positional.png")});
    ASSERT_EQ(positional.mStatus, 0) << positional.mErr;

    const Image chained = ffglhost::loadImage(file("chain.png"));
    // Exact equality also fixes the order: Sepia's output is what Invert receives.
    EXPECT_EQ(chained.mPixels, ffglhost::loadImage(file("both.png")).mPixels);
    EXPECT_EQ(ffglhost::loadImage(file("positional.png")).mPixels, chained.mPixels);
    // Guards against a chain that applies only one of its effects, which must show as a different
    // picture.
    EXPECT_NE(chained.mPixels, ffglhost::loadImage(file("invert.png")).mPixels);
    EXPECT_NE(chained.mPixels, ffglhost::loadImage(file("sepia.png")).mPixels);
}

TEST_F(RenderMediaTest, LongRenderKeepsItsResidentMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    // The allocator keeps freed memory in quarantine, so resident memory says
    // nothing here; LeakSanitizer checks the host's heap at its exit instead.
    GTEST_SKIP() << "resident memory means nothing under AddressSanitizer";
#endif
    // 256x256 frames of 256 KiB: 4,000 of them would be 1 GB held at once.
    ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=size=256x256:rate=50:duration=80 -c:v libx264 "
                    "-preset ultrafast long.mp4"),
              0);
    // Peak resident memory of a fresh process rendering the first pFrames frames. --format is
    // needed because /dev/null has no extension to choose one by.
    const auto peakOf = [&](const char* pFrames) {
        const test_support::CommandRun run = runTool({"render", kInvert, "-i", file("long.mp4"), "--frames", pFrames, "-o", "/dev/null",
                                     "--format", "rgba", "--quiet"});
        EXPECT_EQ(run.mStatus, 0) << run.mErr;
        return run.mPeakResidentKiB;
    };
    // The short run is the baseline: start-up, the libraries and the decoder's pools cost both
    // runs alike and cancel out in the difference.
    const long shortRun = peakOf("200");
    const long longRun = peakOf("4000");
    // A few frames' worth of slack for the allocator's arenas and the
    // decoder's pools settling; a kilobyte kept per frame would be 3.7 MB.
    constexpr long kFrameKiB = 256 * 256 * 4 / 1024;
    // The limit is 8 * 256 = 2048 KiB over 3800 extra frames. One KiB kept per frame would add
    // 3800 KiB and fail; one whole frame kept every 400 would add over 2300 KiB and fail too.
    EXPECT_LT(longRun - shortRun, 8 * kFrameKiB) << "200 frames: " << shortRun << " KiB, 4000 frames: " << longRun
                                                 << " KiB";
}

// An output name and the bytes that its file must contain at a given offset.
struct FormatCase {
    const char* mName;
    const char* mOutput;
    std::size_t mOffset;  // where the format's signature starts
    std::string mSignature;
};
void PrintTo(const FormatCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderFormatTest : public RenderMediaTest, public ::testing::WithParamInterface<FormatCase> {};

// Renders two frames of a still image and identifies the written format by its leading bytes, not
// by its name.
TEST_P(RenderFormatTest, OutputNameChoosesTheFormat)
{
    const FormatCase& c = GetParam();
    ffglhost::savePng(patternFrame(0), file("in.png"));
    const test_support::CommandRun run = runTool({"render", kInvert, "-i", file("in.png"), "--frames", "2", "-o", file(c.mOutput)});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    std::string written = file(c.mOutput);
    // Two frames do not fit in one image file, so image formats write out-0001.png and
    // out-0002.png, while video and stream formats write the name as given. The number goes in
    // before the last dot.
    if (!std::filesystem::exists(written)) written = file(std::string(c.mOutput).insert(std::string(c.mOutput).rfind('.'), "-0001"));
    std::ifstream in(written, std::ios::binary);
    // Sized to end with the signature. If the file is shorter, the remaining bytes stay zero and
    // the comparison fails.
    std::string head(c.mOffset + c.mSignature.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head.substr(c.mOffset), c.mSignature) << written;
}

// Offsets skip what precedes the signature: PNG's first byte, or the 4-byte box size before ftyp.
// The brand in ftypqt tells MOV from MP4. The raw case has no signature, so it expects the first
// pixel of the inverted frame 0: 215, 55, 195, or D7 37 C3.
INSTANTIATE_TEST_SUITE_P(
    Formats, RenderFormatTest,
    ::testing::Values(FormatCase{"Png", "out.png", 1, "PNG"}, FormatCase{"Jpeg", "out.jpg", 0, "\xFF\xD8\xFF"},
                      FormatCase{"Mp4", "out.mp4", 4, "ftyp"}, FormatCase{"Mkv", "out.mkv", 0, "\x1A\x45\xDF\xA3"},
                      FormatCase{"Mov", "out.mov", 4, "ftypqt"}, FormatCase{"Y4m", "out.y4m", 0, "YUV4MPEG2 W64 H48"},
                      FormatCase{"RawRgba", "out.rgba", 0, std::string("\xD7\x37\xC3", 3)}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A command line that must be refused, with its exit status and pieces of the message, so that the
// rest of the wording can change freely.
struct RefusalCase {
    const char* mName;
    std::vector<std::string> mArguments;  // "$DIR" is the test's folder
    int mStatus;
    std::vector<std::string> mExpected;   // parts of standard error
};
void PrintTo(const RefusalCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderRefusalTest : public RenderMediaTest, public ::testing::WithParamInterface<RefusalCase> {};

// Makes the same inputs for every case: a text file named as a video, a good video and the start
// of that video. A case that needs something missing simply names a path that is not made here.
TEST_P(RenderRefusalTest, ExitsWithAClearMessage)
{
    const RefusalCase& c = GetParam();
    std::ofstream(file("notes.mp4")) << "not a video\n";
    writeRawPattern("pattern.rgba", 4);
    // FFmpeg writes an MP4's index after the media data unless told otherwise, so cutting the end
    // off takes the index first.
    ASSERT_EQ(shell("ffmpeg -v error -f rawvideo -pix_fmt rgba -s 64x48 -r 24 -i pattern.rgba -c:v libx264 whole.mp4 && "
                    "head -c 1500 whole.mp4 > cut.mp4"),
              0);
    std::vector<std::string> arguments;
    for (std::string argument : c.mArguments) {
        // One replacement per argument is enough, as no argument in the table holds $DIR twice;
        // the loop variable is a copy, so the shared case stays untouched.
        if (const std::size_t at = argument.find("$DIR"); at != std::string::npos)
            argument.replace(at, 4, mDir.path().string());
        arguments.push_back(argument);
    }
    const test_support::CommandRun run = runTool(arguments);
    EXPECT_EQ(run.mStatus, c.mStatus) << run.mErr;
    for (std::string part : c.mExpected) {
        // The message must name the real path, so $DIR is filled in here just as it was in the
        // arguments.
        if (const std::size_t at = part.find("$DIR"); at != std::string::npos) part.replace(at, 4, mDir.path().string());
        EXPECT_NE(run.mErr.find(part), std::string::npos) << "'" << part << "' is not in:\n" << run.mErr;
    }
}

// Status 2 marks a fault of the command line: a format, encoder or option that does not exist or
// does not fit. Status 4 marks a file that cannot be read or written. EmptyFolder passes the
// test's own folder, which holds videos and raw frames but no image.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RenderRefusalTest,
    ::testing::Values(
        RefusalCase{"UnknownOutputFormat", {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "$DIR/out.avi"}, 2,
                    {"$DIR/out.avi", "'.avi' is not a format", "png", "jpg", "mp4", "mkv", "mov", "y4m"}},
        RefusalCase{"UnknownForcedFormat", {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "-", "--format", "webm"}, 2,
                    {"--format 'webm'", "mp4"}},
        RefusalCase{"UnknownEncoder", {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "$DIR/o.mp4", "--codec", "nope"},
                    2, {"--codec nope", "ffmpeg -encoders"}},
        RefusalCase{"UnknownEncoderOption",
                    {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "$DIR/o.mp4", "--codec-option", "nope=1"}, 2,
                    {"libx264 has no option nope", "ffmpeg -h encoder=libx264"}},
        RefusalCase{"EncoderOptionWithoutValue",
                    {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "$DIR/o.mp4", "--codec-option", "g"}, 2,
                    {"--codec-option 'g' is not NAME=VALUE"}},
        RefusalCase{"FileThatIsNoVideo", {"render", kInvert, "-i", "$DIR/notes.mp4", "-o", "$DIR/o.mp4"}, 4,
                    {"cannot read", "$DIR/notes.mp4"}},
        RefusalCase{"MissingVideo", {"render", kInvert, "-i", "$DIR/none.mp4", "-o", "$DIR/o.mp4"}, 4,
                    {"cannot read $DIR/none.mp4", "No such file"}},
        RefusalCase{"CutVideo", {"render", kInvert, "-i", "$DIR/cut.mp4", "-o", "$DIR/o.mp4"}, 4,
                    {"$DIR/cut.mp4"}},
        RefusalCase{"SequenceWithoutFiles", {"render", kInvert, "-i", "$DIR/frames/%04d.png", "-o", "$DIR/o.png"}, 4,
                    {"no image of the sequence $DIR/frames/%04d.png"}},
        RefusalCase{"EmptyFolder", {"render", kInvert, "-i", "$DIR", "-o", "$DIR/o.png"}, 4,
                    {"folder $DIR holds no image file"}},
        RefusalCase{"ImagesToStandardOutput", {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "-", "--format", "png"},
                    2, {"standard output takes y4m or rgba"}},
        RefusalCase{"UnwritableVideo", {"render", kInvert, "-i", "$DIR/whole.mp4", "-o", "$DIR/no/such/o.mp4"}, 4,
                    {"cannot write $DIR/no/such/o.mp4"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
