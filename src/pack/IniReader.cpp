#include "IniReader.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace pack::ini {
namespace {

// One pair of double quotes or apostrophes around the whole value goes;
// anything else, inner quotes included, stays. A lone quote becomes empty.
std::string withoutEnclosingQuotes(const std::string& pValue)
{
    const char first = pValue.front();
    if ((first != '"' && first != '\'') || pValue.back() != first) return pValue;
    return pValue.size() < 2 ? std::string() : pValue.substr(1, pValue.size() - 2);
}

// Text values and list entries. Boost's parser accepts "key =" with nothing
// after it and keeps enclosing quotes; the file format refuses the first and
// removes the second. Both are settled here, inside Boost's own parse of the
// value, before its standard check (a text may occur once, a list entry is
// appended). Integers need no such help: Boost refuses an empty or quoted
// number by itself.
template <class T>
class TextValue final : public po::typed_value<T> {
public:
    explicit TextValue(T* pStore) : po::typed_value<T>(pStore) {}

    void xparse(boost::any& pStore, const std::vector<std::string>& pTokens) const override
    {
        std::vector<std::string> tokens;
        tokens.reserve(pTokens.size());
        for (const std::string& token : pTokens) {
            if (token.empty()) throw po::error_with_option_name("the option '%canonical_option%' has no value");
            tokens.push_back(withoutEnclosingQuotes(token));
        }
        po::typed_value<T>::xparse(pStore, tokens);
    }
};

std::string_view trimmed(std::string_view pText)
{
    constexpr std::string_view kBlank = " \t\r\n";
    const auto first = pText.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return pText.substr(first, pText.find_last_not_of(kBlank) - first + 1);
}

// Calls pVisit(number, line) for each line as Boost looks at it: the
// comment cut at the first '#', blanks trimmed; numbers start at 1. Stops
// at the first visit that returns true.
template <class TVisit>
void visitLines(std::string_view pContent, TVisit pVisit)
{
    std::size_t number = 1;
    for (std::size_t start = 0; start <= pContent.size(); ++number) {
        std::size_t end = pContent.find('\n', start);
        if (end == std::string_view::npos) end = pContent.size();
        const std::string_view line = pContent.substr(start, end - start);
        if (pVisit(number, trimmed(line.substr(0, line.find('#'))))) return;
        start = end + 1;
    }
}

// What Boost must never be given: a header with nothing between its
// brackets, which Boost reads before the start of the empty section name;
// and a zero byte, at which a key or value would end for every reader of
// the text. Says what and where, naming the line, for the first such line.
std::optional<Fault> findUnparsableLine(std::string_view pContent)
{
    std::optional<Fault> fault;
    visitLines(pContent, [&fault](std::size_t pNumber, std::string_view pLine) {
        const std::string where = "line " + std::to_string(pNumber);
        if (pLine == "[]") fault = Fault{pNumber, where + " is a section header without a name ('[]')"};
        else if (pLine.find('\0') != std::string_view::npos)
            fault = Fault{pNumber, where + " holds a zero byte, which no key or value may contain"};
        return fault.has_value();
    });
    return fault;
}

std::size_t editDistance(std::string_view pA, std::string_view pB)
{
    std::vector<std::size_t> row(pB.size() + 1);
    for (std::size_t j = 0; j <= pB.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= pA.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= pB.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (pA[i - 1] == pB[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[pB.size()];
}

std::string lowered(std::string_view pText)
{
    std::string text(pText);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char pC) { return std::tolower(pC); });
    return text;
}

// The known key an unknown one was most likely meant to be: a slip of a few
// letters, another letter case or stray blanks, or the right key in the
// wrong section ("shader.name").
std::optional<std::string_view> nearestKnownKey(std::string_view pKey, std::span<const std::string_view> pKnownKeys)
{
    std::string key;
    for (char c : pKey)
        if (c != ' ' && c != '\t') key += c;
    key = lowered(key);
    std::optional<std::string_view> best;
    std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 4) + 1;
    for (std::string_view known : pKnownKeys) {
        const std::size_t distance = editDistance(key, known);
        if (distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    }
    if (best) return best;
    const std::string_view last = std::string_view(key).substr(key.rfind('.') + 1);
    for (std::string_view known : pKnownKeys)
        if (known.substr(known.rfind('.') + 1) == last) return known;
    return std::nullopt;
}

// The line a key's value is on when Boost refused it: the repeat of a key
// given twice, the empty value, else the key's first line.
std::optional<std::size_t> lineOfKeyFault(const po::error& pError, std::string_view pContent, std::string_view pKey)
{
    const std::vector<std::size_t> lines = linesGivingKey(pContent, pKey);
    if (lines.empty()) return std::nullopt;
    if (dynamic_cast<const po::multiple_occurrences*>(&pError) != nullptr && lines.size() > 1) return lines[1];
    std::optional<std::size_t> empty;
    visitLines(pContent, [&](std::size_t pNumber, std::string_view pLine) {
        if (std::find(lines.begin(), lines.end(), pNumber) == lines.end()) return false;
        if (trimmed(pLine.substr(pLine.find('=') + 1)).empty()) empty = pNumber;
        return empty.has_value();
    });
    return empty ? empty : lines.front();
}

// Where Boost's fault is, and for an unknown key what was meant: the line
// (0 when not known), then a suffix for its reason ("; did you mean ...?").
std::pair<std::size_t, std::string> locateFault(const po::error& pError, std::string_view pContent,
                                                std::span<const std::string_view> pKnownKeys)
{
    if (const auto* syntax = dynamic_cast<const po::invalid_config_file_syntax*>(&pError)) {
        const std::string bad = syntax->tokens();
        std::size_t found = 0;
        visitLines(pContent, [&](std::size_t pNumber, std::string_view pLine) {
            if (pLine == bad) found = pNumber;
            return found != 0;
        });
        return {found, {}};
    }
    const auto* named = dynamic_cast<const po::error_with_option_name*>(&pError);
    if (named == nullptr) return {};
    const std::string key = named->get_option_name();
    std::string suggestion;
    if (dynamic_cast<const po::unknown_option*>(&pError) != nullptr)
        if (const auto known = nearestKnownKey(key, pKnownKeys)) suggestion = "; did you mean " + std::string(*known) + "?";
    return {lineOfKeyFault(pError, pContent, key).value_or(0), suggestion};
}

Fault faultAt(const po::error& pError, std::string_view pContent, std::span<const std::string_view> pKnownKeys)
{
    const auto [line, meant] = locateFault(pError, pContent, pKnownKeys);
    return {line, (line != 0 ? "line " + std::to_string(line) + ": " : std::string()) + pError.what() + meant};
}

// Throws Boost's error at the first fault.
void parseWithBoost(std::string_view pContent, const po::options_description& pOptions)
{
    std::istringstream input{std::string(pContent)};
    po::variables_map map;
    po::store(po::parse_config_file(input, pOptions, /*allow_unregistered=*/false), map);
    po::notify(map);
}

// A byte that pContent does not hold and that Boost's parser reads like any
// letter: no blank, no comment, quote, bracket or equals sign.
std::optional<char> unusedOrdinaryByte(std::string_view pContent)
{
    for (char candidate = '\x01'; candidate < '\x20'; ++candidate) {
        if (candidate >= '\t' && candidate <= '\r') continue;
        if (pContent.find(candidate) == std::string_view::npos) return candidate;
    }
    return std::nullopt;
}

// Boost writes its messages by putting the option's name, its value or the
// offending line in place of %placeholders%, and loops for ever when what it
// puts in holds a placeholder itself: the key "a%value% = 1" would hang the
// host. A file with a '%' is therefore explained by parsing it again with
// every '%' as a byte that the file does not hold, which fails at the same
// line for the same reason, and putting the '%' back into the message. What
// that parse stores is thrown away with the refused file.
Fault describeFault(const po::error& pError, std::string_view pContent, const po::options_description& pOptions,
                    std::span<const std::string_view> pKnownKeys)
{
    if (pContent.find('%') == std::string_view::npos) return faultAt(pError, pContent, pKnownKeys);
    if (const std::optional<char> standIn = unusedOrdinaryByte(pContent)) {
        std::string masked(pContent);
        std::replace(masked.begin(), masked.end(), '%', *standIn);
        try {
            parseWithBoost(masked, pOptions);
        } catch (const po::error& pMaskedError) {
            Fault fault = faultAt(pMaskedError, masked, pKnownKeys);
            std::replace(fault.mReason.begin(), fault.mReason.end(), *standIn, '%');
            return fault;
        }
    }
    return {0, "a line breaks the rules of the file, but which one cannot be shown"};
}

}  // namespace

po::typed_value<std::string>* text(std::string* pStore) { return new TextValue<std::string>(pStore); }

po::typed_value<std::vector<std::string>>* list(std::vector<std::string>* pStore)
{
    return new TextValue<std::vector<std::string>>(pStore);
}

po::typed_value<std::int32_t>* integer(std::int32_t* pStore) { return po::value(pStore); }

std::optional<Fault> readIni(std::string_view pContent, const po::options_description& pOptions,
                             std::span<const std::string_view> pKnownKeys)
{
    if (auto fault = findUnparsableLine(pContent)) return fault;
    try {
        parseWithBoost(pContent, pOptions);
    } catch (const po::error& pError) {
        return describeFault(pError, pContent, pOptions, pKnownKeys);
    }
    return std::nullopt;
}

std::vector<std::size_t> linesGivingKey(std::string_view pContent, std::string_view pKey)
{
    std::vector<std::size_t> numbers;
    std::string section;
    visitLines(pContent, [&](std::size_t pNumber, std::string_view pLine) {
        if (pLine.size() >= 2 && pLine.front() == '[' && pLine.back() == ']') {
            // Boost keeps blanks inside the brackets: "[ plugin ]" is not [plugin].
            section = std::string(pLine.substr(1, pLine.size() - 2)) + ".";
            return false;
        }
        const std::size_t equals = pLine.find('=');
        if (equals != std::string_view::npos && section + std::string(trimmed(pLine.substr(0, equals))) == pKey)
            numbers.push_back(pNumber);
        return false;
    });
    return numbers;
}

}  // namespace pack::ini
