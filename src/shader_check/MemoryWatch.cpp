#include "MemoryWatch.h"

#include <chrono>

#include "HelperSystem.h"
#include "shader_check/Protocol.h"

namespace shader_check {
namespace {

// A compiler running away grows by a few gigabytes a second (seen under
// Wine): looked at this often, it passes the limit by some megabytes at most,
// for a read of a few microseconds each time.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

}  // namespace

MemoryWatch::MemoryWatch(std::uint64_t pLimit) : mLimit(pLimit)
{
    if (mLimit > 0) mThread = std::thread([this] { watch(); });
}

MemoryWatch::~MemoryWatch()
{
    if (!mThread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnding = true;
    }
    mChanged.notify_one();
    mThread.join();
}

void MemoryWatch::arm(bool pArmed)
{
    if (mLimit == 0) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = pArmed;
    }
    mChanged.notify_one();
}

// Allocates nothing: when it matters, nothing is left to allocate.
void MemoryWatch::watch()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mEnding) {
        if (!mArmed) {
            mChanged.wait(lock, [this] { return mArmed || mEnding; });
            continue;
        }
        if (memoryInUse() > mLimit) endNow(kExitOutOfMemory);
        mChanged.wait_for(lock, kPollInterval, [this] { return !mArmed || mEnding; });
    }
}

}  // namespace shader_check
