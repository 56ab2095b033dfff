/*
 * Words what the user reads when a text file cannot be taken: a read status and the kind of file
 * give a sentence, which is then set below the file's path.
 */
#include "pack/TextFiles.h"

namespace pack {

// The texts below name the limits.
static_assert(kIniFileLimit == 8'388'608 && kShaderFileLimit == 67'108'864);

std::string unreadableReason(platform::FileReadStatus pStatus, TextFileKind pKind)
{
    using platform::FileReadStatus;
    const bool ini = pKind == TextFileKind::Ini;
    switch (pStatus) {
    case FileReadStatus::Read:
    case FileReadStatus::NotFound:
    case FileReadStatus::NotRegular:
        // No reason to add; cannotOpenText then shows the path alone.
        return {};
    case FileReadStatus::Denied:
        return "You may not read this file (permission denied).";
    case FileReadStatus::WouldBlock:
        return "Reading this file would wait: it is not an ordinary file on disk, or another program holds it.";
    case FileReadStatus::TooLarge:
        return ini ? "The file is larger than 8 MiB (8,388,608 bytes), the most an ini file may hold."
                   : "The file is larger than 64 MiB (67,108,864 bytes), the most a shader file may hold.";
    case FileReadStatus::ReadError:
        return "The system failed to read this file.";
    case FileReadStatus::OutOfMemory:
        return "There was not enough memory to read this file.";
    }
    // Reached only by a value that no case names. Without a default case, compilers can warn of a
    // status left out above.
    return {};
}

std::string cannotOpenText(const std::string& pPath, const std::string& pReason)
{
    return pReason.empty() ? pPath : pPath + "\n" + pReason;
}

}  // namespace pack
