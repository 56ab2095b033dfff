/*
 * Turns one line of the form KIND NAME [DEFAULT [MIN MAX]] into a ParameterDeclaration. The text
 * is split into words, the kind is looked up in a table, and then name, word count, numbers and
 * range are checked in that order. The first failed check returns its reason as text; an empty
 * optional means success.
 */
#include "pack/ParameterDeclaration.h"

#include "ParameterWords.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "pack/BuiltInNames.h"
#include "pack/TextCut.h"

namespace pack {
namespace {

struct KindEntry {
    const char* mWord;
    ParameterKind mKind;
    bool mTakesRange;  // a switch or a trigger has none
};

// Words must match exactly, letter case included. The refusal text in parseParameterDeclaration
// lists the kinds by hand, so a new entry here has to be added there too.
constexpr KindEntry kKinds[] = {
    {"float", ParameterKind::Float, true},
    {"bool", ParameterKind::Bool, false},
    {"event", ParameterKind::Event, false},
    {"red", ParameterKind::Red, true},
    {"green", ParameterKind::Green, true},
    {"blue", ParameterKind::Blue, true},
    {"alpha", ParameterKind::Alpha, true},
    {"xpos", ParameterKind::XPos, true},
    {"ypos", ParameterKind::YPos, true},
};

}  // namespace

// The words are views into pText, which must outlive them. Runs of blanks count as one, so a blank
// text gives an empty list.
std::vector<std::string_view> splitWords(std::string_view pText)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = pText.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return words;
        // The last word has no blank after it; min turns the resulting npos into the end of the
        // text.
        const std::size_t end = std::min(pText.find_first_of(" \t", at), pText.size());
        words.push_back(pText.substr(at, end - at));
        at = end;
    }
}

// 'word', as the reasons below quote the file's words. Built by appending:
// GCC 12 at -O2 takes "'" + std::string(...) for a copy that may overlap
// itself and warns (-Wrestrict), which a Release build must not.
std::string quoted(std::string_view pWord)
{
    std::string text(1, '\'');
    text.append(pWord);
    text.push_back('\'');
    return text;
}

// Drops a single leading plus, so "+5" reads as 5, while "+-5" and "++5" keep theirs and are
// refused.
std::optional<float> parseNumber(std::string_view pWord)
{
    // from_chars, unlike strtof, reads a full stop whatever locale the host
    // set (a German one would take "0.5" for 0); it takes no plus sign.
    if (pWord.size() > 1 && pWord[0] == '+' && pWord[1] != '-' && pWord[1] != '+') pWord.remove_prefix(1);
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(pWord.data(), pWord.data() + pWord.size(), value);
    // The whole word has to be used up: "8px" stops after the 8 and is refused. from_chars also
    // accepts "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || stop != pWord.data() + pWord.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> parseParameterDeclaration(std::string_view pText, ParameterDeclaration& pDeclaration)
{
    const std::vector<std::string_view> words = splitWords(pText);
    if (words.empty()) return "it is empty: write KIND NAME [DEFAULT [MIN MAX]], for example 'float size 8 1 64'";

    const KindEntry* kind = nullptr;
    for (const KindEntry& entry : kKinds)
        if (words[0] == entry.mWord) kind = &entry;
    if (kind == nullptr)
        return quoted(words[0]) +
               " is not a kind of parameter: use float, bool, event, red, green, blue, alpha, xpos, ypos, int, "
               "choice, color or point";

    if (words.size() < 2) return "it has no name: write " + std::string(kind->mWord) + " NAME";
    const std::string_view name = words[1];
    if (auto fault = parameterNameFault(name)) return fault;

    const std::size_t maxWords = kind->mTakesRange ? 5 : 3;
    // Four words would be a MIN without its MAX, so a kind with a range takes two, three or five.
    if (words.size() > maxWords || words.size() == 4)
        return kind->mTakesRange ? "write " + std::string(kind->mWord) + " NAME [DEFAULT [MIN MAX]]"
                                 : "write " + std::string(kind->mWord) + " NAME [DEFAULT]: a " + kind->mWord +
                                       " has no range";

    // The slots are DEFAULT, MIN and MAX, so word i goes to slot i - 2: "float size 8 1 64" fills
    // them with 8, 1 and 64. Without a written range 0 to 1 holds, and the empty first slot marks
    // a missing DEFAULT.
    std::optional<float> numbers[3] = {std::nullopt, 0.0f, 1.0f};
    for (std::size_t i = 2; i < words.size(); ++i) {
        numbers[i - 2] = parseNumber(words[i]);
        if (!numbers[i - 2]) return quoted(words[i]) + " is not a number";
    }
    const float min = *numbers[1];
    const float max = *numbers[2];
    // The preset 0 and 1 pass this test, so a failure means five words were given and words[3] and
    // words[4] exist.
    if (!(min < max)) return "its MIN " + std::string(words[3]) + " is not below its MAX " + std::string(words[4]);
    // The shader gets MIN + value x (MAX - MIN), which a width beyond a
    // float's makes infinite, and the uniform NaN.
    if (!std::isfinite(max - min))
        return "its range " + std::string(words[3]) + " to " + std::string(words[4]) +
               " is wider than a float holds: keep MAX - MIN below 3.4e38";
    // A missing DEFAULT becomes MIN and passes the next test, so words[2] exists whenever that
    // test fails. "float size 8" is refused there, as 8 lies outside 0 to 1.
    const float fallback = numbers[0].value_or(min);
    if (fallback < min || fallback > max)
        return "its DEFAULT " + std::string(words[2]) + " is outside " +
               (kind->mTakesRange && words.size() == 5 ? std::string(words[3]) + " to " + std::string(words[4])
                                                       : std::string("0 to 1"));

    // Reached only after every check, so a refused text leaves the caller's object as it was. The
    // reset clears whatever an earlier use left in it.
    pDeclaration = ParameterDeclaration{};
    pDeclaration.mKind = kind->mKind;
    pDeclaration.mName = std::string(name);
    pDeclaration.mDefault = fallback;
    pDeclaration.mMin = min;
    pDeclaration.mMax = max;
    return std::nullopt;
}

std::optional<std::string> parameterNameFault(std::string_view pName)
{
    if (!isGlslIdentifier(pName) || pName.starts_with("gl_"))
        return quoted(pName) +
               " is not a name a shader can use: letters, digits and '_', not starting with a digit or gl_";
    // The identifier check came first, so the name is plain ASCII and its size in bytes is its
    // number of characters. The message spells the limit out and must change together with
    // kMaxParameterName.
    if (pName.size() > kMaxParameterName)
        return "the name " + quoted(pName) + " is longer than the 16 characters a host shows";
    if (isBuiltInUniformName(pName))
        return quoted(pName) + " is a uniform the plugin sets itself; choose another name";
    return std::nullopt;
}

bool isGlslIdentifier(std::string_view pName)
{
    // Plain range tests, unlike isalpha, do not depend on the host's locale. The underscore counts
    // as a letter and may therefore come first.
    const auto letter = [](char pCharacter) {
        return (pCharacter >= 'a' && pCharacter <= 'z') || (pCharacter >= 'A' && pCharacter <= 'Z') || pCharacter == '_';
    };
    if (pName.empty() || !letter(pName[0])) return false;
    for (char c : pName)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::string parameterName(const std::string& pBase, const std::string& pSuffix)
{
    // The suffix is kept whole and only the base is shortened. pSuffix must not be longer than
    // kMaxParameterName, since this unsigned subtraction would wrap to a huge room.
    const std::size_t room = kMaxParameterName - pSuffix.size();
    return pBase.substr(0, utf8CutLength(pBase, room)) + pSuffix;
}

}  // namespace pack
