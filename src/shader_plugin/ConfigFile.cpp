#include "shader_plugin/ConfigFile.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace shader_plugin {
namespace {

namespace po = boost::program_options;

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

po::typed_value<std::string>* text(std::string* pStore) { return new TextValue<std::string>(pStore); }
po::typed_value<ShaderList>* list(ShaderList* pStore) { return new TextValue<ShaderList>(pStore); }
po::typed_value<std::int32_t>* integer(std::int32_t* pStore) { return po::value(pStore); }

// Binds every key to its member of pValues; Boost writes them at notify.
// Parameter declarations are kept as texts, read once the file is accepted.
po::options_description describeOptions(Configuration& pValues, ShaderList& pParameterTexts)
{
    po::options_description options("Configuration");
    options.add_options()
        ("plugin.id", text(&pValues.mId), "unique plugin identifier")
        ("plugin.name", text(&pValues.mName), "plugin name")
        ("plugin.description", text(&pValues.mDescription), "plugin description")
        ("plugin.about", text(&pValues.mAbout), "about text")
        ("plugin.major_version", integer(&pValues.mMajorVersion), "plugin major version")
        ("plugin.minor_version", integer(&pValues.mMinorVersion), "plugin minor version")
        ("plugin.min_frames", integer(&pValues.mMinFrames), "minimum number of input frames")
        ("plugin.max_frames", integer(&pValues.mMaxFrames), "maximum number of input frames")
        ("shader.geometry", list(&pValues.mGeometryShaders), "geometry shaders")
        ("shader.vertex", list(&pValues.mVertexShaders), "vertex shaders")
        ("shader.fragment", list(&pValues.mFragmentShaders), "fragment shaders")
        ("plugin.parameter", list(&pParameterTexts), "parameter declarations");
    return options;
}

std::string_view trimmed(std::string_view pText)
{
    constexpr std::string_view kBlank = " \t\r\n";
    const auto first = pText.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return pText.substr(first, pText.find_last_not_of(kBlank) - first + 1);
}

// Boost reads a header with nothing between its brackets before the start
// of the empty section name, so such a line must never reach it. Lines are
// looked at as Boost looks at them: comment cut at the first '#', blanks
// trimmed. Returns the 1-based number of the first such line.
std::optional<std::size_t> findEmptySectionHeader(std::string_view pContent)
{
    std::size_t number = 1;
    for (std::size_t start = 0; start <= pContent.size(); ++number) {
        std::size_t end = pContent.find('\n', start);
        if (end == std::string_view::npos) end = pContent.size();
        std::string_view line = pContent.substr(start, end - start);
        line = trimmed(line.substr(0, line.find('#')));
        if (line == "[]") return number;
        start = end + 1;
    }
    return std::nullopt;
}

// Boost quotes the offending line, key or value whole; a line of a megabyte
// would make an alert nobody can read. The start says what and where.
constexpr std::size_t kReasonSize = 300;

ConfigurationResult rejected(std::string pReason)
{
    if (pReason.size() > kReasonSize) {
        pReason.resize(kReasonSize);
        pReason += "... (cut)";
    }
    return {ConfigurationStatus::Rejected, {}, std::move(pReason)};
}

// The 1-based numbers of the lines that give pKey, in file order, read as
// Boost reads them: comment cut at the first '#', blanks trimmed, a
// "[section]" putting "section." before the keys below it.
std::vector<std::size_t> linesGivingKey(std::string_view pContent, std::string_view pKey)
{
    std::vector<std::size_t> numbers;
    std::string section;
    std::size_t number = 1;
    for (std::size_t start = 0; start <= pContent.size(); ++number) {
        std::size_t end = pContent.find('\n', start);
        if (end == std::string_view::npos) end = pContent.size();
        std::string_view line = pContent.substr(start, end - start);
        line = trimmed(line.substr(0, line.find('#')));
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(trimmed(line.substr(1, line.size() - 2))) + ".";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && section + std::string(trimmed(line.substr(0, equals))) == pKey)
            numbers.push_back(number);
    }
    return numbers;
}

// Reads the parameter declarations of an accepted file; the first that is
// refused rejects the whole file, naming its line.
std::optional<std::string> readParameters(const ShaderList& pTexts, std::string_view pContent,
                                          std::vector<ParameterDeclaration>& pParameters)
{
    const std::vector<std::size_t> lines = linesGivingKey(pContent, "plugin.parameter");
    for (std::size_t i = 0; i < pTexts.size(); ++i) {
        const std::string where = i < lines.size() ? "line " + std::to_string(lines[i]) : "a plugin.parameter line";
        ParameterDeclaration declaration;
        if (const auto reason = parseParameterDeclaration(pTexts[i], declaration))
            return where + ", parameter '" + pTexts[i] + "': " + *reason;
        for (const ParameterDeclaration& earlier : pParameters)
            if (earlier.mName == declaration.mName)
                return where + ", parameter '" + pTexts[i] + "': the name '" + declaration.mName +
                       "' is declared twice";
        pParameters.push_back(std::move(declaration));
    }
    return std::nullopt;
}

// Parses and stores the whole content into pValues; throws Boost's error at
// the first fault.
void parseWithBoost(std::string_view pContent, Configuration& pValues, ShaderList& pParameterTexts)
{
    const po::options_description options = describeOptions(pValues, pParameterTexts);
    std::istringstream input{std::string(pContent)};
    po::variables_map map;
    po::store(po::parse_config_file(input, options, /*allow_unregistered=*/false), map);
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
// line for the same reason, and putting the '%' back into the message.
std::string describeFault(const po::error& pError, std::string_view pContent)
{
    if (pContent.find('%') == std::string_view::npos) return pError.what();
    const std::optional<char> standIn = unusedOrdinaryByte(pContent);
    if (standIn) {
        std::string masked(pContent);
        std::replace(masked.begin(), masked.end(), '%', *standIn);
        try {
            Configuration scratch;
            ShaderList scratchTexts;
            parseWithBoost(masked, scratch, scratchTexts);
        } catch (const po::error& pMaskedError) {
            std::string reason = pMaskedError.what();
            std::replace(reason.begin(), reason.end(), *standIn, '%');
            return reason;
        }
    }
    return "a line breaks the rules of the file, but which one cannot be shown";
}

}  // namespace

ConfigurationResult parseConfiguration(std::string_view pContent)
{
    if (const auto line = findEmptySectionHeader(pContent))
        return rejected("line " + std::to_string(*line) + " is a section header without a name ('[]')");

    // Bound to a fresh set of values that is handed out only when the whole
    // file was accepted, so that nothing of a rejected file can reach the
    // plugin, not even the lines before the fault.
    Configuration values;
    ShaderList parameterTexts;
    try {
        parseWithBoost(pContent, values, parameterTexts);
    } catch (const po::error& pError) {
        return rejected(describeFault(pError, pContent));
    }
    if (const auto reason = readParameters(parameterTexts, pContent, values.mParameters)) return rejected(*reason);
    return {ConfigurationStatus::Loaded, std::move(values), {}};
}

ConfigurationResult loadConfiguration(const std::string& pPath)
{
    // Only a regular file, or a link to one: a folder opens on Linux, a pipe
    // would block the host's first call until something writes to it, and a
    // device such as /dev/zero never ends.
    std::error_code error;
    if (!std::filesystem::is_regular_file(pPath, error)) return {ConfigurationStatus::CannotOpen, {}, {}};

    // Read whole before parsing, so that the content can be checked for what
    // Boost cannot take. A read that fails counts as not opened.
    std::ifstream file(pPath);
    std::string content;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        content.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (!file.is_open() || file.bad()) return {ConfigurationStatus::CannotOpen, {}, {}};
    return parseConfiguration(content);
}

}  // namespace shader_plugin
