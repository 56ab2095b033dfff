// ISF effects of several passes that the benchmarks write into the scratch
// directory themselves (shaders/<name>.ini and shaders/isf/<name>/<name>.fs),
// so that what they measure does not change when the example pack does. Each
// is run by a copy of the library made for it (BenchEnvironment's
// scratchPlugin).
#pragma once

#include <string>

namespace shadeweaver_bench {

// Three passes: a horizontal 9-tap blur of the input into blurH, a vertical
// one of blurH into blurV, both at $WIDTH/2 x $HEIGHT/2 (temporary 8-bit
// buffers, one texture each), then the input mixed with blurV into the
// host's framebuffer; one float input, mixture.
inline constexpr const char* kThreePassesEffect = "ThreePasses";
void writeThreePassesEffect();

// The same program in one pass through the pass runner: blurH and blurV are
// image inputs that the host does not give (transparent black), so that
// the frame has the three-pass effect's three images and only its last
// pass's target, and the difference is the two buffer passes.
inline constexpr const char* kOnePassEffect = "OnePass";
void writeOnePassEffect();

// The buffers whose memory is measured: one buffer, trail, drawn by a first
// pass and shown by a second, at the render size (persistent, sampled by
// the program, so two textures, 8-bit or float) or at half of it
// (temporary, 8-bit, one texture). A bool input, full, sizes it: false
// makes it a few pixels a side (0.003 of the size, never a power of two,
// as the full size is not, so that llvmpipe builds the same code for both),
// true the size itself; the program reads it too (off, it shows the buffer
// with red and blue swapped), so that the plugin has no unused parameter to
// note.
enum class BufferKind { Persistent8Bit, PersistentFloat, HalfSize8Bit };
// Writes the effect of pKind and gives its name.
std::string writeBufferEffect(BufferKind pKind);

}  // namespace shadeweaver_bench
