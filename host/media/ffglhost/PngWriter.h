// PNG files written through libpng a row at a time, straight from the image:
// no filtered copy of the whole frame and no whole file in memory first, as
// writers that compress into a buffer need. Several run at once for a
// sequence of large frames, so that what each holds matters.
#pragma once

#include <cstdio>
#include <string>

#include "ffglhost/Image.h"

namespace ffglhost {

// Writes pImage to pFile with one fixed row filter ("sub") and zlib's level
// 3: twice as fast as its default level 6 on rendered frames, and only some
// 6% slower than level 1 for files 40% smaller. False when it cannot be
// written; pReason then says why. pFile stays the caller's to close.
bool writePng(const Image& pImage, std::FILE* pFile, std::string& pReason);

}  // namespace ffglhost
