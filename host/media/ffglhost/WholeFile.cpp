#include "ffglhost/WholeFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

// The temporaries being written, where a signal handler can reach them
// without taking a lock or touching the heap. One per writer thread is in
// use at a time, so a few hundred slots do; a writer that finds none free
// waits for one.
enum SlotState : int { kFree, kFilling, kArmed };
struct Slot {
    std::atomic<int> mState{kFree};
    char mPath[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");
constexpr int kSlots = 256;
Slot gSlots[kSlots];

extern "C" void removeTemporariesAndDie(int pSignal)
{
    for (Slot& slot : gSlots)
        if (slot.mState.load() == kArmed) ::unlink(slot.mPath);
    // SA_RESETHAND gave the signal its default action back: it now ends the
    // process as it would have without this handler.
    ::raise(pSignal);
}

// Only where the signal would end the process anyway: a signal the
// process ignores (nohup, a shell's background job) stays ignored, and a
// handler of the program's own stays its.
void removeTemporariesOnSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = removeTemporariesAndDie;
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

int armSlot(const std::string& pPath)
{
    for (;;) {
        for (int i = 0; i < kSlots; ++i) {
            int expected = kFree;
            if (!gSlots[i].mState.compare_exchange_strong(expected, kFilling)) continue;
            std::strncpy(gSlots[i].mPath, pPath.c_str(), PATH_MAX - 1);
            gSlots[i].mPath[PATH_MAX - 1] = '\0';
            gSlots[i].mState.store(kArmed);
            return i;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void freeSlot(int& pSlot)
{
    if (pSlot >= 0) gSlots[pSlot].mState.store(kFree);
    pSlot = -1;
}

// The mode a new file gets: the process's umask, read where reading it
// does not change it (umask() sets it too, for every thread at once).
mode_t newFileMode()
{
    static const mode_t kMode = [] {
        mode_t mask = 022;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Umask:", 0) == 0) mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return kMode;
}

std::string folderOf(const std::string& pPath)
{
    const std::size_t slash = pPath.rfind('/');
    return slash == std::string::npos ? std::string() : pPath.substr(0, slash + 1);
}

}  // namespace

WholeFile::WholeFile(const std::string& pName, const std::string& pKind) : mName(pKind + pName), mTarget(pName)
{
    struct stat link {};
    struct stat file {};
    const bool exists = ::stat(pName.c_str(), &file) == 0;
    if (exists && S_ISDIR(file.st_mode))
        throw HostError(ErrorKind::Image, "cannot write " + mName + ": it is a folder; give a file name");
    if (exists && !S_ISREG(file.st_mode)) {
        mFile = ::open(pName.c_str(), O_WRONLY | O_CLOEXEC);
        if (mFile < 0)
            throw HostError(ErrorKind::Image, "cannot write " + mName + ": " + std::strerror(errno));
        return;
    }
    if (exists && ::lstat(pName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(pName.c_str(), resolved) != nullptr) mTarget = resolved;
    }

    // The name is cut so that the temporary's stays within NAME_MAX.
    const std::string folder = folderOf(mTarget);
    std::string temporary = folder + "." + mTarget.substr(folder.size()).substr(0, 200) + ".partial-XXXXXX";
    removeTemporariesOnSignals();
    mFile = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (mFile < 0)
        throw HostError(ErrorKind::Image, "cannot write " + mName + ": " + std::strerror(errno) +
                                              " (creating a file in its folder, which render writes to and renames "
                                              "when done); check that its folder exists and is writable");
    mTemporary = temporary;
    mSlot = armSlot(mTemporary);
    // mkostemp makes the file private; it gets the mode of the file it
    // replaces, or of any new file.
    ::fchmod(mFile, exists ? (file.st_mode & 07777) : newFileMode());
}

WholeFile::~WholeFile() { discard(); }

std::FILE* WholeFile::stream()
{
    if (mStream == nullptr) {
        mStream = ::fdopen(mFile, "wb");
        if (mStream == nullptr)
            throw HostError(ErrorKind::Image, "cannot write " + mName + ": " + std::strerror(errno));
    }
    return mStream;
}

void WholeFile::commit()
{
    int closed = 0;
    if (mStream != nullptr) {
        closed = std::fclose(mStream);
        mStream = nullptr;
    } else if (mFile >= 0) {
        closed = ::close(mFile);
    }
    mFile = -1;
    if (closed != 0) {
        const std::string reason = std::strerror(errno);
        discard();
        throw HostError(ErrorKind::Image, "cannot write " + mName + ": " + reason +
                                              "; check the free space and the folder");
    }
    if (!mTemporary.empty() && ::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        discard();
        throw HostError(ErrorKind::Image, "cannot write " + mName + ": renaming " + mTemporary +
                                              " onto it failed: " + reason);
    }
    mTemporary.clear();
    freeSlot(mSlot);
}

void WholeFile::discard() noexcept
{
    if (mStream != nullptr)
        std::fclose(mStream);
    else if (mFile >= 0)
        ::close(mFile);
    mStream = nullptr;
    mFile = -1;
    if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    freeSlot(mSlot);
}

}  // namespace ffglhost
