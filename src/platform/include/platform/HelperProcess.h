// A program of our own run beside the host for work that may crash or
// exhaust memory: started without fork (the host's threads make forking it
// unsafe), under a memory limit, fed through pipes, and inheriting no
// descriptor of the host's but those pipes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Plain data, so that every copy of the library in a process can share one.
struct HelperProcess {
#ifdef _WIN32
    void* mProcess = nullptr;
    void* mJob = nullptr;  // holds the memory limit; closing it ends the helper
    void* mToHelper = nullptr;
    void* mFromHelper = nullptr;
#else
    int mPid = -1;
    // The process itself, whatever becomes of its number: a host that reaps
    // children of its own (or ignores SIGCHLD) frees the number for another
    // process, which must never be signalled or waited for in its stead.
    int mPidfd = -1;
    int mToHelper = -1;
    int mFromHelper = -1;
#endif
};

// The executable a helper is started from, made from the image the library
// carries, so that a library copied alone into a host's folder still has its
// helper, and no file someone else may replace is ever run. On Linux it is a
// sealed copy in memory; on Windows a copy in the user's own cache folder,
// compared with the image before every start. A helper installed beside the
// library is taken instead where it is byte for byte the image (where no
// copy can be made). Kept until released.
struct HelperProgram {
    std::string_view mImage;  // the library's, for its lifetime
    std::string mInstalled;   // the absolute path of the helper installed beside the library, or empty
#ifdef _WIN32
    std::string mPath;  // the copy that was compared with the image last
#else
    int mFile = -1;                   // read-only, run through /proc
    bool mFileIsInstalled = false;    // file is the installed helper, run by path without /proc
    bool mMemoryCopyRefused = false;  // the system would not run a copy in memory
#endif
};

// Why a helper did not start, and whether trying again later may help: a
// lasting failure means no helper can run in this process at all.
struct StartFailure {
    std::string mWhy;
    bool mLasting = false;
};

// Closes what pProgram holds; it is made again at the next start.
void releaseHelperProgram(HelperProgram& pProgram) noexcept;

// Starts pProgram with pArguments, pName being its name to itself; its
// standard input and output are the pipes, standard error goes nowhere; its
// environment is the host's, less the loader's preloads on Linux. On
// failure pFailure says why (the system's words) and pHelper is left as it
// was.
bool startHelper(HelperProgram& pProgram, const char* pName, const std::vector<std::string>& pArguments,
                 std::uint64_t pMemoryLimit, HelperProcess& pHelper, StartFailure& pFailure) noexcept;

// The same for an executable file, pPath absolute (measurements and tests).
bool startHelper(const std::string& pPath, const std::vector<std::string>& pArguments, std::uint64_t pMemoryLimit,
                 HelperProcess& pHelper, std::string& pError) noexcept;

enum class HelperRead { Read, Ended, TimedOut };

// Writes all of pData, waiting no later than pDeadline (Read: all written);
// Ended when the helper is gone. Never raises SIGPIPE in the host.
HelperRead sendToHelper(HelperProcess& pHelper, const void* pData, std::size_t pSize,
                        std::chrono::steady_clock::time_point pDeadline) noexcept;

// Reads exactly pSize bytes, waiting no later than pDeadline.
HelperRead receiveFromHelper(HelperProcess& pHelper, void* pData, std::size_t pSize,
                             std::chrono::steady_clock::time_point pDeadline) noexcept;

// How a helper ended.
struct HelperEnd {
    // OutOfMemory where the system tells (a Windows exception); on Linux the
    // helper's own exit status says it.
    enum class Kind { Exited, Crashed, OutOfMemory, Unknown } mKind = Kind::Unknown;
    int mCode = 0;             // the exit status, or the signal or exception number
    std::string mDescription;  // for a crash: the system's name for it
};

// Ends the helper (killing it first when pKill), waits for it and closes its
// pipes; pHelper is empty afterwards.
HelperEnd stopHelper(HelperProcess& pHelper, bool pKill) noexcept;

}  // namespace platform
