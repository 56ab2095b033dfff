// PNG or JPEG files, one per frame, encoded by a pool of worker threads:
// compressing an image takes far longer than drawing it.
#pragma once

#include <memory>

#include "ffglhost/MediaOutput.h"

namespace ffglhost {

std::unique_ptr<MediaOutput> openImageFilesOutput(const OutputOptions& pOptions);

}  // namespace ffglhost
