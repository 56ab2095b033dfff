// Arbitrary bytes as what the shader check's helper reads from its pipe:
// the helper's own request reader (src/shader_check/RequestReader.cpp) takes
// request after request from them, as its loop does, until one is not
// taken. Checked on every input:
//   - it never asks for a byte past the input's end, nor for anything once
//     the input said it ended;
//   - what it takes and refuses is what the layout of Protocol.h says: a
//     request taken is, encoded again as the plugin encodes it, exactly
//     the bytes it read; one whose shaders declare more than the limit is
//     refused at the header that declares it, before any of its text;
//   - it allocates in proportion to the bytes that arrived, never to the
//     sizes a request only declares (counted where a sanitizer's allocator
//     lets the fuzzer hear of every allocation).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "shader_check/Protocol.h"
#include "shader_check/RequestReader.h"

// The sanitizers' allocator calls these hooks on every allocation; without
// a sanitizer (a replay in an ordinary build) there are none to install.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace {

using namespace shader_check;

// Each input is read under two limits: one small enough for inputs of a
// few kilobytes to reach it and pass it, and the helper's own, under which
// a text declared long but cut short must cost no more than what came.
constexpr std::uint64_t kLimits[] = {16 * 1024, std::uint64_t{2048} << 20};

bool sHooked = false;
bool sCounting = false;
std::uint64_t sAllocated = 0;

void onAllocation(const volatile void*, std::size_t pSize)
{
    if (sCounting) sAllocated += pSize;
}

void onRelease(const volatile void*) {}

// The bytes of pInput, handed out from the front as the pipe would.
class Pipe {
public:
    explicit Pipe(std::string_view pInput) : mInput(pInput) {}

    bool read(void* pData, std::size_t pSize)
    {
        fuzz::require(!mEnded, "the reader asked for more after the input had ended");
        if (pSize > mInput.size() - mAt) {
            mEnded = true;
            return false;
        }
        if (pSize > 0) std::memcpy(pData, mInput.data() + mAt, pSize);
        mAt += pSize;
        return true;
    }

    std::size_t at() const { return mAt; }

private:
    std::string_view mInput;
    std::size_t mAt = 0;
    bool mEnded = false;
};

template <class T>
std::optional<T> fieldAt(std::string_view pInput, std::size_t pAt)
{
    if (pAt > pInput.size() || pInput.size() - pAt < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, pInput.data() + pAt, sizeof(T));
    return value;
}

// What the layout makes of the request at pAt, worked out from its headers
// alone: whether it is taken or refused as too large.
std::optional<RequestRead> verdictByLayout(std::string_view pInput, std::size_t pAt, std::uint64_t pLimit)
{
    const std::optional<RequestHeader> header = fieldAt<RequestHeader>(pInput, pAt);
    if (!header || header->mMagic != kRequestMagic || header->mStage > kDraw) return RequestRead::Ended;
    if (std::uint64_t{header->mShaderCount} * sizeof(ShaderHeader) > pLimit) return RequestRead::TooLarge;
    std::uint64_t left = pLimit - std::uint64_t{header->mShaderCount} * sizeof(ShaderHeader);
    std::size_t at = pAt + sizeof(RequestHeader);
    for (std::uint32_t i = 0; i < header->mShaderCount; ++i) {
        const std::optional<ShaderHeader> part = fieldAt<ShaderHeader>(pInput, at);
        if (!part) return RequestRead::Ended;
        if (part->mLength > left) return RequestRead::TooLarge;
        left -= part->mLength;
        at += sizeof(ShaderHeader);
        if (pInput.size() - at < part->mLength) return RequestRead::Ended;
        at += static_cast<std::size_t>(part->mLength);
    }
    return RequestRead::Taken;
}

// The request as ShaderCheckRequest::send (src/shader_plugin/
// ShaderCheckRequest.cpp) writes it, field by field; the reserved word,
// which the reader does not keep, is taken from the input.
std::string encoded(const std::vector<ShaderText>& pShaders, Stage pStage, std::string_view pInput, std::size_t pAt)
{
    RequestHeader header;
    header.mShaderCount = static_cast<std::uint32_t>(pShaders.size());
    header.mStage = pStage;
    std::string request(reinterpret_cast<const char*>(&header), sizeof header);
    std::size_t at = pAt + sizeof header;
    for (const ShaderText& shader : pShaders) {
        ShaderHeader part;
        part.mType = shader.mType;
        part.mReserved = fieldAt<ShaderHeader>(pInput, at).value_or(ShaderHeader{}).mReserved;
        part.mLength = shader.mText.size();
        request.append(reinterpret_cast<const char*>(&part), sizeof part);
        request.append(shader.mText);
        at += sizeof part + shader.mText.size();
    }
    return request;
}

// Reads request after request of pInput under pLimit, as the helper's loop
// does, checking each.
void readAll(std::string_view pInput, std::uint64_t pLimit)
{
    Pipe pipe(pInput);
    const ReadBytes read = [&pipe](void* pBuffer, std::size_t pLength) { return pipe.read(pBuffer, pLength); };
    std::vector<ShaderText> shaders;
    Stage stage = kCompile;
    while (true) {
        const std::size_t start = pipe.at();
        const std::optional<RequestRead> expected = verdictByLayout(pInput, start, pLimit);
        sAllocated = 0;
        sCounting = true;
        const RequestRead verdict = readRequest(read, pLimit, shaders, stage);
        sCounting = false;
        const std::size_t consumed = pipe.at() - start;
        fuzz::require(pipe.at() <= pInput.size(), "the reader went past the input");
        if (verdict != expected)
            fuzz::fail("the reader's verdict is not the layout's, for the request at byte " + std::to_string(start) +
                       " under a limit of " + std::to_string(pLimit) + " bytes");
        // All it allocated on the way, freed or not: a text's pieces and
        // copies, a few times its length, the first piece of a text cut
        // short, and the shaders' vector, whose 40 bytes an entry for the
        // 16 of a header double as it grows, 5 bytes a byte read twice over.
        if (sHooked && sAllocated > 16 * consumed + 64 * 1024 + 4096)
            fuzz::fail("the reader allocated " + std::to_string(sAllocated) + " bytes for a request of " +
                       std::to_string(consumed) + " bytes read");
        if (verdict == RequestRead::TooLarge) {
            // Nothing of the text at fault is read: at most its header.
            const std::size_t readTexts = consumed - sizeof(RequestHeader) - shaders.size() * sizeof(ShaderHeader);
            std::size_t taken = 0;
            for (const ShaderText& shader : shaders) taken += shader.mText.size();
            fuzz::require(readTexts == taken || readTexts == taken + sizeof(ShaderHeader),
                          "a request too large was read past the header that declares too much");
        }
        if (verdict != RequestRead::Taken) return;
        fuzz::require(encoded(shaders, stage, pInput, start) == pInput.substr(start, consumed),
                      "a request taken is not the bytes it was read from");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::keepReportsOnStartingStderr();
    if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        sHooked = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    const std::string_view input(reinterpret_cast<const char*>(pData), pSize);
    for (const std::uint64_t limit : kLimits) readAll(input, limit);
    return 0;
}
