// Copies find each other in the process's list of modules
// (K32EnumProcessModules, kernel32's). A module of this very build has our
// file and section headers (link time, image size, every section's place
// and size) and, at the same offset from its base as ours, the token this
// build was configured with; its slots then lie at the same offset too, and
// reading them needs no code of the other copy.
//
// Finding and making an object, and letting go of it (in DllMain, as a copy
// is freed), run under the loader's lock, which the loader holds around
// every DllMain call: a copy cannot be loaded or freed while its slots are
// read, and two threads cannot make two objects. The lock is ntdll's
// LdrLockLoaderLock, the loader's own critical section: no other process
// can take it, nor hold it from us, as it could a named mutex. Where ntdll
// has none, each copy keeps its own objects.
#include "ProcessShared.h"

#include "../SharedSlots.h"

#include <windows.h>
// EnumProcessModules as kernel32's K32EnumProcessModules: no psapi.dll.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ProcessShared.h"

namespace platform {
namespace {

// Random, made when the build was configured (src/platform/CMakeLists.txt),
// so that two builds alike in size linked in the same second stay apart.
const unsigned char kBuildToken[16] = {SHADEWEAVER_BUILD_TOKEN};

using LockLoader = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
using UnlockLoader = LONG(NTAPI*)(ULONG, ULONG_PTR);

// GetProcAddress's answer as the function it is.
template <class TFunction>
TFunction entryPoint(HMODULE pModule, const char* pName)
{
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(pModule, pName)));
}

class LoaderLock {
public:
    LoaderLock()
    {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (ntdll == nullptr) return;
        const auto lock = entryPoint<LockLoader>(ntdll, "LdrLockLoaderLock");
        mUnlock = entryPoint<UnlockLoader>(ntdll, "LdrUnlockLoaderLock");
        mHeld = lock != nullptr && mUnlock != nullptr && lock(0, nullptr, &mCookie) == 0;
    }
    ~LoaderLock()
    {
        if (mHeld) mUnlock(0, mCookie);
    }
    LoaderLock(const LoaderLock&) = delete;
    LoaderLock& operator=(const LoaderLock&) = delete;

    bool held() const { return mHeld; }

private:
    UnlockLoader mUnlock = nullptr;
    ULONG_PTR mCookie = 0;
    bool mHeld = false;
};

// Without the loader's lock, the threads of this copy still take turns.
SRWLOCK sOwnLock = SRWLOCK_INIT;

const IMAGE_NT_HEADERS* headersOf(const unsigned char* pBase)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + dos->e_lfanew);
    return headers->Signature == IMAGE_NT_SIGNATURE ? headers : nullptr;
}

// The headers the loader leaves as the file has them (it rewrites
// ImageBase in a copy it moved), then the token.
bool sameBuild(const unsigned char* pModule, const unsigned char* pSelf)
{
    const IMAGE_NT_HEADERS* own = headersOf(pSelf);
    const IMAGE_NT_HEADERS* other = headersOf(pModule);
    if (own == nullptr || other == nullptr) return false;
    if (std::memcmp(&own->FileHeader, &other->FileHeader, sizeof own->FileHeader) != 0) return false;
    const IMAGE_OPTIONAL_HEADER& a = own->OptionalHeader;
    const IMAGE_OPTIONAL_HEADER& b = other->OptionalHeader;
    if (a.SizeOfImage != b.SizeOfImage || a.AddressOfEntryPoint != b.AddressOfEntryPoint ||
        a.SizeOfCode != b.SizeOfCode || a.CheckSum != b.CheckSum)
        return false;
    if (std::memcmp(IMAGE_FIRST_SECTION(own), IMAGE_FIRST_SECTION(other),
                    own->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)) != 0)
        return false;
    const std::size_t token = kBuildToken - pSelf;
    return std::memcmp(pModule + token, kBuildToken, sizeof kBuildToken) == 0;
}

// The record another copy of this build holds for pKind, if any does; under
// the loader's lock. Null also when there is no memory for the list.
SharedRecord* findInOtherCopies(int pKind) noexcept
try {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&gSharedSlots), &self))
        return nullptr;
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        const auto size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!EnumProcessModules(GetCurrentProcess(), modules.data(), size, &needed))
            return nullptr;
        if (needed <= size) {
            modules.resize(needed / sizeof(HMODULE));
            break;
        }
        modules.resize(needed / sizeof(HMODULE));
    }
    const auto* own = reinterpret_cast<const unsigned char*>(self);
    const std::size_t offset = reinterpret_cast<const unsigned char*>(&gSharedSlots[pKind]) - own;
    for (HMODULE module : modules) {
        const auto* base = reinterpret_cast<const unsigned char*>(module);
        if (module == self || !sameBuild(base, own)) continue;
        // One being freed has cleared its slots already.
        if (SharedRecord* record = reinterpret_cast<const SharedSlot*>(base + offset)->mRecord.load(std::memory_order_acquire))
            return record;
    }
    return nullptr;
} catch (...) {
    return nullptr;
}

}  // namespace

void* processSharedObject(SharedKind pKind, void* (*pMake)(), void (*pRelease)(void*)) noexcept
{
    SharedSlot* own = sharedSlotOf(pKind);
    if (own == nullptr) return nullptr;
    if (const SharedRecord* record = own->mRecord.load(std::memory_order_acquire)) return record->mObject;
    const LoaderLock loader;
    AcquireSRWLockExclusive(&sOwnLock);
    SharedRecord* record = own->mRecord.load(std::memory_order_acquire);  // another thread may have been first
    if (record == nullptr) {
        SharedRecord* found = loader.held() ? findInOtherCopies(static_cast<int>(pKind)) : nullptr;
        record = takeSharedRecord(*own, found, pMake, pRelease);
    }
    ReleaseSRWLockExclusive(&sOwnLock);
    return record != nullptr ? record->mObject : nullptr;
}

void letGoOfSharedObjects(bool pProcessEnding) noexcept
{
    // The process's other threads are gone already, perhaps in the middle
    // of a call: nothing is released; the system closes what is left, and
    // the helper's job object ends it.
    if (pProcessEnding) return;
    letGoOfSharedRecords();
}

}  // namespace platform
