// FFmpeg's output through a file descriptor that the host opened itself (a
// WholeFile's temporary), seekable, so that muxers can go back and fill in
// their headers (MP4's index, Matroska's duration) as with a named file.
#pragma once

struct AVIOContext;

namespace ffglhost {

// An AVIOContext writing to pFile, which stays the caller's to close.
// Write errors show as the muxer's, with the system's reason (ENOSPC).
AVIOContext* openDescriptorIo(int pFile);
// Frees what openDescriptorIo made (after avio_flush, if wanted); null is fine.
void freeDescriptorIo(AVIOContext*& pIo);

}  // namespace ffglhost
