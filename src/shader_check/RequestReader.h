// Reading the plugin's requests (Protocol.h) apart from the pipe they come
// through, so that the helper and the fuzzer that feeds it arbitrary bytes
// run the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "shader_check/Protocol.h"
#include "SourceSet.h"

namespace shader_check {

enum class RequestRead {
    Taken,     // pShaders and pStage hold the request
    Ended,     // the input ended, or holds a request this build cannot read
    TooLarge,  // its shaders come to more than the limit
};

// Fills pData whole, or answers false at the end of the input.
using ReadBytes = std::function<bool(void* pData, std::size_t pSize)>;

// Reads one request through pRead. Its shaders, headers and texts, may come
// to pLimit bytes: a request declaring more could not be held within the
// helper's memory limit anyway, and is refused at the header that declares
// it, before any of its text is read. Memory grows with the bytes that
// arrived, never with sizes a request only declares: a request cut short
// costs no more than what came of it.
RequestRead readRequest(const ReadBytes& pRead, std::uint64_t pLimit, std::vector<ShaderText>& pShaders,
                        Stage& pStage);

}  // namespace shader_check
