// A source set as the shader-check helper reads it: a header, then each
// shader's header and text. Sent piece by piece from the texts where they
// lie, so that a set's files are never held twice for the check.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/HelperProcess.h"
#include "shader_check/Protocol.h"
#include "shader_plugin/SipHash.h"

namespace shader_plugin {

struct RequestShader {
    std::uint32_t mType;  // GL_FRAGMENT_SHADER and the others
    std::string_view mText;
};

class ShaderCheckRequest {
public:
    explicit ShaderCheckRequest(std::vector<RequestShader> pShaders) : mShaders(std::move(pShaders)) {}

    std::size_t shaderCount() const { return mShaders.size(); }
    // The bytes sent, at any stage.
    std::size_t size() const;
    // Keyed by the process's key, over every shader's type and text in order.
    std::uint64_t hash(const SipKey& pKey) const;
    // Sends the request taken to pStage, waiting no later than pDeadline.
    platform::HelperRead send(platform::HelperProcess& pHelper, shader_check::Stage pStage,
                              std::chrono::steady_clock::time_point pDeadline) const noexcept;

private:
    std::vector<RequestShader> mShaders;
};

}  // namespace shader_plugin
