// What the preview feeds the plugin: one image, the images of a folder or
// of a pattern (shots/*.png) in a loop, a frame each, or a test pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffglhost/Image.h"

namespace ffgl_host_tool {

// pInput empty: one test pattern of pWidth x pHeight. A folder gives its
// files that read as images, by name; a pattern with * ? or [ is expanded.
// Throws HostError (Image) when nothing readable is found, naming pOption.
std::vector<ffglhost::Image> loadPreviewInputs(const std::string& pInput, std::uint32_t pWidth,
                                               std::uint32_t pHeight, const std::string& pOption = "--input");

}  // namespace ffgl_host_tool
