// Runs the built ffgl-host as a user would, in a child process, with its
// standard output and standard error captured separately.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"

extern char** environ;

namespace host_test {

struct ToolRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
    long peakResidentKiB = 0;  // the child's largest resident set
};

// pEnvironment adds or replaces variables of the test's own environment;
// a nullopt value removes the variable.
inline ToolRun runTool(const std::vector<std::string>& pArguments,
                       const std::map<std::string, std::optional<std::string>>& pEnvironment = {})
{
    TempDir dir;
    const std::string outFile = dir.file("out.txt");
    const std::string errFile = dir.file("err.txt");

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!pEnvironment.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : pEnvironment)
        if (value) environment.push_back(name + "=" + *value);

    std::vector<std::string> arguments = {FFGL_HOST_PATH};
    arguments.insert(arguments.end(), pArguments.begin(), pArguments.end());
    auto pointers = [](std::vector<std::string>& pTexts) {
        std::vector<char*> result;
        for (std::string& text : pTexts) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ToolRun run;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + arguments[0];
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peakResidentKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& pPath) {
        std::ifstream in(pPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    run.out = slurp(outFile);
    run.err = slurp(errFile);
    return run;
}

}  // namespace host_test
