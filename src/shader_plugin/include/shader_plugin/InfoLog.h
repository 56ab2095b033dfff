// Compile and link logs as the user sees them: read whole, at the length the
// driver gives, and cut to the alert's limit at a line end, with a marker
// that says how much was left out, so that no line is shown half.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <string>

namespace shader_plugin {

// What an alert shows of a log at most: 1023 characters.
inline constexpr std::size_t kInfoLogLimit = 1023;

// pLog unchanged when it fits in pLimit characters; otherwise its first
// lines, then "[N more lines (M characters) left out]" on a line of its own,
// all within pLimit. A first line longer than that is cut at a space.
std::string cutAtLineEnd(const std::string& pLog, std::size_t pLimit = kInfoLogLimit);

// The whole log of a shader or a program (context current), cut as above.
std::string shaderInfoLog(GLuint pShader);
std::string programInfoLog(GLuint pProgram);

}  // namespace shader_plugin
