// Video written through FFmpeg's libraries: an encoder (libx264 for .mp4,
// .mkv and .mov unless --codec names another), the container's muxer, and
// the first audio stream of an input copied packet by packet, unchanged.
// Y4M goes through the same path, to a file or to standard output.
#pragma once

#include <memory>

#include "ffglhost/MediaOutput.h"

namespace ffglhost {

std::unique_ptr<MediaOutput> openVideoOutput(const OutputOptions& pOptions);

}  // namespace ffglhost
