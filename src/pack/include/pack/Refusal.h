// Why the pack format refuses a file: what the plugin alerts and what
// ffgl-host reports, in the same words.
#pragma once

#include <cstddef>
#include <string>

namespace pack {

struct Refusal {
    std::string mFile;      // the file as it was opened; empty for a text parsed alone
    std::size_t mLine = 0;  // the line at fault, from 1; 0 when no one line is
    // What is wrong and what to do, naming the line, key or value as far as
    // the reader can tell; a few hundred characters at most. For a file
    // that is there but cannot be read, why (see unreadableReason); empty
    // when there is no file.
    std::string mReason;

    bool operator==(const Refusal&) const = default;
};

}  // namespace pack
