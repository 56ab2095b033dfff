// A program left running while the test works beside it: its output goes
// to files the test reads as it goes, and it is stopped at the end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace authoring_test {

inline std::string slurp(const std::filesystem::path& pPath)
{
    std::ifstream in(pPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside and renamed over, as most editors save.
inline void saveFile(const std::filesystem::path& pPath, const std::string& pText)
{
    const std::filesystem::path temporary = pPath.string() + ".saving";
    std::ofstream(temporary) << pText;
    std::filesystem::rename(temporary, pPath);
}

class Spawned {
public:
    // Runs pArguments in pFolder; standard output and error go to pLogs.
    Spawned(std::vector<std::string> pArguments, const std::filesystem::path& pFolder,
            const std::filesystem::path& pLogs)
        : mOut(pLogs / "spawned.out"), mErr(pLogs / "spawned.err")
    {
        std::vector<char*> argv;
        for (std::string& word : pArguments) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, pFolder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&mChild, argv[0], &actions, nullptr, argv.data(), environ) != 0) mChild = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Spawned() { stop(); }

    // SIGTERM, then the exit status (-1 when it was killed by the signal).
    int stop()
    {
        if (mChild <= 0) return mStatus;
        kill(mChild, SIGTERM);
        return wait();
    }

    // Waits for the program to end by itself.
    int wait()
    {
        if (mChild <= 0) return mStatus;
        int status = 0;
        waitpid(mChild, &status, 0);
        mChild = -1;
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return mStatus;
    }

    std::string out() const { return slurp(mOut); }
    std::string err() const { return slurp(mErr); }

    // Until pText occurs pCount times in standard output.
    bool waitForOutput(const std::string& pText, int pCount = 1,
                       std::chrono::milliseconds pTimeout = std::chrono::seconds(20)) const
    {
        for (const auto end = std::chrono::steady_clock::now() + pTimeout; std::chrono::steady_clock::now() < end;) {
            const std::string text = out();
            int found = 0;
            for (std::size_t at = text.find(pText); at != std::string::npos; at = text.find(pText, at + 1)) ++found;
            if (found >= pCount) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    std::filesystem::path mOut;
    std::filesystem::path mErr;
    pid_t mChild = -1;
    int mStatus = -1;
};

}  // namespace authoring_test
