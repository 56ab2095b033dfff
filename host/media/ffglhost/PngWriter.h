// PNG files written through libpng a row at a time, straight from the image:
// no filtered copy of the whole frame and no whole file in memory first, as
// writers that compress into a buffer need. Several run at once for a
// sequence of large frames, so that what each holds matters.
#pragma once

#include <string>

#include "ffglhost/Image.h"

namespace ffglhost {

// Writes pImage to pPath with one fixed row filter ("sub") and zlib's level
// 3: twice as fast as its default level 6 on rendered frames, and only some
// 6% slower than level 1 for files 40% smaller. False, with pPath removed,
// when the file cannot be written; pReason then says why.
bool writePngFile(const Image& pImage, const std::string& pPath, std::string& pReason);

}  // namespace ffglhost
