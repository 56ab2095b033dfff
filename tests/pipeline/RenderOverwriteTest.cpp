// render never eats its input, and leaves whole files or none: an output
// that is an input under any name is refused before anything is written,
// and a render that fails, fills the disk or is stopped leaves what was at
// the output's name as it was, and no temporary beside it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "RenderFilesFixture.h"
#include "ffglhost/Image.h"

// Runs render as a separate process on inputs made in a folder, then judges it by how the process
// ended, what it printed and what the folder holds afterwards. The same-file and beside tests take
// a snapshot with contents() before the run and compare it with changes() after, so it has to come
// once the inputs and links exist. The failure, full disk and signal tests put a short text file
// at the output's name instead, and look for that text and for leftover temporaries. Exit status 2
// stands for a refusal up front, 4 for a render that broke off, 0 for success. environ is declared
// here because POSIX leaves that to the program; the signal test hands it to posix_spawn.
extern char** environ;

namespace {

using render_test::contains;
using render_test::RenderFilesTest;

// The inputs every case of the same-file table starts from: an image, a
// numbered sequence, and a video and its Y4M made by FFmpeg.
class RenderInputsTest : public RenderFilesTest {
protected:
    // An ASSERT that fails here ends SetUp, and GoogleTest then skips the test body, so no case
    // runs against half-made inputs.
    void SetUp() override
    {
        ffglhost::Image image = ffglhost::Image::filled(16, 12, ffglhost::Rgba{30, 60, 90, 255});
        ffglhost::savePng(image, file("in.png"));
        std::filesystem::create_directories(file("frames"));
        for (int k = 1; k <= 3; ++k) {
            // Only the red of the corner pixel changes, 1, 2, 3, so the three frames differ in
            // their bytes and one written over another shows up in the comparison.
            image.set(0, 0, ffglhost::Rgba{static_cast<std::uint8_t>(k), 0, 0, 255});
            ffglhost::savePng(image, file("frames/000" + std::to_string(k) + ".png"));
        }
        // One second at 10 frames a second gives 10 frames. The Y4M is decoded from the MKV, so
        // the && matters: without the first file the second command has nothing to read.
        ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=size=16x12:rate=10:duration=1 -c:v libx264 clip.mkv && "
                        "ffmpeg -v error -i clip.mkv -pix_fmt yuv444p clip.y4m"),
                  0);
    }
};

// One row of the table. "$DIR" is replaced in the arguments, the redirection and the message
// parts, but mSetup goes to shell() as it stands and so uses names relative to the folder.
struct SameFileCase {
    const char* mName;
    const char* mSetup;                   // a shell command in the folder first, or ""
    std::vector<std::string> mArguments;  // render's, "$DIR" the folder
    const char* mRedirect;                // a shell redirection of render's standard streams, or ""
    std::vector<std::string> mNamed;      // parts of the message: the output and the input
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SameFileCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const SameFileCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderSameFileTest : public RenderInputsTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(RenderSameFileTest, RefusesBeforeWritingAndLeavesTheInputAsItWas)
{
    const SameFileCase& c = GetParam();
    if (*c.mSetup) {
        ASSERT_EQ(shell(c.mSetup), 0);
    }
    // Taken after the setup command, so that the links and copies it made count as already there
    // and not as something render wrote.
    const std::map<std::string, std::string> before = contents();

    test_support::CommandRun run;
    if (*c.mRedirect) {
        // A redirection needs a shell, so the command is put together as text. Single quotes keep
        // patterns such as %04d.png and paths with spaces as one word each; a word that itself
        // held a single quote would end the quoting early.
        std::string command;
        for (const std::string& word : renderArguments(c.mArguments)) command += "'" + word + "' ";
        // The error log goes to a folder of its own: in the test's folder it would appear in
        // contents() as a new file and fail the last check. It is read while logs is still in
        // scope.
        const test_support::ScratchFolder logs;
        run.mStatus = shell(command + inFolder(c.mRedirect) + " 2> '" + logs.file("err") + "'");
        run.mErr = render_test::bytesOf(logs.file("err"));
    } else {
        run = render(c.mArguments);
    }
    EXPECT_EQ(run.mStatus, 2) << run.mErr;
    // The parts are looked for one by one, so a case can check both names without fixing the
    // wording between them.
    for (const std::string& part : c.mNamed) EXPECT_TRUE(contains(run.mErr, inFolder(part)));
    EXPECT_TRUE(contains(run.mErr, "nothing was written"));
    // Byte for byte, and nothing new beside them: no output, no temporary.
    EXPECT_EQ(changes(before, contents()), std::vector<std::string>{});
}

// Rows with a pattern or a numbered name collide only once the names are worked out: seq.png with
// 2 frames becomes seq-0001.png and seq-0002.png, and the second is the input. Where several
// frames collide, the expected text stops at "frames/000", so it doesn't matter which one is
// reported. The standard output row appends with >> because a plain > would have the shell empty
// the input before render even starts.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RenderSameFileTest,
    ::testing::Values(
        SameFileCase{"SamePath", "", {"-i", "$DIR/in.png", "-o", "$DIR/in.png"}, "", {"output $DIR/in.png", "input $DIR/in.png"}},
        SameFileCase{"DotInThePath", "", {"-i", "$DIR/in.png", "-o", "$DIR/./in.png"}, "",
                     {"output $DIR/./in.png", "input $DIR/in.png"}},
        SameFileCase{"ParentInThePath", "", {"-i", "$DIR/in.png", "-o", "$DIR/frames/../in.png"}, "",
                     {"output $DIR/frames/../in.png", "input $DIR/in.png"}},
        SameFileCase{"HardLink", "ln in.png hard.png", {"-i", "$DIR/in.png", "-o", "$DIR/hard.png"}, "",
                     {"output $DIR/hard.png", "input $DIR/in.png"}},
        SameFileCase{"SymbolicLink", "ln -s in.png soft.png", {"-i", "$DIR/in.png", "-o", "$DIR/soft.png"}, "",
                     {"output $DIR/soft.png", "input $DIR/in.png"}},
        SameFileCase{"InputThroughALinkedFolder", "ln -s . alias", {"-i", "$DIR/alias/in.png", "-o", "$DIR/in.png"}, "",
                     {"output $DIR/in.png", "input $DIR/alias/in.png"}},
        SameFileCase{"PatternOverTheSequence", "", {"-i", "$DIR/frames/%04d.png", "-o", "$DIR/frames/%04d.png"}, "",
                     {"output $DIR/frames/%04d.png would write $DIR/frames/000", "of $DIR/frames/%04d.png (the same file"}},
        SameFileCase{"PatternOverAnImage", "", {"-i", "$DIR/frames/0002.png", "--frames", "3", "-o", "$DIR/frames/%04d.png"},
                     "", {"would write $DIR/frames/0002.png", "input $DIR/frames/0002.png"}},
        SameFileCase{"PatternOverAFolderOfImages", "", {"-i", "$DIR/frames", "-o", "$DIR/frames/%04d.png"}, "",
                     {"would write $DIR/frames/000", "of $DIR/frames (the same file"}},
        SameFileCase{"PatternNumberingFolders", "mkdir shot02 && cp in.png shot02/f.png",
                     {"-i", "$DIR/shot02/f.png", "--frames", "3", "-o", "$DIR/shot%02d/f.png"}, "",
                     {"would write $DIR/shot02/f.png", "input $DIR/shot02/f.png"}},
        SameFileCase{"NumberedNameOverAnImage", "cp in.png seq-0002.png",
                     {"-i", "$DIR/seq-0002.png", "--frames", "2", "-o", "$DIR/seq.png"}, "",
                     {"output $DIR/seq.png would write $DIR/seq-0002.png", "input $DIR/seq-0002.png"}},
        SameFileCase{"LaterOfSeveralInputs", "", {"-i", "$DIR/in.png", "-i", "$DIR/clip.mkv", "-o", "$DIR//clip.mkv"}, "",
                     {"output $DIR//clip.mkv", "input $DIR/clip.mkv"}},
        SameFileCase{"Video", "", {"-i", "$DIR/clip.mkv", "-o", "$DIR/clip.mkv"}, "", {"output $DIR/clip.mkv", "input $DIR/clip.mkv"}},
        SameFileCase{"VideoThroughAHardLink", "ln clip.mkv copy.mkv", {"-i", "$DIR/clip.mkv", "-o", "$DIR/copy.mkv"}, "",
                     {"output $DIR/copy.mkv", "input $DIR/clip.mkv"}},
        SameFileCase{"StandardInputIsTheOutput", "", {"-i", "-", "-o", "$DIR/clip.y4m"}, "< $DIR/clip.y4m",
                     {"output $DIR/clip.y4m", "input standard input"}},
        SameFileCase{"StandardOutputIsTheInput", "", {"-i", "$DIR/clip.y4m", "-o", "-"}, ">> $DIR/clip.y4m",
                     {"standard output is the input $DIR/clip.y4m"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// What the guard lets through: outputs beside the inputs that write none of
// their files, though their names look alike.
struct BesideCase {
    const char* mName;
    std::vector<std::string> mArguments;
    // Must list every file the render adds, in the order changes() reports them, since the two
    // lists are compared whole.
    std::vector<std::string> mWritten;  // below the folder
};
void PrintTo(const BesideCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderBesideInputsTest : public RenderInputsTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(RenderBesideInputsTest, WritesWithoutTouchingTheInputs)
{
    const BesideCase& c = GetParam();
    const std::map<std::string, std::string> before = contents();
    const test_support::CommandRun run = render(c.mArguments);
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    std::vector<std::string> expected;
    // An input that was altered or removed would add an entry of its own to changes(), so this one
    // comparison covers both the new files and the untouched inputs.
    for (const std::string& name : c.mWritten) expected.push_back(name + " (new)");
    EXPECT_EQ(changes(before, contents()), expected);
}

// The second row names the input itself as output, yet passes: with --frames 2 the files written
// are in-0001.png and in-0002.png, never in.png. In the third, %03d gives 001.png where the input
// is 0001.png, a different file.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RenderBesideInputsTest,
    ::testing::Values(BesideCase{"PatternBesideTheSequence",
                                 {"-i", "$DIR/frames/%04d.png", "-o", "$DIR/frames/out-%04d.png"},
                                 {"frames/out-0001.png", "frames/out-0002.png", "frames/out-0003.png"}},
                      BesideCase{"NumberedBesideTheImageOfItsName",
                                 {"-i", "$DIR/in.png", "--frames", "2", "-o", "$DIR/in.png"},
                                 {"in-0001.png", "in-0002.png"}},
                      BesideCase{"PatternWhoseNumbersSkipTheInputs",
                                 {"-i", "$DIR/frames/%04d.png", "-o", "$DIR/frames/%03d.png"},
                                 {"frames/001.png", "frames/002.png", "frames/003.png"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A video that fails to decode part way: its packet 50 of 100 overwritten.
class RenderFailureTest : public RenderFilesTest {
protected:
    // Encodes whole.mp4, then damages a copy under pName, so the good file stays beside it. The
    // packets before the damaged one can still be decoded, which lets the render get under way
    // before it fails.
    void makeDamagedVideo(const std::string& pName)
    {
        ASSERT_EQ(shell(std::string(render_test::kWhole) + "whole.mp4 && cp whole.mp4 '" + pName + "' && " +
                        render_test::damagePacket(pName, 50)),
                  0);
    }
};

// Shared by the failed-decode and full-disk tests. In the latter mOutput may also be a frame
// pattern.
struct FailureCase {
    const char* mName;
    const char* mOutput;  // below the folder
    bool mOlder;          // a file there before the render
};
void PrintTo(const FailureCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class RenderFailedOutputTest : public RenderFailureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFailedOutputTest, LeavesNoFileUnderTheNameButTheOlderOne)
{
    const FailureCase& c = GetParam();
    makeDamagedVideo("damaged.mp4");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before render starts.
    if (c.mOlder) std::ofstream(file(c.mOutput)) << "an older render\n";
    const test_support::CommandRun run = render({"-i", "$DIR/damaged.mp4", "-o", "$DIR/" + std::string(c.mOutput)});
    EXPECT_EQ(run.mStatus, 4) << run.mErr;
    if (c.mOlder) {
        EXPECT_EQ(render_test::bytesOf(file(c.mOutput)), "an older render\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(file(c.mOutput)));
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Only the first row starts with no file at the output's name and so checks that none appears; the
// others check that the older text survives, across containers and raw formats.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RenderFailedOutputTest,
    ::testing::Values(FailureCase{"Mp4", "out.mp4", false}, FailureCase{"Mp4OverAnOlderOne", "out.mp4", true},
                      FailureCase{"MkvOverAnOlderOne", "out.mkv", true}, FailureCase{"MovOverAnOlderOne", "out.mov", true},
                      FailureCase{"Y4mOverAnOlderOne", "out.y4m", true},
                      FailureCase{"RawFramesOverAnOlderOne", "out.rgba", true}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A disk that fills part way, as a file size limit makes it: writes fail
// with EFBIG where a full disk gives ENOSPC.
class RenderFullDiskTest : public RenderFailureTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFullDiskTest, LeavesTheOlderFileAndNoTemporary)
{
    const FailureCase& c = GetParam();
    ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v libx264 in.mkv"), 0);
    // For a pattern the older file has to sit where a frame would land: seq-%04d.png puts its
    // first frame at seq-0001.png.
    const std::string older = file(std::string(c.mOutput).find('%') == std::string::npos ? c.mOutput : "seq-0001.png");
    std::ofstream(older) << "an older render\n";
    // Going over the limit normally kills the process with SIGXFSZ. An ignored signal stays
    // ignored across exec, so render gets EFBIG from its write instead. The limit of 20 blocks is
    // 10 KiB in 512-byte units, while one raw 320x240 RGBA frame takes 307,200 bytes. With sh -c
    // the first word after the script becomes $0 and the rest "$@", so render's arguments arrive
    // unsplit. The input was made before this, outside the limit.
    std::vector<std::string> arguments = {"sh", "-c", "trap '' XFSZ; ulimit -f 20; exec \"$0\" \"$@\""};
    for (const std::string& word : renderArguments({"-i", "$DIR/in.mkv", "-o", "$DIR/" + std::string(c.mOutput)}))
        arguments.push_back(word);
    const test_support::CommandRun run = test_support::runCommand(arguments);
    EXPECT_EQ(run.mStatus, 4) << run.mErr;
    // The system's text for EFBIG, which shows that the render failed on the limit and not for
    // some other reason with the same status.
    EXPECT_TRUE(contains(run.mErr, "File too large"));
    EXPECT_EQ(render_test::bytesOf(older), "an older render\n");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderFullDiskTest,
                         ::testing::Values(FailureCase{"Mkv", "out.mkv", true}, FailureCase{"RawFrames", "out.rgba", true},
                                           FailureCase{"PngFrames", "seq-%04d.png", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// Stopped from outside, as Ctrl-C or a service manager stops it.
class RenderStoppedTest : public RenderFilesTest, public ::testing::WithParamInterface<int> {};

TEST_P(RenderStoppedTest, LeavesTheOlderFileAndNoTemporary)
{
    const int signal = GetParam();
    // Some 1,500 frames: the encoder is still at work when the signal comes.
    ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v libx264 "
                    "-preset ultrafast long.mkv"),
              0);
    std::ofstream(file("out.mp4")) << "an older render\n";
    std::vector<std::string> arguments = renderArguments({"-i", "$DIR/long.mkv", "-o", "$DIR/out.mp4"});
    // posix_spawn wants a null-terminated array of mutable char pointers. These point into the
    // strings of arguments, which must not be changed or destroyed before the spawn.
    std::vector<char*> argv;
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const test_support::ScratchFolder logs;
    // Opens the log as the child's descriptor 2, in a folder apart from the outputs, so that the
    // message of the ASSERT_TRUE below can quote what render said.
    posix_spawn_file_actions_addopen(&actions, 2, logs.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // Started directly and not through shell(), so that child is render's own process id and the
    // signal reaches it, not a shell in between. posix_spawn takes argv[0] as a path and does not
    // search PATH.
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Until the render has written something: a temporary with bytes in
    // it, or the output's name changed.
    bool writing = false;
    // Polls every 5 ms for at most 60 seconds. A signal sent before any byte was written would
    // prove nothing about cleaning up, so running out of time counts as a failure below.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !writing && std::chrono::steady_clock::now() < end;) {
        for (const std::string& name : temporaries())
            writing = writing || std::filesystem::file_size(file(name)) > 0;
        writing = writing || render_test::bytesOf(file("out.mp4")) != "an older render\n";
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is stopped and reaped before any assertion that could return early, so a failing
    // test leaves no render running. If it has already ended, its id stays reserved until waitpid,
    // and the signal cannot hit another process.
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the render never started writing: " << render_test::bytesOf(logs.file("err"));
    // Render must die of the signal itself, not exit with a code of its own, so that whoever
    // started it can tell it was stopped. WTERMSIG means something only when WIFSIGNALED holds,
    // hence the order.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(render_test::bytesOf(file("out.mp4")), "an older render\n");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderStoppedTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& pInfo) { return std::string(pInfo.param == SIGINT ? "Interrupt" : "Terminate"); });

// Losing the audio is no failure: the render still ends with status 0 and writes the video, and
// the note on standard error names the output and the codec.
TEST_F(RenderFilesTest, AudioTheContainerRefusesIsLeftOutWithANote)
{
    // Opus, which MOV's tags list but its muxer refuses as it starts.
    ASSERT_EQ(shell("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                    "-c:v libx264 -c:a libopus in.mkv"),
              0);
    const test_support::CommandRun run = render({"-i", "$DIR/in.mkv", "-o", "$DIR/out.mov"});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mErr, inFolder("$DIR/out.mov has no audio: its audio (opus) cannot go into this container")));
    EXPECT_TRUE(contains(run.mOut, "wrote 25 frames"));
    ASSERT_EQ(shell("ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets -of csv=p=0 "
                    "out.mov > streams.txt"),
              0);
    // ffprobe prints one line per stream, so this exact text means a single video stream of 25
    // packets, one second at 25 frames a second. An audio stream, even an empty one, would add a
    // second line.
    EXPECT_EQ(render_test::bytesOf(file("streams.txt")), "video,25\n");
}

}  // namespace
