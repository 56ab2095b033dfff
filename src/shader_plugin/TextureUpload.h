// The plugin's own textures: made in the host's context without leaving a
// trace of it in the host's unpacking state, and read back by the host's
// draws exactly as the pixels given.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace shader_plugin {

// A 2D texture of pWidth x pHeight in pFormat, linear and clamped to its
// edges, left bound to the active unit; pPixels (RGBA rows of pType,
// packed, bottom row first) may be null for an empty one. Meanwhile the
// host's unpacking (alignment, row length, skips, a bound pixel buffer) is
// set aside, and put back after.
GLuint makeTexture(GLint pFormat, std::uint32_t pWidth, std::uint32_t pHeight, GLenum pType, const void* pPixels);

}  // namespace shader_plugin
