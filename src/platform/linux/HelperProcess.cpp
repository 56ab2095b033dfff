#include "platform/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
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

}  // namespace

bool startHelper(const std::string& pProgram, const std::vector<std::string>& pArguments, std::uint64_t pMemoryLimit,
                 HelperProcess& pHelper, std::string& pError) noexcept
{
    try {
        // Close-on-exec, so that no other program the host starts meanwhile
        // holds them; the dup2 below gives the helper its own copies.
        int toHelper[2], fromHelper[2];
        if (pipe2(toHelper, O_CLOEXEC) != 0) {
            pError = std::strerror(errno);
            return false;
        }
        if (pipe2(fromHelper, O_CLOEXEC) != 0) {
            pError = std::strerror(errno);
            closeBoth(toHelper);
            return false;
        }
        SpawnSetup setup;
        posix_spawn_file_actions_adddup2(&setup.actions, toHelper[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, fromHelper[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Whatever the host opened without close-on-exec stays the host's.
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
        // The host may block or ignore signals; the helper starts with none
        // of that, so that its crash and time limit work as written.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&setup.attributes, &none);
        posix_spawnattr_setsigdefault(&setup.attributes, &all);
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(pProgram.c_str()));
        for (const std::string& argument : pArguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        std::vector<char*> environment = helperEnvironment();

        pid_t pid = -1;
        const int spawned =
            posix_spawn(&pid, pProgram.c_str(), &setup.actions, &setup.attributes, argv.data(), environment.data());
        close(toHelper[0]);
        close(fromHelper[1]);
        if (spawned != 0) {
            pError = std::strerror(spawned);
            close(toHelper[1]);
            close(fromHelper[0]);
            return false;
        }
        // Set from here rather than by the helper, so that the limit holds
        // before it reads a single source.
        const rlimit limit{pMemoryLimit, pMemoryLimit};
        if (prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) {
            pError = std::string("cannot limit its memory: ") + std::strerror(errno);
            HelperProcess started{pid, toHelper[1], fromHelper[0]};
            stopHelper(started, true);
            return false;
        }
        pHelper = HelperProcess{pid, toHelper[1], fromHelper[0]};
        return true;
    } catch (...) {
        pError = "not enough memory";
        return false;
    }
}

bool sendToHelper(HelperProcess& pHelper, const void* pData, std::size_t pSize) noexcept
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
    bool sent = true;
    const auto* bytes = static_cast<const char*>(pData);
    while (pSize > 0) {
        const ssize_t put = write(pHelper.toHelper, bytes, pSize);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (errno == EPIPE && !alreadyPending) {
                const timespec now{};
                sigtimedwait(&pipeSignal, nullptr, &now);
            }
            sent = false;
            break;
        }
        bytes += put;
        pSize -= static_cast<std::size_t>(put);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return sent;
}

HelperRead receiveFromHelper(HelperProcess& pHelper, void* pData, std::size_t pSize,
                             std::chrono::steady_clock::time_point pDeadline) noexcept
{
    auto* bytes = static_cast<char*>(pData);
    while (pSize > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pDeadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return HelperRead::TimedOut;
        pollfd wait{pHelper.fromHelper, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return HelperRead::Ended;
        if (ready == 0) continue;
        const ssize_t got = read(pHelper.fromHelper, bytes, pSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return HelperRead::Ended;
        bytes += got;
        pSize -= static_cast<std::size_t>(got);
    }
    return HelperRead::Read;
}

HelperEnd stopHelper(HelperProcess& pHelper, bool pKill) noexcept
{
    HelperEnd end;
    if (pHelper.pid > 0) {
        if (pKill) kill(pHelper.pid, SIGKILL);
        // Closing its input ends a helper waiting for the next source set.
        close(pHelper.toHelper);
        close(pHelper.fromHelper);
        int status = 0;
        pid_t waited;
        do waited = waitpid(pHelper.pid, &status, 0);
        while (waited < 0 && errno == EINTR);
        // A host that ignores SIGCHLD has its children reaped for it: the
        // status is then unknown.
        if (waited == pHelper.pid && WIFEXITED(status)) {
            end.kind = HelperEnd::Kind::Exited;
            end.code = WEXITSTATUS(status);
        } else if (waited == pHelper.pid && WIFSIGNALED(status)) {
            end.kind = HelperEnd::Kind::Crashed;
            end.code = WTERMSIG(status);
            const char* name = sigabbrev_np(end.code);
            try {
                end.description = std::string(name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(end.code)) +
                                  ", " + strsignal(end.code);
            } catch (...) {
            }
        }
    }
    pHelper = HelperProcess{};
    return end;
}

}  // namespace platform
