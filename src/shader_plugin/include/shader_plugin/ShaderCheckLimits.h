// The limits a source set is checked under, named in
// docs/reliability.md: 2 GiB of address space and 10 s. The environment may lower
// or raise them (SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB and ..._SECONDS, read
// when the helper starts), so that tests reach them in a moment.
#pragma once

#include <cstdint>
#include <string>

namespace shader_plugin {

struct ShaderCheckLimits {
    std::uint64_t mMemoryMiB = 2048;
    unsigned mSeconds = 10;
    std::string mLog;  // SHADEWEAVERGL_SHADER_CHECK_LOG: a file the helper notes each set in

    static ShaderCheckLimits fromEnvironment();
};

// "2048 MiB (2 GiB)", "10 s": how the alerts name them.
std::string memoryLimitText(std::uint64_t pMiB);

}  // namespace shader_plugin
