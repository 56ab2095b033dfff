#include "DialogText.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kPathSeparators = "/\\";

// Every byte of UTF-8 that is not one starts a code point; so does any byte
// of a text that is not UTF-8, which is then counted, and never cut, byte by
// byte.
bool continuesCodePoint(char pByte) { return (static_cast<unsigned char>(pByte) & 0xC0) == 0x80; }

std::size_t codePoints(std::string_view pText)
{
    return static_cast<std::size_t>(
        std::count_if(pText.begin(), pText.end(), [](char pByte) { return !continuesCodePoint(pByte); }));
}

// The length in bytes of the first pCount code points of pText, or of all of
// it when it has fewer.
std::size_t bytesOfCodePoints(std::string_view pText, std::size_t pCount)
{
    std::size_t end = 0;
    for (; end < pText.size(); ++end) {
        if (continuesCodePoint(pText[end])) continue;
        if (pCount == 0) break;
        --pCount;
    }
    return end;
}

// Where a word longer than pRoom code points is cut: after the last path
// separator among them, which keeps the names of a path whole, else after
// them all. Separators are ASCII, so a cut after one never splits a code
// point.
std::size_t cutOfLongWord(std::string_view pWord, std::size_t pRoom)
{
    const std::size_t fitting = bytesOfCodePoints(pWord, pRoom);
    const std::size_t separator = pWord.substr(0, fitting).find_last_of(kPathSeparators);
    return separator != std::string_view::npos ? separator + 1 : fitting;
}

// Lays out one line of the text, word by word, in lines of the wrapped text.
class LineLayout {
public:
    LineLayout(std::string& pWrapped, std::string_view pIndent, std::size_t pWidth)
        : mWrapped(pWrapped), mIndent(pIndent), mWidth(pWidth), mColumn(codePoints(pIndent))
    {
        mWrapped += pIndent;
    }

    // A word with the blanks before it; an empty word is the line's last
    // blanks, kept only where they fit.
    void add(std::string_view pBlanks, std::string_view pWord)
    {
        const std::size_t length = codePoints(pBlanks) + codePoints(pWord);
        if (mColumn + length <= mWidth) {
            append(pBlanks);
            append(pWord);
            mHasWord = mHasWord || !pWord.empty();
            return;
        }
        if (pWord.empty()) return;
        if (mHasWord) breakLine();
        addAtLineStart(pWord);
    }

private:
    // The line holds no word yet, at most the indentation: a word that does
    // not fit on it fits on no other either.
    void addAtLineStart(std::string_view pWord)
    {
        while (mColumn + codePoints(pWord) > mWidth) {
            const std::size_t cut = cutOfLongWord(pWord, mWidth - mColumn);
            append(pWord.substr(0, cut));
            breakLine();
            pWord.remove_prefix(cut);
        }
        append(pWord);
        mHasWord = true;
    }

    void breakLine()
    {
        mWrapped += '\n';
        mWrapped += mIndent;
        mColumn = codePoints(mIndent);
        mHasWord = false;
    }

    void append(std::string_view pText)
    {
        mWrapped += pText;
        mColumn += codePoints(pText);
    }

    std::string& mWrapped;
    std::string_view mIndent;
    std::size_t mWidth;
    std::size_t mColumn;
    bool mHasWord = false;
};

void wrapLine(std::string_view pLine, std::size_t pWidth, std::string& pWrapped)
{
    const std::size_t indentEnd = std::min(pLine.find_first_not_of(kBlanks), pLine.size());
    // An indentation of half a line or more would leave its continuation
    // lines too little room: it is then blanks like any others, before the
    // first word. What remains for a word is never less than one code point.
    const bool keepsIndent = codePoints(pLine.substr(0, indentEnd)) < pWidth / 2;
    std::size_t position = keepsIndent ? indentEnd : 0;
    LineLayout layout(pWrapped, pLine.substr(0, position), pWidth);
    while (position < pLine.size()) {
        const std::size_t wordStart = std::min(pLine.find_first_not_of(kBlanks, position), pLine.size());
        const std::size_t wordEnd = std::min(pLine.find_first_of(kBlanks, wordStart), pLine.size());
        layout.add(pLine.substr(position, wordStart - position), pLine.substr(wordStart, wordEnd - wordStart));
        position = wordEnd;
    }
}

}  // namespace

std::string wrapDialogText(std::string_view pText, std::size_t pWidth)
{
    const std::size_t width = std::max<std::size_t>(pWidth, 1);
    std::string wrapped;
    wrapped.reserve(pText.size());
    for (std::size_t start = 0;;) {
        const std::size_t end = pText.find('\n', start);
        wrapLine(pText.substr(start, end - start), width, wrapped);
        if (end == std::string_view::npos) break;
        wrapped += '\n';
        start = end + 1;
    }
    return wrapped;
}

}  // namespace platform
