// Code 18 with an allocation refused at every point in turn: the first
// allocation of the call, then the second, and so on until the build no
// longer meets one. However far it got, the call answers FF_FAIL with one
// alert (never a silent failure, never an exception to the host), and holds
// nothing: the helper's turn is free, so the next call goes ahead, and the
// last one builds an instance that draws. Allocations are counted through
// this program's replacement of operator new, which the loader gives the
// plugin too.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "../support/StderrToFile.h"
#include "../support/Text.h"
#include "ReliabilityFixture.h"

namespace {

// Refuses the allocation this many allocations ahead, once; -1: none.
std::atomic<long> sAllocationsBeforeRefusal{-1};

// Where the plugin's code lies: only its own allocations are counted and
// refused. The drivers it calls are C++ too, and an exception thrown
// through their C interface would break them, not the plugin.
std::atomic<std::uintptr_t> sPluginStart{0};
std::atomic<std::uintptr_t> sPluginEnd{0};

__attribute__((noinline)) void* allocate(std::size_t pSize, const void* pCaller)
{
    const auto caller = reinterpret_cast<std::uintptr_t>(pCaller);
    const bool fromPlugin = caller >= sPluginStart.load() && caller < sPluginEnd.load();
    for (long left = fromPlugin ? sAllocationsBeforeRefusal.load() : -1; left >= 0;) {
        if (left == 0) {
            if (sAllocationsBeforeRefusal.compare_exchange_weak(left, -1)) throw std::bad_alloc();
        } else if (sAllocationsBeforeRefusal.compare_exchange_weak(left, left - 1)) {
            break;
        }
    }
    if (void* memory = std::malloc(pSize == 0 ? 1 : pSize)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t pSize) { return allocate(pSize, __builtin_return_address(0)); }
void* operator new[](std::size_t pSize) { return allocate(pSize, __builtin_return_address(0)); }
// The forms that answer null are the same memory, never refused here: what
// one form gives, any form may take back (a driver frees with the plain one).
void* operator new(std::size_t pSize, const std::nothrow_t&) noexcept { return std::malloc(pSize == 0 ? 1 : pSize); }
void* operator new[](std::size_t pSize, const std::nothrow_t&) noexcept { return std::malloc(pSize == 0 ? 1 : pSize); }
void operator delete(void* pMemory, const std::nothrow_t&) noexcept { std::free(pMemory); }
void operator delete[](void* pMemory, const std::nothrow_t&) noexcept { std::free(pMemory); }
void operator delete(void* pMemory) noexcept { std::free(pMemory); }
void operator delete[](void* pMemory) noexcept { std::free(pMemory); }
void operator delete(void* pMemory, std::size_t) noexcept { std::free(pMemory); }
void operator delete[](void* pMemory, std::size_t) noexcept { std::free(pMemory); }

namespace reliability_test {
namespace {

using test_support::occurrences;

// The address range of the loaded library at pPath.
void findPlugin(const std::string& pPath)
{
    struct Search {
        const std::string* mPath;
        std::uintptr_t mStart = 0, mEnd = 0;
    } search{&pPath};
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, std::size_t, void* pSearch) {
            auto* found = static_cast<Search*>(pSearch);
            if (pInfo->dlpi_name == nullptr || *found->mPath != pInfo->dlpi_name) return 0;
            for (int i = 0; i < pInfo->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = pInfo->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                const std::uintptr_t start = pInfo->dlpi_addr + segment.p_vaddr;
                if (found->mStart == 0 || start < found->mStart) found->mStart = start;
                found->mEnd = std::max<std::uintptr_t>(found->mEnd, start + segment.p_memsz);
            }
            return 1;
        },
        &search);
    sPluginStart = search.mStart;
    sPluginEnd = search.mEnd;
}

using AllocationSweepTest = InvertingSetTest;

TEST_F(AllocationSweepTest, EveryRefusedAllocationInABuildGivesOneAlertAndHoldsNothing)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("Sweep", mIni);
    ASSERT_TRUE(plugin.initialise());
    void* library = dlopen((mDir / "Sweep.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using PlugMain = ffgl::Word (*)(std::uint32_t, ffgl::Word, ffgl::Word);
    const auto plugMain = reinterpret_cast<PlugMain>(dlsym(library, "plugMain"));
    ASSERT_NE(plugMain, nullptr);
    findPlugin((mDir / "Sweep.so").string());
    ASSERT_NE(sPluginEnd.load(), 0u);

    ffgl::ViewportStruct viewport{0, 0, 4, 4};
    long refusedAt = 0;
    ffgl::Word handle = FF_FAIL;
    for (; refusedAt < 100'000; ++refusedAt) {
        // What the plugin writes on standard error during the call, in a
        // file, so that capturing it allocates nothing while the call runs.
        test_support::StderrToFile capture;
        sAllocationsBeforeRefusal = refusedAt;
        handle = plugMain(static_cast<std::uint32_t>(ffgl::Code::InstantiateGL), ffgl::fromAddress(&viewport), 0);
        const bool refused = sAllocationsBeforeRefusal.exchange(-1) == -1;
        capture.restore();
        const std::string written = capture.text();
        if (!refused) break;  // the build met no refusal: it is complete
        EXPECT_EQ(handle, FF_FAIL) << "refused at allocation " << refusedAt;
        if (handle != FF_FAIL) plugMain(static_cast<std::uint32_t>(ffgl::Code::DeinstantiateGL), 0, handle);
        EXPECT_EQ(occurrences(written, "==== alert:"), 1) << "refused at allocation " << refusedAt << ":\n" << written;
        if (HasFailure()) break;
    }
    SCOPED_TRACE("after " + std::to_string(refusedAt) + " refusals");
    ASSERT_NE(handle, FF_FAIL);
    plugMain(static_cast<std::uint32_t>(ffgl::Code::DeinstantiateGL), 0, handle);
    EXPECT_GT(refusedAt, 10);  // the sweep went through the build, not around it
    dlclose(library);
    mAlerts.clear();
    expectInvertingInstanceDraws(plugin);
}

}  // namespace
}  // namespace reliability_test
