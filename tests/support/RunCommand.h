// Runs a program as a user would, in a folder of the test's choice, with
// standard output and standard error captured apart.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"

// Starts a child with posix_spawnp, waits for it, and returns its exit status, output and peak
// memory in one value. Both streams go to files in a fresh scratch folder, not pipes, so a child
// that writes a lot cannot block on a full pipe while the parent waits. The files are read once
// the child has ended, and the folder is removed last.
extern char** environ;

namespace test_support {

struct CommandRun {
    int mStatus = -1;  // exit status, or -1 when it did not exit normally
    std::string mOut;
    std::string mErr;
    long mPeakResidentKiB = 0;  // the child's largest resident set
};

// pEnvironment adds or replaces variables of the test's own environment; a
// nullopt value removes one. pFolder empty: the test's current directory.
inline CommandRun runCommand(std::vector<std::string> pArguments, const std::filesystem::path& pFolder = {},
                             const std::map<std::string, std::optional<std::string>>& pEnvironment = {})
{
    const ScratchFolder scratch("shadeweaver-run");
    const std::string outFile = scratch.file("out");
    const std::string errFile = scratch.file("err");

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!pEnvironment.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : pEnvironment)
        if (value) environment.push_back(name + "=" + *value);
    auto pointers = [](std::vector<std::string>& pTexts) {
        std::vector<char*> result;
        for (std::string& text : pTexts) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(pArguments);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!pFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, pFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    CommandRun run;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        run.mPeakResidentKiB = usage.ru_maxrss;
        run.mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto slurp = [](const std::string& pPath) {
            std::ifstream in(pPath);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        };
        run.mOut = slurp(outFile);
        run.mErr = slurp(errFile);
    } else {
        run.mErr = "cannot start " + pArguments.front();
    }
    return run;
}

inline std::string describe(const CommandRun& pRun)
{
    return "exit " + std::to_string(pRun.mStatus) + "\nstdout:\n" + pRun.mOut + "\nstderr:\n" + pRun.mErr;
}

}  // namespace test_support
