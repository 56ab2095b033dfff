#include "platform/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HelperProgram.h"

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

extern char** environ;

namespace platform {
namespace {

void closeBoth(int pPipe[2])
{
    close(pPipe[0]);
    close(pPipe[1]);
}

// posix_spawn's attributes and actions, released however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t mActions;
    posix_spawnattr_t mAttributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&mActions);
        posix_spawnattr_init(&mAttributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&mActions);
        posix_spawnattr_destroy(&mAttributes);
    }
};

// The host's environment but for the loader's variables that bring a
// library into every program: a sanitizer's runtime or a capture tool
// preloaded into the host's run cannot start under the helper's memory limit
// or gets in the compiler's way, and with the helper gone the check is off.
// LD_LIBRARY_PATH stays, since Mesa may be found through it. The host's own
// environment is left as it is.
std::vector<char*> helperEnvironment()
{
    std::vector<char*> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "LD_PRELOAD=", 11) != 0 && std::strncmp(*entry, "LD_AUDIT=", 9) != 0)
            variables.push_back(*entry);
    variables.push_back(nullptr);
    return variables;
}


// A descriptor for the process pPid, or -1 where the kernel has none.
int openProcess(pid_t pPid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pPid, 0));
#else
    return -1;
#endif
}

// Starts pExecutable as pName. On failure, pError is the system's error
// number when the start itself failed (0 otherwise) and pWhy its words.
bool spawnHelper(const char* pExecutable, const char* pName, const std::vector<std::string>& pArguments,
                 std::uint64_t pMemoryLimit, HelperProcess& pHelper, int& pError, std::string& pWhy)
{
    pError = 0;
    // Close-on-exec, so that no other program the host starts meanwhile
    // holds them; the dup2 below gives the helper its own copies.
    int toHelper[2], fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0) {
        pWhy = std::strerror(errno);
        return false;
    }
    if (pipe2(fromHelper, O_CLOEXEC) != 0) {
        pWhy = std::strerror(errno);
        closeBoth(toHelper);
        return false;
    }
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.mActions, toHelper[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.mActions, fromHelper[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.mActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever the host opened without close-on-exec stays the host's.
    posix_spawn_file_actions_addclosefrom_np(&setup.mActions, STDERR_FILENO + 1);
    // The host may block or ignore signals; the helper starts with none
    // of that, so that its crash and time limit work as written.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.mAttributes, &none);
    posix_spawnattr_setsigdefault(&setup.mAttributes, &all);
    posix_spawnattr_setflags(&setup.mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pName));
    for (const std::string& argument : pArguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> environment = helperEnvironment();

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, pExecutable, &setup.mActions, &setup.mAttributes, argv.data(), environment.data());
    close(toHelper[0]);
    close(fromHelper[1]);
    if (spawned != 0) {
        pError = spawned;
        pWhy = std::strerror(spawned);
        close(toHelper[1]);
        close(fromHelper[0]);
        return false;
    }
    // Taken at once, while the process cannot have been waited for by
    // anyone but this code.
    HelperProcess started{pid, openProcess(pid), toHelper[1], fromHelper[0]};
    // Writes to the helper wait for room with a deadline instead of blocking.
    fcntl(started.mToHelper, F_SETFL, fcntl(started.mToHelper, F_GETFL) | O_NONBLOCK);
    // Set from here rather than by the helper, so that the limit holds
    // before it reads a single source.
    const rlimit limit{pMemoryLimit, pMemoryLimit};
    if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) {
        pWhy = std::string("cannot limit its memory: ") + std::strerror(errno);
        stopHelper(started, true);
        return false;
    }
    pHelper = started;
    return true;
}

}  // namespace

bool startHelper(HelperProgram& pProgram, const char* pName, const std::vector<std::string>& pArguments,
                 std::uint64_t pMemoryLimit, HelperProcess& pHelper, StartFailure& pFailure) noexcept
{
    try {
        for (;;) {
            if (!prepareHelperProgram(pProgram, pFailure)) return false;
            const bool throughProc = access("/proc/self/fd", X_OK) == 0;
            if (!throughProc && !pProgram.mFileIsInstalled) {
                // A memory file is run through /proc only.
                releaseHelperProgram(pProgram);
                pProgram.mMemoryCopyRefused = true;
                continue;
            }
            char executable[64];
            std::snprintf(executable, sizeof executable, "/proc/%ld/fd/%d", static_cast<long>(getpid()), pProgram.mFile);
            int error = 0;
            const std::string memoryCopyProblem = pProgram.mFileIsInstalled ? pFailure.mWhy : std::string();
            pFailure.mLasting = false;
            if (spawnHelper(throughProc ? executable : pProgram.mInstalled.c_str(), pName, pArguments, pMemoryLimit,
                            pHelper, error, pFailure.mWhy))
                return true;
            const bool refused = error == EACCES || error == EPERM || error == ENOEXEC;
            if (!refused) return false;
            // Running it is forbidden (memory files under a policy, the
            // installed file's folder mounted noexec): the next way, if any.
            releaseHelperProgram(pProgram);
            if (pProgram.mFileIsInstalled) {
                pFailure.mWhy = memoryCopyProblem + "; the system refuses to run " + pProgram.mInstalled + ": " + pFailure.mWhy;
                pFailure.mLasting = true;
                return false;
            }
            pProgram.mMemoryCopyRefused = true;
        }
    } catch (...) {
        pFailure = {"not enough memory", false};
        return false;
    }
}

bool startHelper(const std::string& pPath, const std::vector<std::string>& pArguments, std::uint64_t pMemoryLimit,
                 HelperProcess& pHelper, std::string& pError) noexcept
{
    try {
        int error = 0;
        const std::string name = pPath.substr(pPath.find_last_of('/') + 1);
        return spawnHelper(pPath.c_str(), name.c_str(), pArguments, pMemoryLimit, pHelper, error, pError);
    } catch (...) {
        pError = "not enough memory";
        return false;
    }
}

HelperRead sendToHelper(HelperProcess& pHelper, const void* pData, std::size_t pSize,
                        std::chrono::steady_clock::time_point pDeadline) noexcept
{
    // A write to a pipe nobody reads raises SIGPIPE, which ends a host that
    // keeps the default: blocked for this thread around the write, and
    // taken back if the write raised it.
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    HelperRead outcome = HelperRead::Read;
    const auto* bytes = static_cast<const char*>(pData);
    while (pSize > 0) {
        const ssize_t put = write(pHelper.mToHelper, bytes, pSize);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            // The pipe is full: the helper reads the request whole before it
            // compiles, so room comes unless it is stuck.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(pDeadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                outcome = HelperRead::TimedOut;
                break;
            }
            pollfd wait{pHelper.mToHelper, POLLOUT, 0};
            if (poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60'000))) < 0 && errno != EINTR) {
                outcome = HelperRead::Ended;
                break;
            }
            continue;
        }
        if (put <= 0) {
            if (errno == EPIPE && !alreadyPending) {
                const timespec now{};
                sigtimedwait(&pipeSignal, nullptr, &now);
            }
            outcome = HelperRead::Ended;
            break;
        }
        bytes += put;
        pSize -= static_cast<std::size_t>(put);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return outcome;
}

HelperRead receiveFromHelper(HelperProcess& pHelper, void* pData, std::size_t pSize,
                             std::chrono::steady_clock::time_point pDeadline) noexcept
{
    auto* bytes = static_cast<char*>(pData);
    while (pSize > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pDeadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return HelperRead::TimedOut;
        pollfd wait{pHelper.mFromHelper, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return HelperRead::Ended;
        if (ready == 0) continue;
        const ssize_t got = read(pHelper.mFromHelper, bytes, pSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return HelperRead::Ended;
        bytes += got;
        pSize -= static_cast<std::size_t>(got);
    }
    return HelperRead::Read;
}

namespace {

// Waits for the helper's end through its descriptor, when there is one.
bool waitThroughDescriptor(HelperProcess& pHelper, HelperEnd& pEnd)
{
    if (pHelper.mPidfd < 0) return false;
    siginfo_t info{};
    int waited;
    do waited = waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pHelper.mPidfd), &info, WEXITED);
    while (waited < 0 && errno == EINTR);
    if (waited == 0) {
        if (info.si_code == CLD_EXITED) {
            pEnd.mKind = HelperEnd::Kind::Exited;
            pEnd.mCode = info.si_status;
        } else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
            pEnd.mKind = HelperEnd::Kind::Crashed;
            pEnd.mCode = info.si_status;
        }
    } else {
        // Reaped by the host (it ignores SIGCHLD, or waits for any child):
        // its status is gone, but the descriptor still tells when it ended.
        pollfd ended{pHelper.mPidfd, POLLIN, 0};
        while (poll(&ended, 1, 10'000) < 0 && errno == EINTR) {
        }
    }
    close(pHelper.mPidfd);
    return true;
}

void waitForNumber(HelperProcess& pHelper, HelperEnd& pEnd)
{
    int status = 0;
    pid_t waited;
    do waited = waitpid(pHelper.mPid, &status, 0);
    while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD has its children reaped for it: the
    // status is then unknown.
    if (waited == pHelper.mPid && WIFEXITED(status)) {
        pEnd.mKind = HelperEnd::Kind::Exited;
        pEnd.mCode = WEXITSTATUS(status);
    } else if (waited == pHelper.mPid && WIFSIGNALED(status)) {
        pEnd.mKind = HelperEnd::Kind::Crashed;
        pEnd.mCode = WTERMSIG(status);
    }
}

}  // namespace

HelperEnd stopHelper(HelperProcess& pHelper, bool pKill) noexcept
{
    HelperEnd end;
    if (pHelper.mPid > 0) {
        if (pKill) {
#ifdef SYS_pidfd_send_signal
            if (pHelper.mPidfd >= 0)
                syscall(SYS_pidfd_send_signal, pHelper.mPidfd, SIGKILL, nullptr, 0);
            else
#endif
                kill(pHelper.mPid, SIGKILL);
        }
        // Closing its input ends a helper waiting for the next source set.
        close(pHelper.mToHelper);
        close(pHelper.mFromHelper);
        if (!waitThroughDescriptor(pHelper, end)) waitForNumber(pHelper, end);
        if (end.mKind == HelperEnd::Kind::Crashed) {
            const char* name = sigabbrev_np(end.mCode);
            try {
                end.mDescription = std::string(name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(end.mCode)) +
                                  ", " + strsignal(end.mCode);
            } catch (...) {
            }
        }
    }
    pHelper = HelperProcess{};
    return end;
}

}  // namespace platform
