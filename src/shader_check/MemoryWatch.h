// The helper's memory limit, kept by the helper itself: what the system
// enforces is not always there (under Wine a job object's limit is not, and a
// doubling #define then grows the compiler to gigabytes before the time
// limit ends it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace shader_check {

class MemoryWatch {
public:
    // pLimit in bytes; 0 watches nothing.
    explicit MemoryWatch(std::uint64_t pLimit);
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    // While armed, a helper whose memory passes the limit ends with
    // kExitOutOfMemory. Armed for each request only: at rest the helper's
    // memory does not grow, and polling it would cost for nothing.
    void arm(bool pArmed);

private:
    void watch();

    const std::uint64_t mLimit;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mArmed = false;
    bool mEnding = false;
    std::thread mThread;
};

}  // namespace shader_check
