// The shader check's state for the whole process: one helper and the sets
// it finished, shared by every copy of the library that is loaded.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/HelperProcess.h"
#include "shader_check/Protocol.h"
#include "shader_plugin/ShaderCheckLimits.h"
#include "shader_plugin/SipHash.h"

namespace shader_plugin {

struct ShaderCheckState {
    // Copies called from different threads take turns with the helper; a
    // turn lasts as long as a set's check, pipe reads included.
    std::mutex mTurn;
    SipKey mKey;
    platform::HelperProgram mProgram;  // what the helper is started from
    platform::HelperProcess mHelper;
    bool mRunning = false;
    bool mUnavailable = false;  // no helper can run in this process: said once, not tried again
    ShaderCheckLimits mLimits;
    // Hashes of the sets the helper finished, with how far it took them.
    std::unordered_map<std::uint64_t, shader_check::Stage> mChecked;
};

// The process's state, made by the first copy that asks; null when there is
// no memory even for that.
ShaderCheckState* shaderCheckState();

}  // namespace shader_plugin
