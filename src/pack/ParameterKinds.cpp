// The plugin.parameter kinds that are more than one FreeFrame parameter or
// a stepped one: int, choice, color and point, made of the parameters an
// ISF file's long, color and point2D inputs become, so that the frame sets
// their uniforms the same way.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/ParameterDeclaration.h"

#include "ParameterWords.h"

namespace pack {
namespace {

// More steps than any host's slider shows apart.
constexpr long kMaxIntSteps = 65536;

// Starts after a leading plus sign, which std::from_chars does not take itself. The parse must
// then end exactly at the word's end: "4.5" stops at the full stop and is refused, and so is a
// number too large for an int, such as 3000000000, through error.
std::optional<int> parseInteger(std::string_view pWord)
{
    int value = 0;
    const char* end = pWord.data() + pWord.size();
    const auto [stop, error] = std::from_chars(pWord.data() + (pWord.starts_with('+') ? 1 : 0), end, value);
    if (error != std::errc() || stop != end || pWord.empty()) return std::nullopt;
    return value;
}

// The fields every compound kind shares; the caller adds steps, range and default. Only the
// display name is cut to make room for pSuffix: a 16-character name with " r" shows its first 14
// characters, while mUniform keeps the whole name the shader declares.
ParameterDeclaration part(ParameterKind pKind, std::string_view pName, const char* pSuffix, std::uint8_t pComponent)
{
    ParameterDeclaration declaration;
    declaration.mKind = pKind;
    declaration.mName = parameterName(std::string(pName), pSuffix);
    declaration.mUniform = std::string(pName);
    declaration.mComponent = pComponent;
    return declaration;
}

// int NAME DEFAULT MIN MAX: a step for each integer from MIN to MAX.
std::optional<std::string> readInt(const std::vector<std::string_view>& pWords, std::vector<ParameterDeclaration>& pOut)
{
    // The kind and the name count as words too, so three numbers make five.
    if (pWords.size() != 5) return "write int NAME DEFAULT MIN MAX, for example 'int count 4 1 16'";
    std::optional<int> numbers[3];
    for (std::size_t i = 0; i < 3; ++i)
        if (!(numbers[i] = parseInteger(pWords[i + 2]))) return quoted(pWords[i + 2]) + " is not an integer";
    const int value = *numbers[0];
    const int min = *numbers[1];
    const int max = *numbers[2];
    // Equal bounds are refused as well, so an accepted int has at least two steps.
    if (!(min < max)) return "its MIN " + std::string(pWords[3]) + " is not below its MAX " + std::string(pWords[4]);
    // The number of values is max - min + 1, hence >=: 0 to 65535 gives 65536 steps and passes, 0
    // to 65536 gives one more and is refused. This has to come before the loop below, which stores
    // an entry for each value.
    if (static_cast<long>(max) - min >= kMaxIntSteps)
        return "its range " + std::string(pWords[3]) + " to " + std::string(pWords[4]) + " has more than 65536 values";
    if (value < min || value > max)
        return "its DEFAULT " + std::string(pWords[2]) + " is outside " + std::string(pWords[3]) + " to " +
               std::string(pWords[4]);
    ParameterDeclaration declaration = part(ParameterKind::Long, pWords[1], "", 0);
    // With mUniform empty, uniformName() falls back to mName.
    declaration.mUniform.clear();
    for (int step = min; step <= max; ++step) declaration.mSteps.push_back(step);
    // The range counts steps, not the author's numbers. For 'int count 4 1 16' mSteps holds 1 to
    // 16, mMax is 15 and mDefault is 3, and mSteps[3] is the 4 that was asked for.
    declaration.mMin = 0.0f;
    declaration.mMax = static_cast<float>(max - min);
    declaration.mDefault = static_cast<float>(value - min);
    pOut.push_back(std::move(declaration));
    return std::nullopt;
}

// choice NAME DEFAULT LABEL|LABEL|...: the labels may hold blanks; DEFAULT
// is one of them, or its index from 0.
std::optional<std::string> readChoice(std::string_view pText, const std::vector<std::string_view>& pWords,
                                      std::vector<ParameterDeclaration>& pOut)
{
    constexpr const char* kForm = "write choice NAME DEFAULT LABEL|LABEL|..., for example 'choice mode Soft Soft|Hard'";
    // Only a lower bound: a label that holds blanks is split into several words, so a valid line
    // may have more than four.
    if (pWords.size() < 4) return kForm;
    // Takes the rest of the line from the fourth word on, blanks included. The pointer difference
    // is valid only because the words are views into pText itself; words copied elsewhere would
    // break it.
    const std::string_view list = pText.substr(static_cast<std::size_t>(pWords[3].data() - pText.data()));
    std::vector<std::string> labels;
    std::size_t start = 0;
    // One label a turn; the one with no bar after it is the last. A bar at the end of the line
    // leaves start at the list's size, where substr still gives an empty view, so "Soft|" is
    // refused for its empty label.
    while (true) {
        const std::size_t bar = list.find('|', start);
        std::string_view label = list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        // A label of blanks only gives npos here, which min turns into the full size, so that
        // everything is removed.
        label.remove_prefix(std::min(label.find_first_not_of(" \t"), label.size()));
        // For an empty label npos + 1 wraps to 0 and nothing is removed. For "Soft " the last
        // letter is at 3, so 4 of the 5 characters stay.
        label.remove_suffix(label.size() - std::min(label.find_last_not_of(" \t") + 1, label.size()));
        if (label.empty()) return "its labels " + quoted(list) + " hold an empty one: " + kForm;
        for (const std::string& earlier : labels)
            if (earlier == label) return "its label " + quoted(label) + " is given twice";
        labels.emplace_back(label);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (labels.size() < 2) return "it has one label, " + quoted(labels.front()) + ": a choice needs two or more";
    std::optional<std::size_t> chosen;
    // Labels are tried before indexes: in 'choice n 0 1|0' the DEFAULT 0 is the label at index 1,
    // so step 1 is chosen. DEFAULT is a single word, so a label with a blank in it can only be
    // chosen by its index.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == pWords[2]) chosen = i;
    if (!chosen)
        if (const auto index = parseInteger(pWords[2]); index && *index >= 0 && static_cast<std::size_t>(*index) < labels.size())
            chosen = static_cast<std::size_t>(*index);
    if (!chosen)
        return "its DEFAULT " + quoted(pWords[2]) + " is none of its labels, nor an index from 0 to " +
               std::to_string(labels.size() - 1);
    ParameterDeclaration declaration = part(ParameterKind::Long, pWords[1], "", 0);
    declaration.mUniform.clear();
    // The uniform gets the label's index, so the order of the labels in the line is what the
    // shader sees.
    for (std::size_t i = 0; i < labels.size(); ++i) declaration.mSteps.push_back(static_cast<int>(i));
    declaration.mMin = 0.0f;
    declaration.mMax = static_cast<float>(labels.size() - 1);
    declaration.mDefault = static_cast<float>(*chosen);
    // Moved last, since the steps and mMax above are taken from labels.
    declaration.mStepLabels = std::move(labels);
    pOut.push_back(std::move(declaration));
    return std::nullopt;
}

// color NAME [R G B [A]], each from 0 to 1; opaque black by default.
std::optional<std::string> readColor(const std::vector<std::string_view>& pWords, std::vector<ParameterDeclaration>& pOut)
{
    if (pWords.size() != 2 && pWords.size() != 5 && pWords.size() != 6)
        return "write color NAME [R G B [A]], each from 0 to 1, for example 'color tint 1 0.5 0 1'";
    // In the order of the vec4's components, because c indexes the kind, the suffix and the
    // component alike.
    constexpr ParameterKind kinds[4] = {ParameterKind::Red, ParameterKind::Green, ParameterKind::Blue,
                                        ParameterKind::Alpha};
    constexpr const char* suffixes[4] = {" r", " g", " b", " a"};
    for (std::uint8_t c = 0; c < 4; ++c) {
        ParameterDeclaration declaration = part(kinds[c], pWords[1], suffixes[c], c);
        float value = c == 3 ? 1.0f : 0.0f;
        // Word c + 2 holds component c. With three numbers there are five words, so alpha (c = 3)
        // finds no word 5 and stays 1; with a name alone all four keep their defaults.
        if (c + 2u < pWords.size()) {
            const std::optional<float> given = parseNumber(pWords[c + 2u]);
            if (!given) return quoted(pWords[c + 2u]) + " is not a number";
            if (*given < 0.0f || *given > 1.0f) return "its " + std::string("RGBA").substr(c, 1) + " " +
                                                       std::string(pWords[c + 2u]) + " is outside 0 to 1";
            value = *given;
        }
        declaration.mDefault = value;
        // Earlier components are already in pOut when a later one is refused; parseParameterLine
        // clears them then.
        pOut.push_back(std::move(declaration));
    }
    return std::nullopt;
}

// point NAME X Y [MINX MINY MAXX MAXY]; from 0 to 1 by default.
std::optional<std::string> readPoint(const std::vector<std::string_view>& pWords, std::vector<ParameterDeclaration>& pOut)
{
    if (pWords.size() != 4 && pWords.size() != 8)
        return "write point NAME X Y [MINX MINY MAXX MAXY], for example 'point centre 0.5 0.5'";
    // In the order of the words: X, Y, MINX, MINY, MAXX, MAXY. A line of four words overwrites
    // only the first two and keeps the range 0 to 1.
    float numbers[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    for (std::size_t i = 2; i < pWords.size(); ++i) {
        const std::optional<float> given = parseNumber(pWords[i]);
        if (!given) return quoted(pWords[i]) + " is not a number";
        numbers[i - 2] = *given;
    }
    for (std::uint8_t c = 0; c < 2; ++c) {
        const float min = numbers[2 + c];
        const float max = numbers[4 + c];
        const char* axis = c == 0 ? "X" : "Y";
        // The reason reads words 4 to 7, which a short line lacks, but its range 0 to 1 cannot
        // fail here.
        if (!(min < max)) return std::string("its MIN") + axis + " " + std::string(pWords[4 + c]) +
                                 " is not below its MAX" + axis + " " + std::string(pWords[6 + c]);
        // Two finite bounds can still be too far apart: -3e38 to 3e38 spans 6e38, which overflows
        // to infinity and would spoil MIN + value x (MAX - MIN).
        if (!std::isfinite(max - min))
            return std::string("its ") + axis + " range " + std::string(pWords[4 + c]) + " to " +
                   std::string(pWords[6 + c]) + " is wider than a float holds: keep MAX - MIN below 3.4e38";
        if (numbers[c] < min || numbers[c] > max)
            return "its " + std::string(axis) + " " + std::string(pWords[2 + c]) + " is outside " +
                   (pWords.size() == 8 ? std::string(pWords[4 + c]) + " to " + std::string(pWords[6 + c]) : "0 to 1");
        ParameterDeclaration declaration =
            part(c == 0 ? ParameterKind::XPos : ParameterKind::YPos, pWords[1], c == 0 ? " x" : " y", c);
        declaration.mMin = min;
        declaration.mMax = max;
        declaration.mDefault = numbers[c];
        pOut.push_back(std::move(declaration));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parseParameterLine(std::string_view pText, std::vector<ParameterDeclaration>& pDeclarations)
{
    // Cleared first, so that nothing of an earlier line is left, whichever way this one returns.
    pDeclarations.clear();
    const std::vector<std::string_view> words = splitWords(pText);
    const bool compound = !words.empty() &&
                          (words[0] == "int" || words[0] == "choice" || words[0] == "color" || words[0] == "point");
    // Every other first word goes to the one-parameter parser, an empty line too, which then gives
    // the reason.
    if (!compound) {
        ParameterDeclaration declaration;
        if (auto fault = parseParameterDeclaration(pText, declaration)) return fault;
        pDeclarations.push_back(std::move(declaration));
        return std::nullopt;
    }
    if (words.size() < 2) return "it has no name: write " + std::string(words[0]) + " NAME";
    // Checked once here for all four compound kinds; their readers use words[1] as it is.
    if (auto fault = parameterNameFault(words[1])) return fault;
    std::optional<std::string> fault;
    if (words[0] == "int") fault = readInt(words, pDeclarations);
    else if (words[0] == "choice") fault = readChoice(pText, words, pDeclarations);
    else if (words[0] == "color") fault = readColor(words, pDeclarations);
    else fault = readPoint(words, pDeclarations);
    // A color or point may fail after some of its parts were added, so a refused line leaves none
    // behind.
    if (fault) pDeclarations.clear();
    return fault;
}

}  // namespace pack
