// Inputs of still image files read with stb: one file, a numbered sequence
// given as a printf pattern, or the image files of a folder in name order.
#pragma once

#include <memory>
#include <string>

#include "ffglhost/MediaInput.h"

namespace ffglhost {

std::unique_ptr<MediaInput> openImageFile(const std::string& pPath);
// The files pPattern gives for consecutive numbers, starting at the first
// of 0 to 4 that exists, as FFmpeg's image sequences do.
std::unique_ptr<MediaInput> openImagePattern(const std::string& pPattern);
std::unique_ptr<MediaInput> openImageFolder(const std::string& pFolder);

}  // namespace ffglhost
