#include "pack/TextCut.h"

namespace pack {
namespace {

bool isContinuationByte(char pByte) { return (static_cast<unsigned char>(pByte) & 0xC0) == 0x80; }

// The length a UTF-8 sequence starting with pLead declares, or 0 when pLead
// starts none (ASCII, a continuation byte, or a byte UTF-8 never uses).
std::size_t sequenceLength(char pLead)
{
    const auto lead = static_cast<unsigned char>(pLead);
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::size_t utf8CutLength(std::string_view pText, std::size_t pLimit)
{
    if (pText.size() <= pLimit) return pText.size();
    // The character that pText[pLimit] belongs to starts at most three
    // bytes before it; when it started before the limit, it would be split.
    std::size_t lead = pLimit;
    for (int step = 0; step < 3 && lead > 0 && isContinuationByte(pText[lead]); ++step) --lead;
    const std::size_t length = sequenceLength(pText[lead]);
    if (lead == pLimit || length == 0 || lead + length <= pLimit) return pLimit;  // no character is split here
    // Only a well-formed character counts as one: its continuation bytes
    // all there.
    for (std::size_t i = lead + 1; i < lead + length; ++i)
        if (i >= pText.size() || !isContinuationByte(pText[i])) return pLimit;
    return lead;
}

}  // namespace pack
