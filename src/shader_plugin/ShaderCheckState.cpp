#include "ShaderCheckState.h"

#include <new>
#include <random>

#include "platform/ProcessShared.h"

namespace shader_plugin {
namespace {

// Shared by every copy of the library in the process (one helper, one set of
// sets checked), through platform::processSharedObject, which finds copies
// of this build only: the layout needs no version.
void* makeGuardState()
{
    try {
        auto* state = new GuardState;
        std::random_device random;
        state->key = SipKey{(std::uint64_t{random()} << 32) ^ random(), (std::uint64_t{random()} << 32) ^ random()};
        return state;
    } catch (...) {
        return nullptr;
    }
}

// The last copy is being unloaded: the helper goes with the state, and so do
// its pipes and the file it was started from. No copy is unloaded with its
// calls under way, so no turn is held.
void releaseGuardState(void* pState)
{
    auto* state = static_cast<GuardState*>(pState);
    platform::stopHelper(state->helper, true);
    platform::releaseHelperProgram(state->program);
    delete state;
}

}  // namespace

GuardState* guardState()
{
    return static_cast<GuardState*>(
        platform::processSharedObject(platform::SharedKind::ShaderCheck, makeGuardState, releaseGuardState));
}

}  // namespace shader_plugin
