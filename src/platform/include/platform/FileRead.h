// Reading a whole file that must be an ordinary file on disk: with a size
// limit, and without ever waiting. Paths are relative to the current
// directory.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class FileReadStatus {
    Read,         // the whole file is in the content
    NotFound,     // nothing is there, or the path cannot name a file
    NotRegular,   // a folder, pipe, device or socket: not even opened
    Denied,       // the user may not read it
    WouldBlock,   // opening or reading it would wait: a file of the kernel
                  // that waits for events, or another program holds it
    TooLarge,     // it holds more than the limit
    ReadError,    // the system reported an error while reading
    OutOfMemory,  // no memory for the content
};

// Reads the file at pPath into pContent, replacing what it held, when it is
// a regular file (or a link to one) of at most pLimit bytes; otherwise says
// why not and leaves pContent empty. The file is looked at before it is
// opened and opened so that nothing can block (O_NONBLOCK on Linux), its
// descriptor is checked again, and at most pLimit + 1 bytes are ever read:
// a file whose size the system does not know (/proc, /sys) is refused as
// too large once it has given more than the limit.
FileReadStatus readRegularFile(const std::string& pPath, std::size_t pLimit, std::string& pContent) noexcept;

}  // namespace platform
