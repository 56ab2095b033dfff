/*
 * Computes SipHash-2-4, a keyed 64-bit hash: the key seeds four words of state, the input is mixed
 * in eight bytes at a time, and the state is folded into one result.
 */
#include "shader_plugin/SipHash.h"

#include <cstring>

namespace shader_plugin {
namespace {

// pBits must be 1 to 63, since shifting a 64-bit value by 64 is undefined.
constexpr std::uint64_t rotate(std::uint64_t pValue, int pBits) { return (pValue << pBits) | (pValue >> (64 - pBits)); }

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }

    // The word enters v3 before the two rounds and v0 after them; the order is part of the
    // algorithm.
    void absorb(std::uint64_t pWord)
    {
        v3 ^= pWord;
        round();
        round();
        v0 ^= pWord;
    }
};

// Little-endian, as the algorithm reads its input.
std::uint64_t wordAt(const unsigned char* pBytes, std::size_t pCount)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < pCount; ++i) word |= std::uint64_t{pBytes[i]} << (8 * i);
    return word;
}

}  // namespace

std::uint64_t sipHash24(const SipKey& pKey, const void* pData, std::size_t pSize) noexcept
{
    State state{pKey.k0 ^ 0x736f6d6570736575ull, pKey.k1 ^ 0x646f72616e646f6dull, pKey.k0 ^ 0x6c7967656e657261ull,
                pKey.k1 ^ 0x7465646279746573ull};
    const auto* bytes = static_cast<const unsigned char*>(pData);
    const std::size_t whole = pSize - pSize % 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word;
        // Copied because the input need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes + at, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        state.absorb(word);
    }
    // Absorbed even when no bytes remain. At most seven do, leaving the top byte for the size
    // modulo 256: 19 bytes give two whole words, then three bytes and 19 on top.
    state.absorb(wordAt(bytes + whole, pSize % 8) | (std::uint64_t{pSize & 0xff} << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace shader_plugin
