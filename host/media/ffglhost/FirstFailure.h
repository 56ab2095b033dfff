// The first failure of a group of threads that pass frames through bounded
// queues: recording it cancels the queues, so that every thread stops
// waiting, and the thread that owns the group rethrows it.
#pragma once

#include <exception>
#include <mutex>

namespace ffglhost {

class FirstFailure {
public:
    template <class... TQueues>
    void record(std::exception_ptr pFailure, TQueues&... pQueues)
    {
        {
            std::lock_guard lock(mMutex);
            if (!mFailure) mFailure = pFailure;
        }
        (pQueues.cancel(), ...);
    }

    void rethrow()
    {
        std::lock_guard lock(mMutex);
        if (mFailure) std::rethrow_exception(mFailure);
    }

private:
    std::mutex mMutex;
    std::exception_ptr mFailure;
};

}  // namespace ffglhost
