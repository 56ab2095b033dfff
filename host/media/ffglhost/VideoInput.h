// Inputs decoded by FFmpeg's libraries: video files and animated images of
// any format libavformat knows, and Y4M or raw RGBA on standard input.
#pragma once

#include <memory>
#include <string>

#include "ffglhost/MediaInput.h"

namespace ffglhost {

std::unique_ptr<MediaInput> openVideoFile(const std::string& pPath);
std::unique_ptr<MediaInput> openStandardInput(const InputOptions& pOptions);

// FFmpeg's text for one of its error codes.
std::string ffmpegErrorText(int pCode);

}  // namespace ffglhost
