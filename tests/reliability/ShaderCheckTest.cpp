// Shaders that break Mesa's compiler (found by an adversarial review: an
// expression of 20,000 terms overflows its stack, #defines that double one
// another grow it to tens of gigabytes, a local array of a million elements
// takes gigabytes when llvmpipe first draws with it) are compiled, and drawn
// with, first in the plugin's helper process, refused there with one alert,
// and never reach the host's compiler or its first draw: the test's own
// process lives on and its next good instance draws. Sets that pass are
// checked once per process, whatever the number of instances and copies;
// without a helper the host compiles as before. The limits are lowered here
// so that the tests reach them in seconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../host/RunTool.h"
#include "ReliabilityFixture.h"
#include "shader_check/Protocol.h"
#include "../support/BreakingShaders.h"
#include "../support/Text.h"

namespace reliability_test {
namespace {

using test_support::doublingDefines;
using test_support::longExpression;
using test_support::linesIn;
using test_support::millionElementArray;
using test_support::occurrences;

constexpr int kTestMemoryMiB = 512;
constexpr int kTestSeconds = 3;

std::string lastLineOf(const std::string& pPath)
{
    std::ifstream in(pPath);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    return last;
}

// The helper's log of this process, removed when the process ends: the
// helper appends to it for as long as it runs.
std::string logPath() { return "/tmp/shadeweaver-shader-check-" + std::to_string(getpid()) + ".log"; }
struct LogRemoval {
    ~LogRemoval() { std::remove(logPath().c_str()); }
} sLogRemoval;

class ShaderCheckTest : public InvertingSetTest {
protected:
    // The helper starts once per process, with the settings of its start:
    // every test of the process sets the same.

    void SetUp() override
    {
        setenv("SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB).c_str(), 1);
        setenv("SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds).c_str(), 1);
        setenv("SHADEWEAVERGL_SHADER_CHECK_LOG", logPath().c_str(), 1);
        InvertingSetTest::SetUp();
        mFirstName = nextObjectName(*mContext);
    }

    ffglhost::PluginLibrary& pluginFor(const std::string& pName, const std::string& pFragment)
    {
        ffglhost::PluginLibrary& plugin = loadPlugin(pName, iniWith({{"vertex", "pass.vert"}, {"fragment", pFragment}}));
        EXPECT_TRUE(plugin.initialise());
        mAlerts.clear();
        return plugin;
    }

    void expectNextGoodInstanceDraws()
    {
        expectInvertingInstanceDraws(pluginFor("Good" + std::to_string(mPlugins.size()), "invert.frag"));
    }

    GLuint mFirstName = 0;
};

TEST_F(ShaderCheckTest, ShadersThatBreakTheCompilerAreRefusedWithOneAlertAndTheHostLivesOn)
{
    // The million-element array compiles and links in a moment; llvmpipe's
    // machine code for it, made at the first draw, is what breaks. Its build
    // succeeds, and its first frame is refused instead of drawn.
    enum class BreaksAt { Build, FirstFrame };
    struct Case {
        std::string mFile;
        std::string mSource;
        BreaksAt mBreaksAt;
        std::vector<std::string> mReasons;  // one of them
    };
    const std::string memory = "first made it run out of memory: it needed more than the 512 MiB the check allows";
    const std::string time = "first took longer than the 3 s the check allows";
    const Case cases[] = {
        {"long-expression.frag", longExpression(20'000), BreaksAt::Build,
         {"compiling long-expression.frag in a separate process first crashed it (SIGSEGV, Segmentation fault)"}},
        {"doubling-defines.frag", doublingDefines(40), BreaksAt::Build,
         {"compiling doubling-defines.frag in a separate process " + memory}},
        {"million-array.frag", millionElementArray(), BreaksAt::FirstFrame,
         {"drawing with them in a separate process " + memory, "drawing with them in a separate process " + time}},
    };
    const Image input = Image::filled(4, 4, Rgba{10, 20, 30, 255});
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.mFile);
        writeFile(kind.mFile, kind.mSource);
        ffglhost::PluginLibrary& plugin = pluginFor("Bad" + std::to_string(mPlugins.size()), kind.mFile);
        Word handle = 0;
        double seconds = secondsTaken([&] { handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}); });
        ffglhost::InputTexture texture(input);
        ffglhost::FrameRenderer renderer(*mContext, 4, 4);
        renderer.setClearColour(Rgba{255, 0, 255, 255});
        if (kind.mBreaksAt == BreaksAt::Build) {
            EXPECT_EQ(handle, FF_FAIL);
        } else {
            ASSERT_NE(handle, FF_FAIL) << describeAlerts();
            EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
            seconds = secondsTaken([&] { EXPECT_FALSE(renderer.renderFrame(plugin, handle, texture)); });
            EXPECT_EQ(renderer.readPixels().at(1, 1), (Rgba{255, 0, 255, 255}));  // nothing drawn
        }
        EXPECT_LT(seconds, kTestSeconds + 2.0);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u) << describeAlerts();
        EXPECT_EQ(alerts[0].mCaption, "Shader refused");
        // The whole set, in the order compiled, and the limit it hit.
        EXPECT_NE(alerts[0].mText.find("\n  pass.vert\n  " + kind.mFile + "\n"), std::string::npos) << alerts[0].mText;
        bool named = false;
        for (const std::string& reason : kind.mReasons) named |= alerts[0].mText.find(reason) != std::string::npos;
        EXPECT_TRUE(named) << alerts[0].mText;
        if (kind.mBreaksAt == BreaksAt::FirstFrame) {
            // Refused for good: later frames fail too, without a word.
            EXPECT_FALSE(renderer.renderFrame(plugin, handle, texture));
            EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
            EXPECT_TRUE(plugin.deinstantiateGL(handle));
        }
    }
    // Nothing of theirs is left here.
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, mFirstName), std::set<GLuint>{});
    expectNextGoodInstanceDraws();
}

TEST_F(ShaderCheckTest, ASetThatPassedIsCheckedOnceHoweverManyInstancesAndCopiesAreBuilt)
{
    // A set no other test of the process builds.
    writeFile("once.frag", std::string(kInvertFragment) + "// checked once\n");
    const int before = linesIn(logPath());
    ffglhost::PluginLibrary& first = pluginFor("First", "once.frag");
    ffglhost::PluginLibrary& second = pluginFor("Second", "once.frag");
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(instantiate(first), FF_FAIL) << describeAlerts();
        EXPECT_NE(instantiate(second), FF_FAIL) << describeAlerts();
    }
    EXPECT_EQ(linesIn(logPath()) - before, 1);
    // Its draw is checked once too, at the first frame of any of them.
    const Image input = Image::filled(4, 4, Rgba{10, 20, 30, 255});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(renderOnce(first, instantiate(first), input).at(1, 1), (Rgba{245, 235, 225, 255}));
        EXPECT_EQ(renderOnce(second, instantiate(second), input).at(1, 1), (Rgba{245, 235, 225, 255}));
    }
    EXPECT_EQ(linesIn(logPath()) - before, 2);
    // And that draw takes the program the build's check linked: the set is
    // compiled once in the helper.
    EXPECT_EQ(lastLineOf(logPath()), "checking 2 shaders, to draw with the program linked before");

    // The contents decide, not the paths: an edited file is a new set.
    writeFile("once.frag", std::string(kInvertFragment) + "// checked once, edited\n");
    EXPECT_NE(instantiate(first), FF_FAIL) << describeAlerts();
    EXPECT_NE(instantiate(second), FF_FAIL) << describeAlerts();
    EXPECT_EQ(linesIn(logPath()) - before, 3);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderCheckTest, ACompileErrorFoundInTheHelperIsShownWithTheHostsOwnLog)
{
    writeFile("broken.frag", kBrokenFragment);
    ffglhost::PluginLibrary& plugin = pluginFor("Broken", "broken.frag");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].mCaption, "broken.frag");
        EXPECT_NE(alerts[0].mText.find("undeclared"), std::string::npos) << alerts[0].mText;
    }
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, mFirstName), std::set<GLuint>{});
}

// The helper keeps its memory limit itself too, for where the system's does
// not hold (Wine's job objects): started by hand with the limit and no
// RLIMIT_AS of the plugin's, it ends as out of memory as soon as it passes
// the limit, and a set within it passes as under the plugin.
class ShaderCheckHelperTest : public PipelineTest {
protected:
    static std::string requestFor(const std::string& pFragment, shader_check::Stage pStage)
    {
        shader_check::RequestHeader header;
        header.mShaderCount = 1;
        header.mStage = pStage;
        shader_check::ShaderHeader part;
        part.mType = GL_FRAGMENT_SHADER;
        part.mLength = pFragment.size();
        return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
               std::string(reinterpret_cast<const char*>(&part), sizeof part) + pFragment;
    }
};

TEST_F(ShaderCheckHelperTest, TheHelperEndsAsOutOfMemoryOnceItPassesTheLimitItWasGiven)
{
    struct Case {
        std::string mWhat;
        std::string mFragment;
        int mStatus;
        std::string mAnswers;  // kReady, then one verdict per step
    };
    const Case cases[] = {
        {"within the limit", kInvertFragment, 0, "RPPP"},
        // Ended by its own watch as it grows, before any allocation is
        // refused: no verdict.
        {"past the limit", doublingDefines(40), shader_check::kExitOutOfMemory, "R"},
    };
    const std::string helper = (std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper).string();
    // Only in case the watch fails: the machine's memory is not the test's
    // to exhaust. Far above the watched limit, so that what stops the helper
    // there shows in its peak.
    const std::string safetyKiB = std::to_string(4 << 20);
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.mWhat);
        writeFile("request", requestFor(kind.mFragment, shader_check::kDraw));
        const test_support::CommandRun run = test_support::runCommand(
            {"/bin/sh", "-c", "ulimit -v " + safetyKiB + " && exec \"$0\" \"$@\" <request", helper, "--memory-mib",
             std::to_string(kTestMemoryMiB), std::to_string(kTestSeconds)},
            mDir);
        EXPECT_EQ(run.mStatus, kind.mStatus) << test_support::describe(run);
        EXPECT_EQ(run.mOut, kind.mAnswers) << test_support::describe(run);
        // The limit counts address space, more than is ever resident.
        EXPECT_LT(run.mPeakResidentKiB, kTestMemoryMiB * 1024L);
    }
}

// The helpers this process started, by their numbers.
std::vector<pid_t> helperChildren()
{
    std::vector<pid_t> helpers;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            std::ifstream command("/proc/" + std::to_string(child) + "/cmdline");
            std::string name;
            std::getline(command, name, '\0');
            if (name == "shadeweaver-shader-check") helpers.push_back(child);
        }
    }
    return helpers;
}

// Every descriptor number up to the limit taken but two, for as long as it
// lives: enough to read a file, not to start a helper with its two pipes.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp()
    {
        getrlimit(RLIMIT_NOFILE, &mLimit);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        const rlimit lowered{static_cast<rlim_t>(highest) + 3, mLimit.rlim_max};
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int taken; (taken = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) mTaken.push_back(taken);
        for (int freed = 0; freed < 2 && !mTaken.empty(); ++freed) {
            close(mTaken.back());
            mTaken.pop_back();
        }
    }
    ~DescriptorsUsedUp()
    {
        for (int taken : mTaken) close(taken);
        setrlimit(RLIMIT_NOFILE, &mLimit);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit mLimit{};
    std::vector<int> mTaken;
};

// The check fails closed: a set it could not take is refused, not compiled
// unchecked, and the next build starts a helper again.
TEST_F(ShaderCheckTest, ASetTheHelperCouldNotTakeIsRefusedAndTheNextBuildTriesAgain)
{
#if !defined(RELIABILITY_UNDER_ASAN)
    // (The sanitizers' own runtime needs descriptors of its own to report.)
    {
        SCOPED_TRACE("no descriptor left for the helper's start");
        ffglhost::PluginLibrary& plugin = pluginFor("Crowded", "invert.frag");
        Word handle = 0;
        {
            const DescriptorsUsedUp crowded;
            handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
        }
        EXPECT_EQ(handle, FF_FAIL);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u) << describeAlerts();
        EXPECT_EQ(alerts[0].mCaption, "Shader refused");
        EXPECT_NE(alerts[0].mText.find("the check could not be started ("), std::string::npos) << alerts[0].mText;
        EXPECT_NE(alerts[0].mText.find("Too many open files"), std::string::npos) << alerts[0].mText;
        EXPECT_TRUE(helperChildren().empty());
        expectNextGoodInstanceDraws();
        EXPECT_EQ(helperChildren().size(), 1u);
    }
#endif
    expectNextGoodInstanceDraws();
    {
        SCOPED_TRACE("a helper that stopped reading");
        const std::vector<pid_t> helpers = helperChildren();
        ASSERT_EQ(helpers.size(), 1u);
        kill(helpers[0], SIGSTOP);
        // Far more than a pipe holds, so that the write itself must wait.
        writeFile("large.frag", std::string(kInvertFragment) + "// " + std::string(1 << 20, 'x') + "\n");
        ffglhost::PluginLibrary& plugin = pluginFor("Stuck", "large.frag");
        Word handle = 0;
        const double seconds = secondsTaken([&] { handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}); });
        EXPECT_EQ(handle, FF_FAIL);
        EXPECT_LT(seconds, kTestSeconds + 2.0);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u) << describeAlerts();
        EXPECT_NE(alerts[0].mText.find("the check did not take them within its 3 s"), std::string::npos) << alerts[0].mText;
        EXPECT_TRUE(helperChildren().empty());  // ended and waited for
        expectNextGoodInstanceDraws();
    }
}

// ffgl-host check runs the plugin's shader check too: a stranger's shader is safe to
// check, and without a helper the check says so once and compiles as before.
class ShaderCheckToolTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        std::filesystem::create_directory(mDir / "plugins");
        writeFile("invert.frag", kInvertFragment);
        writeFile("long-expression.frag", longExpression(20'000));
    }

    void addCopy(const std::string& pName, const std::string& pFragment)
    {
        writeFile("shaders/" + pName + ".ini", iniWith({{"fragment", pFragment}}));
        std::filesystem::copy_file(PLUGIN_PATH, mDir / "plugins" / (pName + ".so"));
    }

    test_support::CommandRun check(const std::vector<std::string>& pPlugins)
    {
        std::vector<std::string> arguments{"check"};
        arguments.insert(arguments.end(), pPlugins.begin(), pPlugins.end());
        return host_test::runTool(arguments, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                              {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)}});
    }
};

TEST_F(ShaderCheckToolTest, CheckingAShaderThatBreaksTheCompilerRefusesItAndExitsNormally)
{
    struct Case {
        std::string mFragment;
        std::string mReason;
        std::string mFailure;
    };
    writeFile("million-array.frag", millionElementArray());
    const Case cases[] = {
        {"long-expression.frag", "crashed it (SIGSEGV", "answered FF_FAIL to instantiate GL (code 18)"},
        {"million-array.frag", "drawing with them", "answered FF_FAIL to process OpenGL (code 17)"},
    };
    std::filesystem::copy_file(std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper,
                               mDir / "plugins" / kShaderCheckHelper);
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.mFragment);
        addCopy("Crasher", kind.mFragment);
        const test_support::CommandRun run = check({"plugins/Crasher.so"});
        EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
        EXPECT_EQ(occurrences(run.mOut, "Shader refused"), 1) << run.mOut;
        EXPECT_NE(run.mOut.find("alert 1 from Crasher.so: Shader refused"), std::string::npos) << run.mOut;
        EXPECT_NE(run.mOut.find(kind.mReason), std::string::npos) << run.mOut;
        EXPECT_NE(run.mOut.find("FAILED: Pipeline Test " + kind.mFailure), std::string::npos) << run.mOut;
        std::filesystem::remove(mDir / "plugins" / "Crasher.so");
    }
}

TEST_F(ShaderCheckToolTest, AHostRunWithALibraryPreloadedStillChecksInTheHelper)
{
    // Preloaded into the run as a sanitizer's runtime or a capture tool is,
    // and like one that cannot live in the helper: it ends the helper as it
    // starts. Were it passed on, the check would be off and the host would
    // compile the crashing shader itself. Added to whatever the test's run
    // preloads already.
    std::filesystem::copy_file(std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper,
                               mDir / "plugins" / kShaderCheckHelper);
    addCopy("Crasher", "long-expression.frag");
    const std::string log = (mDir / "check.log").string();
    std::string preload = HELPER_ENDING_PRELOAD;
    if (const char* already = std::getenv("LD_PRELOAD")) preload += std::string(" ") + already;
    const test_support::CommandRun run = host_test::runTool(
        {"check", "plugins/Crasher.so"}, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                          {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)},
                                          {"SHADEWEAVERGL_SHADER_CHECK_LOG", log},
                                          {"LD_PRELOAD", preload}});
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_EQ(occurrences(run.mOut, "Shader refused"), 1) << run.mOut;
    EXPECT_NE(run.mOut.find("crashed it (SIGSEGV"), std::string::npos) << run.mOut;
    EXPECT_EQ(run.mErr.find("cannot start the shader check"), std::string::npos) << run.mErr;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "checking 1 shaders, to link\n");
}

// What may lie beside a library copied into a host's folder: nothing, a
// stale or broken copy of the helper, or a program of someone else's.
struct BesideCase {
    std::string mWhat;
    std::function<void(const std::filesystem::path& pAt, const std::filesystem::path& pMarker)> mPlace;
};

std::vector<BesideCase> besideCases()
{
    const std::filesystem::path built = std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper;
    return {
        {"nothing", [](const std::filesystem::path&, const std::filesystem::path&) {}},
        {"the helper, not executable",
         [built](const std::filesystem::path& pAt, const std::filesystem::path&) {
             std::filesystem::copy_file(built, pAt);
             std::filesystem::permissions(pAt, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         }},
        {"another program of that name",
         [](const std::filesystem::path& pAt, const std::filesystem::path& pMarker) {
             std::ofstream(pAt) << "#!/bin/sh\necho ran >" << pMarker.string() << "\nprintf R\nexec cat >/dev/null\n";
             std::filesystem::permissions(pAt, std::filesystem::perms::owner_all);
         }},
    };
}

TEST_F(ShaderCheckToolTest, ASetLargerThanTheCheckTakesIsRefusedNamingTheLimit)
{
    // A crashing shader padded past what the helper may hold under a 64 MiB
    // limit: refused unread, never compiled unchecked.
    writeFile("padded.frag", longExpression(20'000) + "// " + std::string(33 << 20, 'x') + "\n");
    addCopy("Padded", "padded.frag");
    const test_support::CommandRun run = host_test::runTool(
        {"check", "plugins/Padded.so"}, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                         {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", "64"}});
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_EQ(occurrences(run.mOut, "Shader refused"), 1) << run.mOut;
    EXPECT_NE(run.mOut.find("since together they are larger than the 32 MiB the check takes in one set"), std::string::npos)
        << run.mOut;
}

// A library deeper than the path the plugin keeps of it: the end it keeps
// is a relative path, and a helper there, under the current directory, is
// never run.
TEST_F(ShaderCheckToolTest, AHelperIsNeverLookedForByARelativePath)
{
    std::filesystem::path folder = mDir / "plugins";
    while (folder.string().size() <= 600) folder /= std::string(60, 'd');
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PLUGIN_PATH, folder / "Crasher.so");
    writeFile("shaders/Crasher.ini", iniWith({{"fragment", "long-expression.frag"}}));
    const std::string kept = (folder / "Crasher.so").string().substr((folder / "Crasher.so").string().size() - 511);
    const std::filesystem::path planted = mDir / std::filesystem::path(kept).parent_path() / kShaderCheckHelper;
    std::filesystem::create_directories(planted.parent_path());
    const std::filesystem::path marker = mDir / "marker";
    besideCases().back().mPlace(planted, marker);
    const test_support::CommandRun run =
        test_support::runCommand({FFGL_HOST_PATH, "check", (folder / "Crasher.so").string()}, mDir,
                                 {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                  {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)}});
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
    EXPECT_NE(run.mOut.find("crashed it (SIGSEGV"), std::string::npos) << run.mOut;
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the planted helper was run";
}

TEST_F(ShaderCheckToolTest, ALibraryCopiedAloneChecksInTheHelperItCarries)
{
    writeFile("million-array.frag", millionElementArray());
    for (const BesideCase& kind : besideCases()) {
        SCOPED_TRACE(kind.mWhat);
        std::filesystem::remove_all(mDir / "plugins");
        std::filesystem::create_directory(mDir / "plugins");
        const std::filesystem::path marker = mDir / "marker";
        std::filesystem::remove(marker);
        kind.mPlace(mDir / "plugins" / kShaderCheckHelper, marker);
        addCopy("Crasher", "long-expression.frag");
        addCopy("Drawer", "million-array.frag");
        addCopy("Fine", "invert.frag");
        const test_support::CommandRun run = check({"plugins/Crasher.so", "plugins/Drawer.so", "plugins/Fine.so"});
        EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
        EXPECT_NE(run.mOut.find("crashed it (SIGSEGV"), std::string::npos) << run.mOut;
        EXPECT_NE(run.mOut.find("drawing with them"), std::string::npos) << run.mOut;
        EXPECT_EQ(occurrences(run.mOut, "Shader refused"), 2) << run.mOut;
        EXPECT_EQ(occurrences(run.mOut, "OK: instantiated"), 1) << run.mOut;
        EXPECT_EQ(run.mErr.find("shader check cannot run"), std::string::npos) << run.mErr;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "a program beside the library was run";
    }
}

// Where the system lets no copy in memory be made, the helper installed
// beside the library runs when it is the one the library carries; with none
// such, no helper can run in the process, and the host compiles as before,
// saying so once.
TEST_F(ShaderCheckToolTest, WithoutMemoryFilesOnlyTheLibrarysOwnInstalledHelperRuns)
{
    const auto checkWithout = [&](const std::vector<std::string>& pPlugins) {
        std::vector<std::string> arguments{WITHOUT_MEMORY_FILES, FFGL_HOST_PATH, "check"};
        arguments.insert(arguments.end(), pPlugins.begin(), pPlugins.end());
        return test_support::runCommand(arguments, mDir,
                                        {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                         {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)}});
    };
    {
        SCOPED_TRACE("the installed helper");
        std::filesystem::copy_file(std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper,
                                   mDir / "plugins" / kShaderCheckHelper);
        addCopy("Crasher", "long-expression.frag");
        const test_support::CommandRun run = checkWithout({"plugins/Crasher.so"});
        EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;
        EXPECT_NE(run.mOut.find("crashed it (SIGSEGV"), std::string::npos) << run.mOut;
        EXPECT_EQ(run.mErr.find("shader check cannot run"), std::string::npos) << run.mErr;
    }
    const std::string helper = (mDir / "plugins" / kShaderCheckHelper).string();
    const std::map<std::string, std::string> reasons = {
        {"nothing", helper + ": No such file or directory)"},
        {"the helper, not executable", "the system refuses to run " + helper + ": Permission denied)"},
        {"another program of that name", helper + " is not the helper this library carries)"},
    };
    for (const BesideCase& kind : besideCases()) {
        SCOPED_TRACE(kind.mWhat);
        std::filesystem::remove_all(mDir / "plugins");
        std::filesystem::create_directory(mDir / "plugins");
        const std::filesystem::path marker = mDir / "marker";
        kind.mPlace(helper, marker);
        addCopy("One", "invert.frag");
        addCopy("Two", "invert.frag");
        // A chain, so that both copies are loaded at once, as in a host.
        const test_support::CommandRun run = test_support::runCommand(
            {WITHOUT_MEMORY_FILES, FFGL_HOST_PATH, "render", "plugins/One.so", "plugins/Two.so", "--input",
             SOURCE_DIR "/examples/sample.png", "--output", "out.png"},
            mDir, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)}});
        EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
        EXPECT_EQ(occurrences(run.mErr, "the shader check cannot run in this process (cannot make its copy in memory: "
                                       "Function not implemented; " + reasons.at(kind.mWhat)),
                  1)
            << run.mErr;
        EXPECT_EQ(occurrences(run.mErr, "noted once while the library is loaded"), 1) << run.mErr;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "a program beside the library was run";
    }
}

}  // namespace
}  // namespace reliability_test
