/*
 * Keeps objects alive while copies of the library use them. Taking a record counts a copy and
 * notes it in that copy's slot; letting go empties the slots, and whoever drops the last count
 * releases the object.
 */
#include "SharedSlots.h"

#include <new>

namespace platform {

SharedSlot gSharedSlots[kSharedKinds];

SharedRecord* takeSharedRecord(SharedSlot& pOwn, SharedRecord* pFound, void* (*pMake)(), void (*pRelease)(void*)) noexcept
{
    SharedRecord* record = pFound;
    if (record == nullptr) {
        void* object = pMake();
        if (object == nullptr) return nullptr;
        record = new (std::nothrow) SharedRecord(object);
        if (record == nullptr) {
            pRelease(object);
            return nullptr;
        }
    }
    record->mCopies.fetch_add(1, std::memory_order_acq_rel);
    // Stored before mRecord, whose release order makes it visible to whoever acquires the record.
    pOwn.mRelease.store(pRelease, std::memory_order_relaxed);
    pOwn.mRecord.store(record, std::memory_order_release);
    return record;
}

void letGoOfSharedRecords() noexcept
{
    for (SharedSlot& slot : gSharedSlots) {
        // The exchange empties the slot, so a second call gives up nothing twice.
        SharedRecord* record = slot.mRecord.exchange(nullptr, std::memory_order_acq_rel);
        if (record == nullptr || record->mCopies.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        // The last copy: its own code, still mapped, releases the object.
        slot.mRelease.load(std::memory_order_relaxed)(record->mObject);
        delete record;
    }
}

}  // namespace platform
