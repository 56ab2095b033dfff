#include "ShaderCheckState.h"

#include <new>
#include <random>

#include "platform/ProcessShared.h"

namespace shader_plugin {
namespace {

// Shared by every copy of the library in the process (one helper, one set of
// sets checked), through platform::processSharedObject, which finds copies
// of this build only: the layout needs no version.
void* makeShaderCheckState()
{
    try {
        auto* state = new ShaderCheckState;
        std::random_device random;
        state->mKey = SipKey{(std::uint64_t{random()} << 32) ^ random(), (std::uint64_t{random()} << 32) ^ random()};
        return state;
    } catch (...) {
        return nullptr;
    }
}

// The last copy is being unloaded: the helper goes with the state, and so do
// its pipes and the file it was started from. No copy is unloaded with its
// calls under way, so no turn is held.
void releaseShaderCheckState(void* pState)
{
    auto* state = static_cast<ShaderCheckState*>(pState);
    platform::stopHelper(state->mHelper, true);
    platform::releaseHelperProgram(state->mProgram);
    delete state;
}

}  // namespace

ShaderCheckState* shaderCheckState()
{
    return static_cast<ShaderCheckState*>(
        platform::processSharedObject(platform::SharedKind::ShaderCheck, makeShaderCheckState, releaseShaderCheckState));
}

}  // namespace shader_plugin
