// The helper's process on Linux. Its memory limit (RLIMIT_AS) is set by the
// plugin; what happens when the compiler reaches it depends on the
// compiler, so every refused allocation is noted here, and a crash after
// one ends the helper as out of memory rather than as crashed.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../HelperSystem.h"
#include "shader_check/Protocol.h"

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace shader_check {
namespace {

volatile sig_atomic_t sAllocationRefused = 0;

// Room to run the handler in when the compiler's recursion used up the stack.
alignas(16) char sSignalStack[64 * 1024];

void onFault(int pSignal)
{
    if (sAllocationRefused) _exit(kExitOutOfMemory);
    signal(pSignal, SIG_DFL);
    raise(pSignal);
}

void onAlarm(int) { _exit(kExitOutOfTime); }

}  // namespace

void prepareProcess()
{
    stack_t stack{};
    stack.ss_sp = sSignalStack;
    stack.ss_size = sizeof sSignalStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = onFault;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int fault : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) sigaction(fault, &action, nullptr);
    signal(SIGALRM, onAlarm);
    // The plugin gone, a reply finds no reader: end quietly at the write.
    signal(SIGPIPE, SIG_DFL);
}

bool readInput(void* pData, std::size_t pSize)
{
    auto* bytes = static_cast<char*>(pData);
    while (pSize > 0) {
        const ssize_t got = read(STDIN_FILENO, bytes, pSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        pSize -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeOutput(const void* pData, std::size_t pSize)
{
    const auto* bytes = static_cast<const char*>(pData);
    while (pSize > 0) {
        const ssize_t put = write(STDOUT_FILENO, bytes, pSize);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        pSize -= static_cast<std::size_t>(put);
    }
    return true;
}

// The plugin stops waiting at its own limit; this one, a little later, ends
// a compiler that runs on after the host itself is gone.
void armTimeLimit(unsigned pSeconds) { alarm(pSeconds == 0 ? 0 : pSeconds + 2); }

// statm's first field, in pages: the address space RLIMIT_AS holds, read
// into the stack since the heap may have nothing left.
std::uint64_t memoryInUse()
{
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[128];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return 0;
    text[got] = '\0';
    return std::strtoull(text, nullptr, 10) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void endNow(int pStatus) { _exit(pStatus); }

bool allocationRefused() { return sAllocationRefused != 0; }

}  // namespace shader_check

// glibc lets a program replace malloc for itself and every library it
// loads: these forward to glibc's own and note a refusal. AddressSanitizer
// brings its own allocator, which sees to the limit its own way.
// GCC names a sanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SHADEWEAVER_WITH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SHADEWEAVER_WITH_SANITIZER 1
#endif
#endif
#if !defined(SHADEWEAVER_WITH_SANITIZER)
extern "C" {
void* malloc(std::size_t pSize)
{
    void* memory = __libc_malloc(pSize);
    if (memory == nullptr && pSize != 0) shader_check::sAllocationRefused = 1;
    return memory;
}
void* calloc(std::size_t pCount, std::size_t pSize)
{
    void* memory = __libc_calloc(pCount, pSize);
    if (memory == nullptr && pCount != 0 && pSize != 0) shader_check::sAllocationRefused = 1;
    return memory;
}
void* realloc(void* pOld, std::size_t pSize)
{
    void* memory = __libc_realloc(pOld, pSize);
    if (memory == nullptr && pSize != 0) shader_check::sAllocationRefused = 1;
    return memory;
}
void free(void* pMemory) { __libc_free(pMemory); }
}
#endif
