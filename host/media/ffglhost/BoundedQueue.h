// A queue between two threads of the frame pipeline that holds at most a
// fixed number of items, so that a fast producer waits for a slow consumer
// instead of filling memory with frames.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace ffglhost {

template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t pCapacity) : mCapacity(pCapacity == 0 ? 1 : pCapacity) {}

    // Waits for room; false when the queue was cancelled, and the item is
    // dropped.
    bool push(T pItem)
    {
        std::unique_lock lock(mMutex);
        mNotFull.wait(lock, [&] { return mItems.size() < mCapacity || mCancelled; });
        if (mCancelled || mClosed) return false;
        mItems.push_back(std::move(pItem));
        mNotEmpty.notify_one();
        return true;
    }

    // Waits for an item; nullopt once the queue is closed and empty, or
    // cancelled.
    std::optional<T> pop()
    {
        std::unique_lock lock(mMutex);
        mNotEmpty.wait(lock, [&] { return !mItems.empty() || mClosed || mCancelled; });
        if (mCancelled || mItems.empty()) return std::nullopt;
        T item = std::move(mItems.front());
        mItems.pop_front();
        mNotFull.notify_one();
        return item;
    }

    // No more items will come; the consumer still gets those queued.
    void close()
    {
        std::lock_guard lock(mMutex);
        mClosed = true;
        mNotEmpty.notify_all();
    }

    // A failure on either side: both stop waiting, and what is queued goes.
    void cancel()
    {
        std::lock_guard lock(mMutex);
        mCancelled = true;
        mItems.clear();
        mNotEmpty.notify_all();
        mNotFull.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mNotEmpty;
    std::condition_variable mNotFull;
    std::deque<T> mItems;
    std::size_t mCapacity;
    bool mClosed = false;
    bool mCancelled = false;
};

}  // namespace ffglhost
