// Copies of the library in one process (one per effect: X.so and Y.so are the
// same file) share one shader-check helper and one set of "noted once per
// process" flags. They find each other through the loader, never through the
// environment: 16 copies building at once on 16 threads start one helper
// (ThreadSanitizer, which scripts/test-sanitizers.sh runs this suite under,
// reports nothing), the environment is left as it was and what it holds is
// never taken for an address, the helper ends with the last copy unloaded,
// leaving no descriptor, and a host that exits with copies loaded exits.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "../host/RunTool.h"
#include "../support/Text.h"
#include "ReliabilityFixture.h"
#include "ffglhost/linux/EglContext.h"

extern char** environ;

namespace reliability_test {
namespace {

constexpr int kCopies = 16;

// The live (not yet reaped or zombie) children of this process, from /proc:
// the helper is the only program the plugin starts.
std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // "pid (command) state parent ...": the command may hold anything.
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream rest(text.substr(end + 1));
        char state = 0;
        long parent = 0;
        if (rest >> state >> parent && parent == getpid() && state != 'Z') children.push_back(std::stoi(name));
    }
    return children;
}

// What each open descriptor of this process refers to, but the one that
// reads the folder.
std::multiset<std::string> openDescriptors()
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         entry != std::filesystem::directory_iterator(); entry.increment(error))
        entries.push_back(entry->path());
    std::multiset<std::string> targets;
    for (const std::filesystem::path& entry : entries) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
        if (!error) targets.insert(target.string());
    }
    return targets;
}

std::set<std::string> environmentNow()
{
    std::set<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace(*entry);
    return entries;
}

// The entries of pFrom that pOther lacks.
std::vector<std::string> entriesMissing(const std::set<std::string>& pFrom, const std::set<std::string>& pOther)
{
    std::vector<std::string> missing;
    std::set_difference(pFrom.begin(), pFrom.end(), pOther.begin(), pOther.end(), std::back_inserter(missing));
    return missing;
}

// Waits for pProcess to end, up to pSeconds: true when it ended.
bool waitForEnd(int pPidfd, int pSeconds)
{
    pollfd wait{pPidfd, POLLIN, 0};
    int ready = 0;
    do ready = poll(&wait, 1, pSeconds * 1000);
    while (ready < 0 && errno == EINTR);
    return ready == 1;
}

class ProcessSharedTest : public InvertingSetTest {
protected:
    // A copy of its own name, loaded, its instance built and released: the
    // build asks the helper.
    ffglhost::PluginLibrary& builtCopy(const std::string& pName)
    {
        ffglhost::PluginLibrary& plugin = loadPlugin(pName, mIni);
        EXPECT_TRUE(plugin.initialise());
        expectInvertingInstanceDraws(plugin);
        return plugin;
    }
};

TEST_F(ProcessSharedTest, SixteenCopiesBuildingAtOnceStartOneHelper)
{
    placeShaderCheckHelper(mDir);
    std::vector<std::unique_ptr<ffglhost::PluginLibrary>> copies;
    for (int i = 0; i < kCopies; ++i) {
        const std::string name = "Copy" + std::to_string(i);
        writeFile("shaders/" + name + ".ini", mIni);
        const std::filesystem::path copy = mDir / (name + ".so");
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        // No alert capture: it redirects the process's standard error, which
        // threads cannot share. There is no alert to capture.
        copies.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string()));
    }
    ASSERT_EQ(childProcesses(), std::vector<pid_t>{});

    std::barrier together(kCopies);
    std::vector<int> built(kCopies, 0);
    const auto host = [&](int pCopy) {
        ffglhost::EglContext context;  // current on this thread only
        ffglhost::PluginLibrary& plugin = *copies[pCopy];
        together.arrive_and_wait();
        // The first build of each copy is the first to ask for the helper.
        if (!plugin.initialise()) return;
        const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
        if (handle == FF_FAIL) return;
        built[pCopy] = plugin.deinstantiateGL(handle) ? 1 : 0;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kCopies; ++i) threads.emplace_back(host, i);
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(built, std::vector<int>(kCopies, 1));
    EXPECT_EQ(childProcesses().size(), 1u);
    copies.clear();
}

TEST_F(ProcessSharedTest, CopiesLoadedAndUnloadedOnThreadsAtOnceBuildAndLeaveNoHelperBehind)
{
    // Each thread loads its copy, builds, and unloads it again, over and
    // over: a copy that unloads the last while another takes the state
    // hands it over, or ends it before the other makes a new one.
    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    placeShaderCheckHelper(mDir);
    for (int i = 0; i < kThreads; ++i) {
        writeFile("shaders/Cycle" + std::to_string(i) + ".ini", mIni);
        std::filesystem::copy_file(PLUGIN_PATH, mDir / ("Cycle" + std::to_string(i) + ".so"));
    }
    std::barrier together(kThreads);
    // dlopen and dlclose themselves take turns, the builds do not: TSan does
    // not see the loader's own lock, and would take the loader's memory,
    // handed from one dlclose to the next, for a race.
    std::mutex loading;
    std::vector<int> built(kThreads, 0);
    const auto host = [&](int pThread) {
        ffglhost::EglContext context;
        const std::string path = (mDir / ("Cycle" + std::to_string(pThread) + ".so")).string();
        for (int round = 0; round < kRounds; ++round) {
            together.arrive_and_wait();
            std::optional<ffglhost::PluginLibrary> plugin;
            {
                const std::lock_guard<std::mutex> turn(loading);
                plugin.emplace(path);
            }
            const Word handle =
                plugin->initialise() ? plugin->instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4}) : FF_FAIL;
            if (handle != FF_FAIL && plugin->deinstantiateGL(handle)) ++built[pThread];
            const std::lock_guard<std::mutex> turn(loading);
            plugin.reset();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(host, i);
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(built, std::vector<int>(kThreads, kRounds));
    EXPECT_EQ(childProcesses(), std::vector<pid_t>{});
}

TEST_F(ProcessSharedTest, CopiesLeaveTheEnvironmentAsTheyFoundIt)
{
    const std::set<std::string> before = environmentNow();
    builtCopy("First");
    builtCopy("Second");
    const std::set<std::string> loaded = environmentNow();
    mPlugins.clear();
    const std::set<std::string> after = environmentNow();
    for (const std::set<std::string>* now : {&loaded, &after}) {
        EXPECT_EQ(entriesMissing(*now, before), std::vector<std::string>{}) << "added";
        EXPECT_EQ(entriesMissing(before, *now), std::vector<std::string>{}) << "removed or changed";
    }
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ProcessSharedTest, AnAddressPlantedInTheEnvironmentIsNeverRead)
{
    // This process's id and an address no object lies at, under the name
    // copies once kept their shared state's address in.
    char planted[64];
    std::snprintf(planted, sizeof planted, "%ld:%" PRIxPTR, static_cast<long>(getpid()), std::uintptr_t{0x1000});
    const host_test::ScopedEnv plant("SHADEWEAVERGL_SHADER_GUARD_1", planted);
    builtCopy("First");
    builtCopy("Second");
    EXPECT_EQ(childProcesses().size(), 1u);
    mPlugins.clear();
    EXPECT_STREQ(std::getenv("SHADEWEAVERGL_SHADER_GUARD_1"), planted);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ProcessSharedTest, UnloadingTheLastCopyEndsTheHelperAndLeavesNoDescriptor)
{
    placeShaderCheckHelper(mDir);
    // No alert capture, whose file would stay open: there is no alert.
    const auto load = [&](const std::string& pName) {
        writeFile("shaders/" + pName + ".ini", mIni);
        std::filesystem::copy_file(PLUGIN_PATH, mDir / (pName + ".so"));
        auto plugin = std::make_unique<ffglhost::PluginLibrary>((mDir / (pName + ".so")).string());
        EXPECT_TRUE(plugin->initialise());
        expectInvertingInstanceDraws(*plugin);
        return plugin;
    };
    const std::multiset<std::string> descriptors = openDescriptors();
    std::vector<std::unique_ptr<ffglhost::PluginLibrary>> copies;
    copies.push_back(load("First"));
    copies.push_back(load("Second"));
    const std::vector<pid_t> helpers = childProcesses();
    ASSERT_EQ(helpers.size(), 1u);
    const int helper = static_cast<int>(syscall(SYS_pidfd_open, helpers[0], 0));
    ASSERT_GE(helper, 0) << std::strerror(errno);

    // One copy gone, the other still has the helper, and its next new set
    // is checked there.
    copies.erase(copies.begin());
    EXPECT_FALSE(waitForEnd(helper, 0));
    writeFile("invert.frag", std::string(kInvertFragment) + "// a set of its own\n");
    expectInvertingInstanceDraws(*copies.front());
    EXPECT_EQ(childProcesses(), helpers);

    copies.clear();
    EXPECT_TRUE(waitForEnd(helper, 20));
    close(helper);
    EXPECT_EQ(childProcesses(), std::vector<pid_t>{});
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(ProcessSharedTest, AnErrorTheHostLeftIsNotedOnceForAChainOfTwoCopies)
{
    for (const char* name : {"First", "Second"}) {
        writeFile(std::string("shaders/") + name + ".ini", mIni);
        std::filesystem::copy_file(PLUGIN_PATH, mDir / (std::string(name) + ".so"));
    }
    placeShaderCheckHelper(mDir);
    const test_support::CommandRun run =
        host_test::runTool({"render", (mDir / "First.so").string(), (mDir / "Second.so").string(), "--leave-gl-error",
                            "--input", SOURCE_DIR "/examples/sample.png", "--output", (mDir / "out.png").string(),
                            "--frames", "3"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(test_support::occurrences(run.mErr, "was already queued"), 1) << run.mErr;
}

TEST_F(ProcessSharedTest, AHostThatExitsWithCopiesLoadedExits)
{
    std::vector<std::string> command{EXIT_WITH_COPIES_PATH};
    for (const char* name : {"First", "Second"}) {
        writeFile(std::string("shaders/") + name + ".ini", mIni);
        std::filesystem::copy_file(PLUGIN_PATH, mDir / (std::string(name) + ".so"));
        command.push_back((mDir / (std::string(name) + ".so")).string());
    }
    placeShaderCheckHelper(mDir);
    const test_support::CommandRun run = test_support::runCommand(command, mDir);
    EXPECT_EQ(run.mStatus, 0) << test_support::describe(run);
    EXPECT_EQ(run.mOut, "built 2\n") << test_support::describe(run);
    EXPECT_EQ(run.mErr.find("Sanitizer"), std::string::npos) << test_support::describe(run);
}

}  // namespace
}  // namespace reliability_test
