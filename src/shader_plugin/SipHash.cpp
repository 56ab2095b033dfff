/*
 * Computes a keyed 64-bit hash of a byte range with SipHash-2-4. The key seeds four state words,
 * each full eight bytes of input are absorbed with two rounds, a last word carries the tail and
 * the length, and four more rounds run before the state is folded into the result.
 */
#include "shader_plugin/SipHash.h"

#include <cstring>

namespace shader_plugin {
namespace {

// pBits must lie between 1 and 63, since shifting by 64 is undefined.
constexpr std::uint64_t rotate(std::uint64_t pValue, int pBits) { return (pValue << pBits) | (pValue >> (64 - pBits)); }

struct State {
    std::uint64_t mV0, mV1, mV2, mV3;

    void round()
    {
        mV0 += mV1;
        mV1 = rotate(mV1, 13);
        mV1 ^= mV0;
        mV0 = rotate(mV0, 32);
        mV2 += mV3;
        mV3 = rotate(mV3, 16);
        mV3 ^= mV2;
        mV0 += mV3;
        mV3 = rotate(mV3, 21);
        mV3 ^= mV0;
        mV2 += mV1;
        mV1 = rotate(mV1, 17);
        mV1 ^= mV2;
        mV2 = rotate(mV2, 32);
    }

    void absorb(std::uint64_t pWord)
    {
        mV3 ^= pWord;
        round();
        round();
        mV0 ^= pWord;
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
    State state{pKey.mK0 ^ 0x736f6d6570736575ull, pKey.mK1 ^ 0x646f72616e646f6dull, pKey.mK0 ^ 0x6c7967656e657261ull,
                pKey.mK1 ^ 0x7465646279746573ull};
    const auto* bytes = static_cast<const unsigned char*>(pData);
    const std::size_t whole = pSize - pSize % 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word;
        // Copying the bytes works whatever the alignment of pData.
        std::memcpy(&word, bytes + at, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        state.absorb(word);
    }
    // With 13 bytes, whole is 8: the five left over fill bits 0 to 39 and the length takes bits 56
    // to 63. The word is absorbed even when no bytes are left over.
    state.absorb(wordAt(bytes + whole, pSize % 8) | (std::uint64_t{pSize & 0xff} << 56));
    state.mV2 ^= 0xff;
    for (int i = 0; i < 4; ++i) state.round();
    return state.mV0 ^ state.mV1 ^ state.mV2 ^ state.mV3;
}

}  // namespace shader_plugin
