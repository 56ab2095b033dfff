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
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../host/RunTool.h"
#include "ReliabilityFixture.h"
#include "shader_check/Protocol.h"

namespace reliability_test {
namespace {

constexpr int kTestMemoryMiB = 512;
constexpr int kTestSeconds = 3;

std::string longExpression(int pTerms)
{
    std::string sum = "1.0";
    for (int i = 1; i < pTerms; ++i) sum += "+1.0";
    return "#version 120\nvoid main() { gl_FragColor = vec4(" + sum + "); }\n";
}

std::string doublingDefines(int pDepth)
{
    std::string source = "#version 120\n#define D0 1.0\n";
    for (int i = 1; i <= pDepth; ++i)
        source += "#define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + "+D" + std::to_string(i - 1) + ")\n";
    return source + "void main() { gl_FragColor = vec4(D" + std::to_string(pDepth) + "); }\n";
}

std::string millionElementArray()
{
    return "#version 120\nvoid main() {\n  float a[1000000];\n"
           "  for (int i = 0; i < 1000000; i++) a[i] = float(i);\n"
           "  gl_FragColor = vec4(a[int(gl_FragCoord.x)]);\n}\n";
}

// Lines the helper wrote to its log: one per source set it compiled.
int linesIn(const std::string& pPath)
{
    std::ifstream in(pPath);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// The helper's log of this process, removed when the process ends: the
// helper appends to it for as long as it runs.
std::string logPath() { return "/tmp/shadeweaver-shader-check-" + std::to_string(getpid()) + ".log"; }
struct LogRemoval {
    ~LogRemoval() { std::remove(logPath().c_str()); }
} sLogRemoval;

class ShaderGuardTest : public PipelineTest {
protected:
    // The helper starts once per process, with the settings of its start:
    // every test of the process sets the same.

    void SetUp() override
    {
        setenv("SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB).c_str(), 1);
        setenv("SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds).c_str(), 1);
        setenv("SHADEWEAVERGL_SHADER_CHECK_LOG", logPath().c_str(), 1);
        PipelineTest::SetUp();
        writeFile("pass.vert", kPassVertex);
        writeFile("invert.frag", kInvertFragment);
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

TEST_F(ShaderGuardTest, ShadersThatBreakTheCompilerAreRefusedWithOneAlertAndTheHostLivesOn)
{
    // The million-element array compiles and links in a moment; llvmpipe's
    // machine code for it, made at the first draw, is what breaks. Its build
    // succeeds, and its first frame is refused instead of drawn.
    enum class BreaksAt { Build, FirstFrame };
    struct Case {
        std::string file;
        std::string source;
        BreaksAt breaksAt;
        std::vector<std::string> reasons;  // one of them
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
        SCOPED_TRACE(kind.file);
        writeFile(kind.file, kind.source);
        ffglhost::PluginLibrary& plugin = pluginFor("Bad" + std::to_string(mPlugins.size()), kind.file);
        Word handle = 0;
        double seconds = secondsTaken([&] { handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}); });
        ffglhost::InputTexture texture(input);
        ffglhost::FrameRenderer renderer(*mContext, 4, 4);
        renderer.setClearColour(Rgba{255, 0, 255, 255});
        if (kind.breaksAt == BreaksAt::Build) {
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
        EXPECT_EQ(alerts[0].caption, "Shader refused");
        // The whole set, in the order compiled, and the limit it hit.
        EXPECT_NE(alerts[0].text.find("\n  pass.vert\n  " + kind.file + "\n"), std::string::npos) << alerts[0].text;
        bool named = false;
        for (const std::string& reason : kind.reasons) named |= alerts[0].text.find(reason) != std::string::npos;
        EXPECT_TRUE(named) << alerts[0].text;
        if (kind.breaksAt == BreaksAt::FirstFrame) {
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

TEST_F(ShaderGuardTest, ASetThatPassedIsCheckedOnceHoweverManyInstancesAndCopiesAreBuilt)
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

    // The contents decide, not the paths: an edited file is a new set.
    writeFile("once.frag", std::string(kInvertFragment) + "// checked once, edited\n");
    EXPECT_NE(instantiate(first), FF_FAIL) << describeAlerts();
    EXPECT_NE(instantiate(second), FF_FAIL) << describeAlerts();
    EXPECT_EQ(linesIn(logPath()) - before, 3);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderGuardTest, ACompileErrorFoundInTheHelperIsShownWithTheHostsOwnLog)
{
    writeFile("broken.frag", kBrokenFragment);
    ffglhost::PluginLibrary& plugin = pluginFor("Broken", "broken.frag");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}), FF_FAIL);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].caption, "broken.frag");
        EXPECT_NE(alerts[0].text.find("undeclared"), std::string::npos) << alerts[0].text;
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
        header.shaderCount = 1;
        header.stage = pStage;
        shader_check::ShaderHeader part;
        part.type = GL_FRAGMENT_SHADER;
        part.length = pFragment.size();
        return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
               std::string(reinterpret_cast<const char*>(&part), sizeof part) + pFragment;
    }
};

TEST_F(ShaderCheckHelperTest, TheHelperEndsAsOutOfMemoryOnceItPassesTheLimitItWasGiven)
{
    struct Case {
        std::string what;
        std::string fragment;
        int status;
        std::string answers;  // kReady, then one verdict per step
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
        SCOPED_TRACE(kind.what);
        writeFile("request", requestFor(kind.fragment, shader_check::kDraw));
        const test_support::CommandRun run = test_support::runCommand(
            {"/bin/sh", "-c", "ulimit -v " + safetyKiB + " && exec \"$0\" \"$@\" <request", helper, "--memory-mib",
             std::to_string(kTestMemoryMiB), std::to_string(kTestSeconds)},
            mDir);
        EXPECT_EQ(run.status, kind.status) << test_support::describe(run);
        EXPECT_EQ(run.out, kind.answers) << test_support::describe(run);
        // The limit counts address space, more than is ever resident.
        EXPECT_LT(run.peakResidentKiB, kTestMemoryMiB * 1024L);
    }
}

// ffgl-host check runs the plugin's guard too: a stranger's shader is safe to
// check, and without a helper the check says so once and compiles as before.
class ShaderGuardToolTest : public PipelineTest {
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

    host_test::ToolRun check(const std::vector<std::string>& pPlugins)
    {
        std::vector<std::string> arguments{"check"};
        arguments.insert(arguments.end(), pPlugins.begin(), pPlugins.end());
        return host_test::runTool(arguments, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                              {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)}});
    }

    static int occurrences(const std::string& pText, const std::string& pPiece)
    {
        int count = 0;
        for (std::size_t at = pText.find(pPiece); at != std::string::npos; at = pText.find(pPiece, at + 1)) ++count;
        return count;
    }
};

TEST_F(ShaderGuardToolTest, CheckingAShaderThatBreaksTheCompilerRefusesItAndExitsNormally)
{
    struct Case {
        std::string fragment;
        std::string reason;
        std::string failure;
    };
    writeFile("million-array.frag", millionElementArray());
    const Case cases[] = {
        {"long-expression.frag", "crashed it (SIGSEGV", "answered FF_FAIL to instantiate GL (code 18)"},
        {"million-array.frag", "drawing with them", "answered FF_FAIL to process OpenGL (code 17)"},
    };
    std::filesystem::copy_file(std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper,
                               mDir / "plugins" / kShaderCheckHelper);
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.fragment);
        addCopy("Crasher", kind.fragment);
        const host_test::ToolRun run = check({"plugins/Crasher.so"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(occurrences(run.out, "Shader refused"), 1) << run.out;
        EXPECT_NE(run.out.find("alert 1 from Crasher.so: Shader refused"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(kind.reason), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("FAILED: Pipeline Test " + kind.failure), std::string::npos) << run.out;
        std::filesystem::remove(mDir / "plugins" / "Crasher.so");
    }
}

TEST_F(ShaderGuardToolTest, AHostRunWithALibraryPreloadedStillChecksInTheHelper)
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
    const host_test::ToolRun run = host_test::runTool(
        {"check", "plugins/Crasher.so"}, {{"SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds)},
                                          {"SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB)},
                                          {"SHADEWEAVERGL_SHADER_CHECK_LOG", log},
                                          {"LD_PRELOAD", preload}});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(occurrences(run.out, "Shader refused"), 1) << run.out;
    EXPECT_NE(run.out.find("crashed it (SIGSEGV"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("cannot start the shader check"), std::string::npos) << run.err;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "checking 1 shaders, to link\n");
}

TEST_F(ShaderGuardToolTest, WithoutAStartableHelperTheHostCompilesAsBeforeAndSaysSoOnce)
{
    struct Case {
        std::string what;
        std::function<void(const std::filesystem::path&)> place;
        std::string reason;
    };
    const std::filesystem::path built = std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper;
    const Case cases[] = {
        {"missing", [](const std::filesystem::path&) {}, "(No such file or directory)"},
        {"not executable",
         [&](const std::filesystem::path& pAt) {
             std::filesystem::copy_file(built, pAt);
             std::filesystem::permissions(pAt, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
         },
         "(Permission denied)"},
        {"not a program",
         [](const std::filesystem::path& pAt) {
             std::ofstream(pAt) << "just text\n";
             std::filesystem::permissions(pAt, std::filesystem::perms::owner_all);
         },
         "(Exec format error)"},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.what);
        const std::filesystem::path helper = mDir / "plugins" / kShaderCheckHelper;
        std::filesystem::remove_all(mDir / "plugins");
        std::filesystem::create_directory(mDir / "plugins");
        addCopy("One", "invert.frag");
        addCopy("Two", "invert.frag");
        kind.place(helper);
        const host_test::ToolRun run = check({"plugins/One.so", "plugins/Two.so"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(occurrences(run.out, "OK: instantiated"), 2) << run.out;
        EXPECT_EQ(occurrences(run.err, "cannot start the shader check " + helper.string() + " " + kind.reason), 1)
            << run.err;
        EXPECT_EQ(occurrences(run.err, "noted once per process"), 1) << run.err;
    }
}

}  // namespace
}  // namespace reliability_test
