// Texts cut to the fixed fields hosts show (a parameter's 16 bytes, the
// plugin's name and identifier), without splitting a UTF-8 character.
#pragma once

#include <cstddef>
#include <string_view>

namespace pack {

// How many bytes of pText fit into a field of pLimit bytes without splitting
// a UTF-8 character: all of a text that fits, else pLimit or less. Bytes
// that are not UTF-8 are cut where the limit falls.
std::size_t utf8CutLength(std::string_view pText, std::size_t pLimit);

}  // namespace pack
