// FFmpeg's output through a file descriptor that the host opened itself (a
// WholeFile's temporary), seekable, so that muxers can go back and fill in
// their headers (MP4's index, Matroska's duration) as with a named file.
#pragma once

#include <cstddef>

struct AVIOContext;

namespace ffglhost {

// Writes all pSize bytes of pData to pFile, again after a signal: 0, or the
// errno of the write that failed (EIO for one that wrote nothing), for the
// caller to word.
int writeAll(int pFile, const void* pData, std::size_t pSize);

// An AVIOContext writing to pFile, which stays the caller's to close.
// Write errors show as the muxer's, with the system's reason (ENOSPC).
AVIOContext* openDescriptorIo(int pFile);
// Frees what openDescriptorIo made (after avio_flush, if wanted); null is fine.
void freeDescriptorIo(AVIOContext*& pIo);

}  // namespace ffglhost
