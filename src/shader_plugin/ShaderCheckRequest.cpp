/*
 * Measures, hashes and sends a set of shaders from the texts its views point to, which must
 * therefore outlive the request. The size and the bytes sent follow the same layout, one request
 * header and then a header and text per shader, so a change to one needs the same change in the
 * other.
 */
#include "ShaderCheckRequest.h"

namespace shader_plugin {

std::size_t ShaderCheckRequest::size() const
{
    std::size_t size = sizeof(shader_check::RequestHeader);
    for (const RequestShader& shader : mShaders) size += sizeof(shader_check::ShaderHeader) + shader.mText.size();
    return size;
}

std::uint64_t ShaderCheckRequest::hash(const SipKey& pKey) const
{
    // Each text hashed where it lies, then the list of their types, lengths
    // and hashes: as keyed as one hash of the whole, without the copy.
    std::vector<std::uint64_t> summary;
    // One word for the count and three per shader: two shaders make 7 words, 56 bytes to hash.
    summary.reserve(1 + 3 * mShaders.size());
    summary.push_back(mShaders.size());
    for (const RequestShader& shader : mShaders) {
        summary.push_back(shader.mType);
        summary.push_back(shader.mText.size());
        // The texts' bytes enter the summary only through this hash, so its length stays fixed per
        // shader. Order counts: the same shaders in another order give another summary.
        summary.push_back(sipHash24(pKey, shader.mText.data(), shader.mText.size()));
    }
    return sipHash24(pKey, summary.data(), summary.size() * sizeof summary[0]);
}

platform::HelperRead ShaderCheckRequest::send(platform::HelperProcess& pHelper, shader_check::Stage pStage,
                                              std::chrono::steady_clock::time_point pDeadline) const noexcept
{
    shader_check::RequestHeader header;
    header.mShaderCount = static_cast<std::uint32_t>(mShaders.size());
    header.mStage = pStage;
    // The deadline is one point in time for the whole request, so the pieces share the wait rather
    // than each getting a fresh one.
    platform::HelperRead sent = platform::sendToHelper(pHelper, &header, sizeof header, pDeadline);
    for (const RequestShader& shader : mShaders) {
        // The first piece that fails ends the sending, and its result is the one returned. The
        // helper may then hold only part of a request.
        if (sent != platform::HelperRead::Read) break;
        shader_check::ShaderHeader part;
        part.mType = shader.mType;
        part.mLength = shader.mText.size();
        sent = platform::sendToHelper(pHelper, &part, sizeof part, pDeadline);
        // An empty text is told by the length 0 in its header; no bytes follow it.
        if (sent == platform::HelperRead::Read && !shader.mText.empty())
            sent = platform::sendToHelper(pHelper, shader.mText.data(), shader.mText.size(), pDeadline);
    }
    return sent;
}

}  // namespace shader_plugin
