// What both platforms' ProcessShared.cpp keep of a shared object in every
// copy, and how a copy takes one and lets go of it. Each platform finds the
// other copies and holds its loader's lock around these calls.
#pragma once

#include <atomic>

#include "platform/ProcessShared.h"

namespace platform {

// What the copies holding one object share: its address and their number.
struct SharedRecord {
    explicit SharedRecord(void* pObject) : mObject(pObject) {}
    void* const mObject;
    std::atomic<int> mCopies{0};
};

struct SharedSlot {
    std::atomic<SharedRecord*> mRecord{nullptr};
    std::atomic<void (*)(void*)> mRelease{nullptr};  // this copy's own, for when it is the last
};

// This copy's slots, one per kind: zero in a copy the loader has just
// mapped, before any of its code has run (constant-initialized).
extern SharedSlot gSharedSlots[kSharedKinds];

// This copy's slot of pKind, or null for a kind out of range.
inline SharedSlot* sharedSlotOf(SharedKind pKind)
{
    const int kind = static_cast<int>(pKind);
    return kind >= 0 && kind < kSharedKinds ? &gSharedSlots[kind] : nullptr;
}

// Takes pFound (another copy's record), or makes one with pMake when it is
// null, into pOwn: the record taken, or null when pMake gave null or no
// memory was left. Under the loader's lock.
SharedRecord* takeSharedRecord(SharedSlot& pOwn, SharedRecord* pFound, void* (*pMake)(), void (*pRelease)(void*)) noexcept;

// This copy lets go of every record it holds; the last copy to hold one
// releases its object with its own code. Under the loader's lock.
void letGoOfSharedRecords() noexcept;

}  // namespace platform
