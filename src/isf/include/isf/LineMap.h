// Where each line of generated GLSL came from, so that a compiler's log
// names the lines of the user's own file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace isf {

struct LineMap {
    // mFileLine[i] is the file's line of generated line i + 1; 0 for a
    // line the translation wrote.
    std::vector<int> mFileLine;
    // mPart[i] is which of several files concatenated generated line i + 1
    // came from, counted from 0; empty when the text is one file's.
    std::vector<int> mPart = {};

    // The file's line of generated line pLine (from 1); a line of the
    // translation's own counts as the file's first, whose header declared
    // what it holds.
    int fileLineOf(int pLine) const;
    // The file of generated line pLine: 0 for one file's text.
    int partOf(int pLine) const;
};

// pLog with the line numbers of the forms compilers write ("0:12(5):" of
// Mesa, "0(12) :" of NVIDIA's, "ERROR: 0:12:" of AMD's and Intel's) put
// into the file's lines. Anything else is left as it was.
std::string mapLogLines(std::string_view pLog, const LineMap& pMap);

// The file (pMap's part) that the first line of pLog naming a line is
// about, so that an alert can be captioned with it; 0 when none names one.
int firstLoggedPart(std::string_view pLog, const LineMap& pMap);

}  // namespace isf
