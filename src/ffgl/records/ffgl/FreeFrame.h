// The FreeFrame GL 1.5 calling interface: function codes, call words, replies
// and the records that cross between host and plugin. Shared by plugins built
// on this framework and by hosts that load them; it depends on nothing else.
#pragma once

#include <cstdint>

namespace ffgl {

// A host calls plugMain(code, input word, instance word) and gets one word
// back. On 64-bit platforms the input word, the instance word and the reply
// are pointer-wide: they carry either an address (full width) or a 32-bit
// number in their low half. Hosts fill only the low half for numbers, so
// the upper half of a numeric argument is undefined and must be ignored.
using Word = std::uintptr_t;

// Status and number replies are 32-bit values, zero-extended to a Word.
constexpr Word FF_SUCCESS = 0;
constexpr Word FF_FAIL = 0xFFFFFFFFu;

// The numeric argument a host put in a word.
constexpr std::uint32_t low32(Word pWord) { return static_cast<std::uint32_t>(pWord); }

template <class T>
T* asAddress(Word pWord) { return reinterpret_cast<T*>(pWord); }

template <class T>
Word fromAddress(T* pAddress) { return reinterpret_cast<Word>(pAddress); }

// Function codes, compared as unsigned 32-bit numbers.
enum class Code : std::uint32_t {
    GetInfo = 0,
    Initialise = 1,
    Deinitialise = 2,
    ProcessFrame = 3,
    GetNumParameters = 4,
    GetParameterName = 5,
    GetParameterDefault = 6,
    GetParameterDisplay = 7,
    SetParameter = 8,
    GetParameter = 9,
    GetPluginCaps = 10,
    Instantiate = 11,
    Deinstantiate = 12,
    GetExtendedInfo = 13,
    ProcessFrameCopy = 14,
    GetParameterType = 15,
    GetInputStatus = 16,
    ProcessOpenGL = 17,
    InstantiateGL = 18,
    DeinstantiateGL = 19,
    SetTime = 20,
};
constexpr std::uint32_t kLastCode = 20;

// Plugin types.
constexpr std::uint32_t FF_EFFECT = 0;
constexpr std::uint32_t FF_SOURCE = 1;

// Capability numbers of code 10.
enum class Capability : std::uint32_t {
    Process16Bit = 0,
    Process24Bit = 1,
    Process32Bit = 2,
    ProcessFrameCopy = 3,
    ProcessOpenGL = 4,
    SetTime = 5,
    MinimumInputFrames = 10,
    MaximumInputFrames = 11,
};

// Parameter type numbers.
enum ParamType : std::uint32_t {
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_ALPHA = 11,
    FF_TYPE_TEXT = 100,
};

// The records' fields keep the format's own names.
// NOLINTBEGIN(readability-identifier-naming)

// Reply of code 0 (get info).
struct PluginInfoStruct {
    std::uint32_t APIMajorVersion;
    std::uint32_t APIMinorVersion;
    char PluginUniqueID[4];  // no terminator
    char PluginName[16];     // zero-filled; no terminator when all 16 are used
    std::uint32_t PluginType;
};
static_assert(sizeof(PluginInfoStruct) == 32);

// Reply of code 13 (get extended info).
struct PluginExtendedInfoStruct {
    std::uint32_t PluginMajorVersion;
    std::uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    std::uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// Input of code 18 (instantiate GL).
struct ViewportStruct {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
};
static_assert(sizeof(ViewportStruct) == 16);

// Input of code 8 (set parameter). The new value is a pointer-wide word: the
// address of a text for text parameters, the bits of a 32-bit float in its
// low half for every other type.
struct SetParameterStruct {
    std::uint32_t ParameterNumber;
    Word NewParameterValue;
};

// One input texture of code 17 (process OpenGL).
struct TextureStruct {
    std::uint32_t Width;           // image size, in texels
    std::uint32_t Height;
    std::uint32_t HardwareWidth;   // allocated size, may be larger than the image
    std::uint32_t HardwareHeight;
    std::uint32_t Handle;          // a GL_TEXTURE_2D name
};
static_assert(sizeof(TextureStruct) == 20);

// Input of code 17 (process OpenGL).
struct ProcessOpenGLStruct {
    std::uint32_t numInputTextures;
    TextureStruct** inputTextures;
    std::uint32_t HostFBO;         // the host's framebuffer; informative only
};

// NOLINTEND(readability-identifier-naming)

// The exported entry point's type.
using PlugMainFunction = Word (*)(std::uint32_t pCode, Word pInput, Word pInstance);
constexpr const char* kEntryPointName = "plugMain";

}  // namespace ffgl
