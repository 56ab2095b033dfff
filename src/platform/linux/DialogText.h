// The body of a dialog laid out in lines that fit on a screen. SDL's X11
// message box breaks lines only at the text's own newlines and grows as wide
// as its longest line: a long path or sentence would make it wider than the
// screen, its two sides cut off.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Long enough for a sentence to read without too many breaks, short enough
// to read easily: at about 7 pixels a character in the fonts that SDL's box
// takes, it stays under 550 pixels wide, room to spare on an 800-pixel
// screen.
constexpr std::size_t kDialogLineWidth = 72;

// Returns pText with each of its lines longer than pWidth code points of
// UTF-8 broken into lines of at most pWidth: at blanks, which are dropped
// where a line breaks. A word longer than a line is broken after the last
// path separator ('/', or '\' of a Windows path) that fits, or, when none
// does, after as many whole code points as fit. The text's own line breaks
// are kept, and so is the indentation that starts a line; it is repeated on
// the lines it is broken into when it takes less than half a line. Throws
// only std::bad_alloc.
std::string wrapDialogText(std::string_view pText, std::size_t pWidth = kDialogLineWidth);

}  // namespace platform
