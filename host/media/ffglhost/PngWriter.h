// PNG files written through libpng a row at a time, straight from the image:
// no filtered copy of the whole frame and no whole file in memory first, as
// writers that compress into a buffer need. Several run at once for a
// sequence of large frames, so that what each holds matters.
#pragma once

#include <string>

#include "ffglhost/Image.h"

namespace ffglhost {

// Writes pImage to pPath with one fixed row filter ("sub") and light
// compression: several times faster than searching every filter at a high
// level, for files some 20% larger. False, with pPath removed, when the
// file cannot be written; pReason then says why.
bool writePngFile(const Image& pImage, const std::string& pPath, std::string& pReason);

}  // namespace ffglhost
