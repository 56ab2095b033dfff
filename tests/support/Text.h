// Counting in what a test read back: standard error, a log, a file. Plain
// standard C++, so that the Windows tests built with mingw take it too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

// How often pPiece is in pText. The search steps one character past each
// find, so overlapping pieces count each: every test counted so before
// sharing this, and the pieces they count never overlap themselves anyway.
inline int occurrences(std::string_view pText, std::string_view pPiece)
{
    int count = 0;
    for (std::size_t at = pText.find(pPiece); at != std::string_view::npos; at = pText.find(pPiece, at + 1)) ++count;
    return count;
}

// The lines of the file at pPath; 0 for a file not there yet, as a log the
// helper has not begun.
inline int linesIn(const std::filesystem::path& pPath)
{
    std::ifstream in(pPath);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

}  // namespace test_support
