// The two changes made to an ISF file's GLSL before it is compiled, both
// keeping every line where it was: its #version and #extension lines are
// taken out (left blank) to stand before the declarations, and each call of
// an IMG_ function becomes a call of the translation's own function with the
// image's size and extent. Comments are read over, never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace isf {

struct Directive {
    int mLine = 0;      // in the file, from 1
    std::string mText;  // the whole line, without its line end
};

struct ScannedSource {
    std::string mText;                 // the file with the changes above
    std::optional<Directive> mVersion;
    std::vector<Directive> mExtensions;
    // Whether the text uses what GLSL 1.20 lacks: unsigned integers,
    // bitwise operators, %, texelFetch, textureSize, switch.
    bool mNeedsLaterGlsl = false;
    // The translation's functions that the rewritten calls use
    // ("isf_pixel", ...), so that a stage declares only those: a vertex
    // stage that declared isf_this_pixel unasked would read its own output.
    std::vector<std::string> mFunctions;
};

struct ScanFault {
    int mLine = 0;
    std::string mReason;
};

// pImages are the names an IMG_ call may take. Returns the fault of the
// first call that names no image, or takes no image name.
std::optional<ScanFault> scanSource(std::string_view pText, const std::vector<std::string>& pImages,
                                    ScannedSource& pScanned);

}  // namespace isf
