// A program of our own run beside the host for work that may crash or
// exhaust memory: started without fork (the host's threads make forking it
// unsafe), under a memory limit, fed through pipes, and inheriting no
// descriptor of the host's but those pipes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Plain data, so that every copy of the library in a process can share one.
struct HelperProcess {
#ifdef _WIN32
    void* process = nullptr;
    void* job = nullptr;  // holds the memory limit; closing it ends the helper
    void* toHelper = nullptr;
    void* fromHelper = nullptr;
#else
    int pid = -1;
    int toHelper = -1;
    int fromHelper = -1;
#endif
};

// Starts pProgram, an absolute path, with pArguments; its standard input and
// output are the pipes, standard error goes nowhere; its environment is the
// host's, less the loader's preloads on Linux. On failure pError says
// why (the system's words) and pHelper is left as it was.
bool startHelper(const std::string& pProgram, const std::vector<std::string>& pArguments, std::uint64_t pMemoryLimit,
                 HelperProcess& pHelper, std::string& pError) noexcept;

// Writes all of pData; false when the helper is gone. Never raises SIGPIPE
// in the host.
bool sendToHelper(HelperProcess& pHelper, const void* pData, std::size_t pSize) noexcept;

enum class HelperRead { Read, Ended, TimedOut };

// Reads exactly pSize bytes, waiting no later than pDeadline.
HelperRead receiveFromHelper(HelperProcess& pHelper, void* pData, std::size_t pSize,
                             std::chrono::steady_clock::time_point pDeadline) noexcept;

// How a helper ended.
struct HelperEnd {
    // OutOfMemory where the system tells (a Windows exception); on Linux the
    // helper's own exit status says it.
    enum class Kind { Exited, Crashed, OutOfMemory, Unknown } kind = Kind::Unknown;
    int code = 0;             // the exit status, or the signal or exception number
    std::string description;  // for a crash: the system's name for it
};

// Ends the helper (killing it first when pKill), waits for it and closes its
// pipes; pHelper is empty afterwards.
HelperEnd stopHelper(HelperProcess& pHelper, bool pKill) noexcept;

}  // namespace platform
