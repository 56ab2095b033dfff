// render's guard against writing over its own inputs: `-i clip.mp4 -o
// clip.mp4` would replace the video with its first frames, and a link, a
// hard link, another spelling of the path or a numbered output that runs
// into an input's file name does the same less visibly.
#pragma once

#include <string>
#include <vector>

#include "ffglhost/MediaInput.h"
#include "ffglhost/MediaOutput.h"

namespace ffglhost {

// Throws HostError (Usage), naming both, when a file that pOutput would
// write exists now and is a file that one of pInputs reads
// (InputInfo::mFiles): the same regular file by device and inode, links
// followed, so that any name or link of it counts and names alone decide
// nothing. Call it before the output is opened.
void refuseOutputOverInputs(const OutputOptions& pOutput, const std::vector<const InputInfo*>& pInputs);

}  // namespace ffglhost
