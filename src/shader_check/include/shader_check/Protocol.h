// What the plugin and its shader-check helper say to each other over the
// helper's two pipes. Both ends are built from this one header, so the
// layout is whatever this compiler makes of it; the helper is never fed by
// another build than the library beside it.
//
// Plugin to helper, once per source set:
//   RequestHeader, then per shader a ShaderHeader and its text (no NUL).
// Helper to plugin: one byte, kReady once its context exists (or
//   kNoContext, and it ends), then for each request one verdict byte per
//   step as the step ends: each shader's compile in order, then (at kLink
//   and kDraw) the link, then (at kDraw) the draw. A failed step is the
//   request's last, so that the plugin can compile each shader while the
//   helper is at the next.
#pragma once

#include <cstdint>

namespace shader_check {

inline constexpr std::uint32_t kRequestMagic = 0x4B435753;  // "SWCK"

struct RequestHeader {
    std::uint32_t mMagic = kRequestMagic;
    std::uint32_t mShaderCount = 0;
    std::uint32_t mStage = 0;  // how far to go: a Stage
};

// How far a request takes its source set. Compiling and linking are what a
// build does; llvmpipe compiles a program's machine code only when it first
// draws with it, so drawing is checked apart, before the instance's first
// frame, instead of making every build wait for it.
enum Stage : std::uint32_t {
    kCompile = 0,  // compile each shader
    kLink = 1,     // compile, and link the shaders into a program
    kDraw = 2,     // compile, link, and draw once with the program
};

struct ShaderHeader {
    std::uint32_t mType = 0;  // GL_VERTEX_SHADER and the others
    std::uint32_t mReserved = 0;
    std::uint64_t mLength = 0;
};

enum Reply : std::uint8_t {
    kReady = 'R',
    kNoContext = 'X',
    kPassed = 'P',       // the step went through
    kFailed = 'F',       // the compiler or linker gave a log: the host may take the step to show it
    kOutOfMemory = 'M',  // an allocation was refused on the way; the helper ends
};

// Exit statuses of a helper that ended itself: it had no memory left, or a
// source set took longer than its time limit (a second guard behind the
// plugin's own wait, for a host that is gone).
inline constexpr int kExitOutOfMemory = 3;
inline constexpr int kExitOutOfTime = 4;

}  // namespace shader_check
