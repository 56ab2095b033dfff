// What info tells of an ISF plugin beyond its kind, read from the header as
// the plugin reads it: which host input is which image, the passes and the
// buffers they draw into, the imported images and the audio inputs.
#pragma once

#include <string>
#include <vector>

#include "isf/Document.h"

namespace ffgl_host_tool {

// Lines of info's table ("passes       3: ..."), for each of those the file
// has. pFragment is the file's path, which imported images are found from.
std::vector<std::string> describeIsfRun(const std::string& pFragment, const isf::Document& pDocument);

}  // namespace ffgl_host_tool
