// A pack's two kinds of text file, the INI and the shader sources: how
// large they may be, and what the user is told when one cannot be taken.
// Both are read with platform::readRegularFile, by the plugin and the tool
// alike.
#pragma once

#include <cstddef>
#include <string>

#include "platform/FileRead.h"

namespace pack {

// Named in docs/reliability.md. The INI's is far above any real pack
// (100,000 shader lines take under 5 MiB); the shaders' above the largest
// generated source a user is likely to write.
constexpr std::size_t kIniFileLimit = 8u * 1024 * 1024;
constexpr std::size_t kShaderFileLimit = 64u * 1024 * 1024;

enum class TextFileKind { Ini, Shader };

// Why a file that is there cannot be taken, as one sentence for the second
// line of a "Can't open ..." alert; empty when nothing is there to be read
// (missing, or a folder, pipe or device), when the path alone says it.
std::string unreadableReason(platform::FileReadStatus pStatus, TextFileKind pKind);

// The text of a "Can't open ..." alert: the path, then the reason, if any,
// on a line of its own.
std::string cannotOpenText(const std::string& pPath, const std::string& pReason);

}  // namespace pack
