/*
 * Reads the limits of the shader check from environment variables and words its memory limit for
 * messages. Each number read is checked against a ceiling, and a value that fails leaves the
 * default in place, so a mistyped variable is ignored silently.
 */
#include "shader_plugin/ShaderCheckLimits.h"

#include <cstdlib>

namespace shader_plugin {
namespace {

// A positive decimal number, or pDefault for anything else.
std::uint64_t positiveNumber(const char* pName, std::uint64_t pDefault, std::uint64_t pMost)
{
    // An unset variable and an empty one both count as no setting.
    const char* text = std::getenv(pName);
    if (text == nullptr || *text == '\0') return pDefault;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text must be digits up to its end, so "512MB" gives the default. A number too
    // large for strtoull comes back as its maximum, which pMost rejects.
    return *end == '\0' && value > 0 && value <= pMost ? value : pDefault;
}

}  // namespace

ShaderCheckLimits ShaderCheckLimits::fromEnvironment()
{
    ShaderCheckLimits limits;
    // The ceiling is 1048576 MiB; shifted left by 20 to make bytes, that is 2^40, well within 64
    // bits.
    limits.mMemoryMiB = positiveNumber("SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", limits.mMemoryMiB, 1u << 20);
    limits.mSeconds = static_cast<unsigned>(positiveNumber("SHADEWEAVERGL_SHADER_CHECK_SECONDS", limits.mSeconds, 3600));
    if (const char* log = std::getenv("SHADEWEAVERGL_SHADER_CHECK_LOG")) limits.mLog = log;
    return limits;
}

std::string memoryLimitText(std::uint64_t pMiB)
{
    std::string text = std::to_string(pMiB) + " MiB";
    // 2048 gives "2048 MiB (2 GiB)", while 1536 stays "1536 MiB", so no fraction is ever shown.
    if (pMiB % 1024 == 0) text += " (" + std::to_string(pMiB / 1024) + " GiB)";
    return text;
}

}  // namespace shader_plugin
