// SipHash-2-4: a keyed 64-bit hash. Source sets that passed the check are
// remembered by it, so a shader written to collide with one that passed must
// guess the key, which is random for every process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shader_plugin {

struct SipKey {
    std::uint64_t mK0 = 0;
    std::uint64_t mK1 = 0;
};

std::uint64_t sipHash24(const SipKey& pKey, const void* pData, std::size_t pSize) noexcept;

}  // namespace shader_plugin
