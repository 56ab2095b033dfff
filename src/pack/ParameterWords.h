// How a plugin.parameter line is read into words, and how its reasons quote
// them: shared by the one-parameter kinds and the compound ones, so that
// every kind splits, quotes and reads numbers alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// The words of pText, separated by blanks and tabs.
std::vector<std::string_view> splitWords(std::string_view pText);

// 'word', as the reasons quote the file's words.
std::string quoted(std::string_view pWord);

// A finite decimal number, the whole word.
std::optional<float> parseNumber(std::string_view pWord);

}  // namespace pack
