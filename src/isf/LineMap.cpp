/*
 * Rewrites a GLSL compiler's log so that its line numbers, which count the generated source, name
 * lines of the user's file instead. mapLogLines and firstLoggedPart go through the log line by
 * line, let findLineNumber locate the number and look it up in the LineMap. Lines in an unknown
 * form are copied unchanged.
 */
#include "isf/LineMap.h"
#include "GlslCharacters.h"

namespace isf {
namespace {

// The digits starting at pAt, and where they end; pEnd == pAt when none.
int readNumber(std::string_view pText, std::size_t pAt, std::size_t& pEnd)
{
    // Nine digits at most, so the value fits an int. In a longer run the tenth digit stands where
    // findLineNumber wants a separator, and the line is taken as having no number.
    long value = 0;
    pEnd = pAt;
    while (pEnd < pText.size() && isDigit(pText[pEnd]) && pEnd - pAt < 9) value = value * 10 + (pText[pEnd++] - '0');
    return static_cast<int>(value);
}

// In one line of a log: the position and length of the line number, if the
// line starts with one of the known forms.
bool findLineNumber(std::string_view pLine, std::size_t& pAt, std::size_t& pLength)
{
    // In "ERROR: 0:12: text" the prefix ends at 7, the 0 is read there, and the result is position
    // 9 with length 2. "0(12) : text" gives position 2 and length 2.
    std::size_t start = 0;
    for (const std::string_view prefix : {"ERROR: ", "WARNING: ", "error: ", "warning: "})
        if (pLine.starts_with(prefix)) {
            start = prefix.size();
            break;
        }
    std::size_t end = 0;
    readNumber(pLine, start, end);
    if (end == start || end >= pLine.size()) return false;
    const char separator = pLine[end];
    if (separator != ':' && separator != '(') return false;
    std::size_t numberEnd = 0;
    readNumber(pLine, end + 1, numberEnd);
    if (numberEnd == end + 1 || numberEnd >= pLine.size()) return false;
    // "S:L(" and "S:L:" after a colon, "S(L)" after a parenthesis.
    const char after = pLine[numberEnd];
    if (separator == ':' && after != '(' && after != ':') return false;
    if (separator == '(' && after != ')') return false;
    pAt = end + 1;
    pLength = numberEnd - pAt;
    return true;
}

}  // namespace

int LineMap::fileLineOf(int pLine) const
{
    // A number outside the map is handed back as it came.
    if (pLine < 1 || static_cast<std::size_t>(pLine) > mFileLine.size()) return pLine;
    const int line = mFileLine[static_cast<std::size_t>(pLine - 1)];
    return line == 0 ? 1 : line;
}

int LineMap::partOf(int pLine) const
{
    if (pLine < 1 || static_cast<std::size_t>(pLine) > mPart.size()) return 0;
    return mPart[static_cast<std::size_t>(pLine - 1)];
}

// The first line with a readable number decides, whatever part it yields; 0 also answers a log
// without one.
int firstLoggedPart(std::string_view pLog, const LineMap& pMap)
{
    std::size_t start = 0;
    while (start < pLog.size()) {
        std::size_t end = pLog.find('\n', start);
        // The line break stays with its line, so the copied log keeps its layout, and a last line
        // without one is still read.
        end = end == std::string_view::npos ? pLog.size() : end + 1;
        std::size_t at = 0;
        std::size_t length = 0;
        if (findLineNumber(pLog.substr(start, end - start), at, length)) {
            std::size_t ignored = 0;
            return pMap.partOf(readNumber(pLog.substr(start, end - start), at, ignored));
        }
        start = end;
    }
    return 0;
}

std::string mapLogLines(std::string_view pLog, const LineMap& pMap)
{
    std::string mapped;
    mapped.reserve(pLog.size());
    std::size_t start = 0;
    while (start < pLog.size()) {
        std::size_t end = pLog.find('\n', start);
        end = end == std::string_view::npos ? pLog.size() : end + 1;
        const std::string_view line = pLog.substr(start, end - start);
        std::size_t at = 0;
        std::size_t length = 0;
        if (findLineNumber(line, at, length)) {
            std::size_t ignored = 0;
            const int generated = readNumber(line, at, ignored);
            mapped.append(line.substr(0, at));
            mapped += std::to_string(pMap.fileLineOf(generated));
            mapped.append(line.substr(at + length));
        } else {
            mapped.append(line);
        }
        start = end;
    }
    return mapped;
}

}  // namespace isf
