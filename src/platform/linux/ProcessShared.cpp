// Copies find each other in the loader's list of modules (dl_iterate_phdr).
// A module with our GNU build id is a copy of this very file, so its slots
// lie at the same offset from its load address as ours do in ours: reading
// them needs no code of the other copy and no symbol it exports. A module
// without a build id shares nothing: each copy keeps its own objects.
//
// What this relies on of glibc: dl_iterate_phdr holds the loader's lock
// (dl_load_write_lock) for its whole walk; dlopen and dlclose take the same
// lock to add a module to the list or take one off it, and the lock is
// recursive, so a walk may run inside a walk (as the unwinder's does when an
// exception is thrown from a callback). Every finding and making of an
// object, and every letting go of one, runs inside one walk: no two threads
// can make two objects, and no copy can be unmapped while its slot is read.
// ThreadSanitizer does not see that lock, so the slots and counts are
// atomics all the same, published with release and read with acquire.
#include "platform/ProcessShared.h"

#include "../SharedSlots.h"

#include <elf.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform {
namespace {

struct BuildId {
    const unsigned char* mBytes = nullptr;
    std::size_t mSize = 0;

    bool operator==(const BuildId& pOther) const
    {
        return mSize == pOther.mSize && std::memcmp(mBytes, pOther.mBytes, mSize) == 0;
    }
};

std::size_t alignUp(std::size_t pSize, std::size_t pAlign) { return (pSize + pAlign - 1) & ~(pAlign - 1); }

// The module's NT_GNU_BUILD_ID note, read from its mapped PT_NOTE segments;
// empty when it has none.
BuildId buildIdOf(const dl_phdr_info& pModule)
{
    for (int i = 0; i < pModule.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = pModule.dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        // Notes are 4-byte aligned, or 8 in a segment that says so.
        const std::size_t align = segment.p_align == 8 ? 8 : 4;
        const auto* notes = reinterpret_cast<const unsigned char*>(pModule.dlpi_addr + segment.p_vaddr);
        std::size_t at = 0;
        while (at + sizeof(ElfW(Nhdr)) <= segment.p_memsz) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes + at, sizeof note);
            const std::size_t name = at + sizeof note;
            const std::size_t description = name + alignUp(note.n_namesz, align);
            const std::size_t next = description + alignUp(note.n_descsz, align);
            if (next > segment.p_memsz || next <= at) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes + name, "GNU", 4) == 0 &&
                note.n_descsz > 0)
                return {notes + description, note.n_descsz};
            at = next;
        }
    }
    return {};
}

bool holds(const dl_phdr_info& pModule, const void* pAddress)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pAddress);
    for (int i = 0; i < pModule.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = pModule.dlpi_phdr[i];
        const std::uintptr_t start = pModule.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= start && address - start < segment.p_memsz) return true;
    }
    return false;
}

// Calls pVisit(module) for each loaded module until it answers true, under
// the loader's lock.
template <class TVisit>
void forEachModule(TVisit& pVisit)
{
    const auto call = [](dl_phdr_info* pModule, std::size_t, void* pData) {
        return (*static_cast<TVisit*>(pData))(*pModule) ? 1 : 0;
    };
    dl_iterate_phdr(call, &pVisit);
}

// Runs pWork once with the loader's lock held: in the walk's first call,
// which stops it. There is always a first: the program itself.
template <class TWork>
void underLoaderLock(TWork& pWork)
{
    auto once = [&pWork](const dl_phdr_info&) {
        pWork();
        return true;
    };
    forEachModule(once);
}

struct Self {
    std::uintptr_t mBase = 0;
    BuildId mId;
};

// This copy's load address and build id; false in a module the loader does
// not list (it always lists the library a call runs in).
bool findSelf(Self& pSelf)
{
    bool found = false;
    auto visit = [&](const dl_phdr_info& pModule) {
        if (!holds(pModule, gSharedSlots)) return false;
        pSelf = Self{pModule.dlpi_addr, buildIdOf(pModule)};
        found = true;
        return true;
    };
    forEachModule(visit);
    return found;
}

// The record another copy of this build holds for pKind, if any does.
SharedRecord* findInOtherCopies(const Self& pSelf, int pKind)
{
    if (pSelf.mId.mSize == 0) return nullptr;  // copies of this build cannot be told from other modules
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(&gSharedSlots[pKind]) - pSelf.mBase;
    SharedRecord* found = nullptr;
    auto visit = [&](const dl_phdr_info& pModule) {
        if (holds(pModule, gSharedSlots) || !(buildIdOf(pModule) == pSelf.mId)) return false;
        // A copy being loaded has its slots zero still; one being unloaded
        // has cleared them already.
        found = reinterpret_cast<const SharedSlot*>(pModule.dlpi_addr + offset)->mRecord.load(std::memory_order_acquire);
        return found != nullptr;
    };
    forEachModule(visit);
    return found;
}

// Whether the process is exiting. exit() runs the handlers of atexit, this
// destructor's among them, and only then the loader's destructors of every
// module, letGoOfSharedObjects among them; dlclose runs a module's loader
// destructors first, the last of which runs its atexit handlers.
std::atomic<bool> sExiting{false};
struct ExitWatch {
    ~ExitWatch() { sExiting.store(true, std::memory_order_relaxed); }
} sExitWatch;

// Runs as this copy is unloaded (dlclose), and at the process's exit, when
// nothing is released: the host's other threads may be inside a call still,
// and what the objects hold (a helper's pipes) goes with the process.
__attribute__((destructor)) void letGoOfSharedObjects()
{
    if (sExiting.load(std::memory_order_relaxed)) return;
    auto work = [] {
        letGoOfSharedRecords();
    };
    underLoaderLock(work);
}

}  // namespace

void* processSharedObject(SharedKind pKind, void* (*pMake)(), void (*pRelease)(void*)) noexcept
{
    SharedSlot* own = sharedSlotOf(pKind);
    if (own == nullptr) return nullptr;
    if (const SharedRecord* record = own->mRecord.load(std::memory_order_acquire)) return record->mObject;
    SharedRecord* taken = nullptr;
    auto work = [&] {
        // Another thread of this copy may have been first.
        taken = own->mRecord.load(std::memory_order_acquire);
        if (taken != nullptr) return;
        Self self;
        SharedRecord* found = findSelf(self) ? findInOtherCopies(self, static_cast<int>(pKind)) : nullptr;
        taken = takeSharedRecord(*own, found, pMake, pRelease);
    };
    underLoaderLock(work);
    return taken != nullptr ? taken->mObject : nullptr;
}

}  // namespace platform
