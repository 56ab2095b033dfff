#include "RequestReader.h"

#include <algorithm>
#include <string>

namespace shader_check {
namespace {

// A text is read in pieces, each as large as what came before it and at
// least this: a length declared but never sent costs one piece, and a long
// text is copied a few times at most as it grows.
constexpr std::uint64_t kFirstPiece = 64 * 1024;

bool readText(const ReadBytes& pRead, std::uint64_t pLength, std::string& pText)
{
    pText.clear();
    while (pText.size() < pLength) {
        const std::size_t at = pText.size();
        const std::uint64_t piece = std::min<std::uint64_t>(pLength - at, std::max<std::uint64_t>(at, kFirstPiece));
        pText.resize(at + static_cast<std::size_t>(piece));
        if (!pRead(pText.data() + at, static_cast<std::size_t>(piece))) return false;
    }
    return true;
}

}  // namespace

RequestRead readRequest(const ReadBytes& pRead, std::uint64_t pLimit, std::vector<ShaderText>& pShaders,
                        Stage& pStage)
{
    pShaders.clear();
    RequestHeader header;
    if (!pRead(&header, sizeof header) || header.mMagic != kRequestMagic || header.mStage > kDraw)
        return RequestRead::Ended;
    pStage = static_cast<Stage>(header.mStage);
    std::uint64_t left = pLimit;
    if (header.mShaderCount > left / sizeof(ShaderHeader)) return RequestRead::TooLarge;
    left -= std::uint64_t{header.mShaderCount} * sizeof(ShaderHeader);
    for (std::uint32_t i = 0; i < header.mShaderCount; ++i) {
        ShaderHeader part;
        if (!pRead(&part, sizeof part)) return RequestRead::Ended;
        if (part.mLength > left) return RequestRead::TooLarge;
        left -= part.mLength;
        pShaders.push_back({part.mType, {}});
        if (!readText(pRead, part.mLength, pShaders.back().mText)) return RequestRead::Ended;
    }
    return RequestRead::Taken;
}

}  // namespace shader_check
