#include "ShaderCheckState.h"

// GCC names an AddressSanitizer build with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define SHADEWEAVER_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADEWEAVER_WITH_ASAN 1
#endif
#endif
#if defined(SHADEWEAVER_WITH_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <random>

#include "platform/ProcessShared.h"

namespace shader_plugin {
namespace {

// Shared by every copy of the library in the process (one helper, one set of
// sets checked), through platform::processSharedObject. Its layout is this
// build's: the version in the name keeps other builds' copies apart.
constexpr const char* kSharedName = "SHADEWEAVERGL_SHADER_GUARD_1";

void* makeGuardState()
{
    try {
        // Kept for the process's life, also once every copy is unloaded, so
        // that a copy loaded again finds its sets checked and its helper
        // running; only the environment names it then, which LeakSanitizer
        // cannot read.
        auto* state = new GuardState;
#if defined(SHADEWEAVER_WITH_ASAN)
        __lsan_ignore_object(state);
#endif
        std::random_device random;
        state->key = SipKey{(std::uint64_t{random()} << 32) ^ random(), (std::uint64_t{random()} << 32) ^ random()};
        return state;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

GuardState* guardState()
{
    return static_cast<GuardState*>(platform::processSharedObject(kSharedName, makeGuardState));
}

}  // namespace shader_plugin
