#include "shader_plugin/ConfigFile.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "platform/FileRead.h"
#include "shader_plugin/TextFiles.h"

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
        ("shader.isf", text(&pValues.mIsfFile), "ISF file")
        ("shader.shadertoy", list(&pValues.mShadertoyFiles), "Shadertoy image shader files")
        ("shader.glslviewer", text(&pValues.mGlslViewerFile), "glslViewer fragment shader")
        ("shader.channel1", text(&pValues.mChannelImages[0]), "image of iChannel1")
        ("shader.channel2", text(&pValues.mChannelImages[1]), "image of iChannel2")
        ("shader.channel3", text(&pValues.mChannelImages[2]), "image of iChannel3")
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
std::optional<std::string> findUnparsableLine(std::string_view pContent)
{
    std::optional<std::string> fault;
    visitLines(pContent, [&fault](std::size_t pNumber, std::string_view pLine) {
        if (pLine == "[]") fault = "line " + std::to_string(pNumber) + " is a section header without a name ('[]')";
        else if (pLine.find('\0') != std::string_view::npos)
            fault = "line " + std::to_string(pNumber) + " holds a zero byte, which no key or value may contain";
        return fault.has_value();
    });
    return fault;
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

// The numbers of the lines that give pKey, in file order, a "[section]"
// putting "section." before the keys below it as Boost does.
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

// Reads the parameter declarations of an accepted file; the first that is
// refused rejects the whole file, naming its line.
std::optional<std::string> readParameters(const ShaderList& pTexts, std::string_view pContent,
                                          std::vector<ParameterDeclaration>& pParameters)
{
    const std::vector<std::size_t> lines = linesGivingKey(pContent, "plugin.parameter");
    // Every name and uniform taken so far, looked up in constant time, so
    // that a long list is read in time linear in its length.
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < pTexts.size(); ++i) {
        const std::string where = i < lines.size() ? "line " + std::to_string(lines[i]) : "a plugin.parameter line";
        std::vector<ParameterDeclaration> declarations;
        if (const auto reason = parseParameterLine(pTexts[i], declarations))
            return where + ", parameter '" + pTexts[i] + "': " + *reason;
        if (pParameters.size() + declarations.size() > kMaxParameters)
            return where + ", parameter '" + pTexts[i] + "': it makes more than " + std::to_string(kMaxParameters) +
                   " parameters, the most a file may declare";
        // A color's or point's parameters share one uniform, which no other
        // line may set: the line's names are taken once it is whole.
        for (const ParameterDeclaration& declaration : declarations) {
            if (names.count(declaration.uniformName()) != 0)
                return where + ", parameter '" + pTexts[i] + "': the name '" + declaration.uniformName() +
                       "' is declared twice";
            // Only a color's or point's name, cut to make room for " r",
            // can be another's without its uniform being taken.
            if (names.count(declaration.mName) != 0)
                return where + ", parameter '" + pTexts[i] + "': its parameter '" + declaration.mName +
                       "' has the name of one declared before, since a color's and a point's names are cut to the 16 "
                       "characters a host shows: make the first 14 characters of the two names differ";
        }
        for (ParameterDeclaration& declaration : declarations) {
            names.insert(declaration.mName);
            names.insert(declaration.uniformName());
            pParameters.push_back(std::move(declaration));
        }
    }
    return std::nullopt;
}

// An ISF file brings its own shaders and parameters: a file that names one
// and lists shaders or declares parameters too is refused at the first such
// line.
std::optional<std::string> findShadersBesideIsf(const Configuration& pValues, std::string_view pContent)
{
    if (pValues.mIsfFile.empty()) return std::nullopt;
    const std::vector<std::size_t> isfLines = linesGivingKey(pContent, "shader.isf");
    const std::string isfLine = isfLines.empty() ? "" : " (line " + std::to_string(isfLines.front()) + ")";
    std::size_t first = 0;
    std::string key;
    for (const char* other : {"shader.geometry", "shader.vertex", "shader.fragment", "plugin.parameter"}) {
        const std::vector<std::size_t> lines = linesGivingKey(pContent, other);
        if (!lines.empty() && (first == 0 || lines.front() < first)) {
            first = lines.front();
            key = other;
        }
    }
    if (first == 0) return std::nullopt;
    return "line " + std::to_string(first) + ": " + key + " cannot be given with shader.isf" + isfLine +
           ": an ISF file brings its own shaders and parameters; remove one of them";
}

// The first line of the first of pKeys that pContent gives, and that key.
std::pair<std::size_t, std::string> firstLineOfKeys(std::string_view pContent, std::initializer_list<const char*> pKeys)
{
    std::size_t first = 0;
    std::string key;
    for (const char* other : pKeys) {
        const std::vector<std::size_t> lines = linesGivingKey(pContent, other);
        if (!lines.empty() && (first == 0 || lines.front() < first)) {
            first = lines.front();
            key = other;
        }
    }
    return {first, key};
}

// A Shadertoy or glslViewer shader is the whole program: no other shader
// key beside it. A channel image belongs to a Shadertoy shader, and the
// site's buffers would need passes of their own.
std::optional<std::string> findShadersBesideDialect(const Configuration& pValues, std::string_view pContent)
{
    for (std::size_t i = 0; i < pValues.mChannelImages.size(); ++i) {
        std::string squeezed;
        for (const char c : pValues.mChannelImages[i])
            if (c != ' ') squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string key = "shader.channel" + std::to_string(i + 1);
        const std::vector<std::size_t> lines = linesGivingKey(pContent, key);
        const std::string where = lines.empty() ? key : "line " + std::to_string(lines.front());
        if (squeezed.size() == 7 && squeezed.starts_with("buffer") && squeezed[6] >= 'a' && squeezed[6] <= 'd')
            return where + ": " + key + " = " + pValues.mChannelImages[i] +
                   ": multi-pass Shadertoy shaders are not supported; use the Image tab only, with images or the "
                   "host's input as its channels";
        if (!pValues.mChannelImages[i].empty() && pValues.mShadertoyFiles.empty())
            return where + ": " + key + " names an image for a Shadertoy shader's iChannel" + std::to_string(i + 1) +
                   ", but no shader.shadertoy is given: add one, or remove the line";
    }
    const bool shadertoy = !pValues.mShadertoyFiles.empty();
    if (!shadertoy && pValues.mGlslViewerFile.empty()) return std::nullopt;
    const char* own = shadertoy ? "shader.shadertoy" : "shader.glslviewer";
    const auto [first, key] = firstLineOfKeys(
        pContent, shadertoy ? std::initializer_list<const char*>{"shader.geometry", "shader.vertex", "shader.fragment",
                                                                 "shader.isf", "shader.glslviewer"}
                            : std::initializer_list<const char*>{"shader.geometry", "shader.vertex", "shader.fragment",
                                                                 "shader.isf"});
    if (first == 0) return std::nullopt;
    const std::vector<std::size_t> ownLines = linesGivingKey(pContent, own);
    const std::string ownLine = ownLines.empty() ? "" : " (line " + std::to_string(ownLines.front()) + ")";
    return "line " + std::to_string(first) + ": " + key + " cannot be given with " + own + ownLine +
           ": that shader is the whole program; remove one of them";
}

// The keys a file may give, for suggestions.
constexpr std::string_view kKnownKeys[] = {
    "plugin.id",          "plugin.name",       "plugin.description", "plugin.about",    "plugin.major_version",
    "plugin.minor_version", "plugin.min_frames", "plugin.max_frames", "plugin.parameter", "shader.geometry",
    "shader.vertex",      "shader.fragment",   "shader.isf",       "shader.shadertoy", "shader.glslviewer",
    "shader.channel1",    "shader.channel2",   "shader.channel3"};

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
std::optional<std::string_view> nearestKnownKey(std::string_view pKey)
{
    std::string key;
    for (char c : pKey)
        if (c != ' ' && c != '\t') key += c;
    key = lowered(key);
    std::optional<std::string_view> best;
    std::size_t bestDistance = std::max<std::size_t>(2, key.size() / 4) + 1;
    for (std::string_view known : kKnownKeys) {
        const std::size_t distance = editDistance(key, known);
        if (distance < bestDistance) {
            best = known;
            bestDistance = distance;
        }
    }
    if (best) return best;
    const std::string_view last = std::string_view(key).substr(key.rfind('.') + 1);
    for (std::string_view known : kKnownKeys)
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

// Where Boost's fault is, and for an unknown key what was meant, as a
// prefix for its reason: "line 7: ", "line 7: ... ; did you mean ...?"
std::pair<std::string, std::string> locateFault(const po::error& pError, std::string_view pContent)
{
    if (const auto* syntax = dynamic_cast<const po::invalid_config_file_syntax*>(&pError)) {
        const std::string bad = syntax->tokens();
        std::optional<std::size_t> found;
        visitLines(pContent, [&](std::size_t pNumber, std::string_view pLine) {
            if (pLine == bad) found = pNumber;
            return found.has_value();
        });
        return {found ? "line " + std::to_string(*found) + ": " : std::string(), {}};
    }
    const auto* named = dynamic_cast<const po::error_with_option_name*>(&pError);
    if (named == nullptr) return {};
    const std::string key = named->get_option_name();
    std::string suggestion;
    if (dynamic_cast<const po::unknown_option*>(&pError) != nullptr)
        if (const auto known = nearestKnownKey(key)) suggestion = "; did you mean " + std::string(*known) + "?";
    const std::optional<std::size_t> line = lineOfKeyFault(pError, pContent, key);
    return {line ? "line " + std::to_string(*line) + ": " : std::string(), suggestion};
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
    if (pContent.find('%') == std::string_view::npos) {
        const auto [where, meant] = locateFault(pError, pContent);
        return where + pError.what() + meant;
    }
    const std::optional<char> standIn = unusedOrdinaryByte(pContent);
    if (standIn) {
        std::string masked(pContent);
        std::replace(masked.begin(), masked.end(), '%', *standIn);
        try {
            Configuration scratch;
            ShaderList scratchTexts;
            parseWithBoost(masked, scratch, scratchTexts);
        } catch (const po::error& pMaskedError) {
            const auto [where, meant] = locateFault(pMaskedError, masked);
            std::string reason = where + pMaskedError.what() + meant;
            std::replace(reason.begin(), reason.end(), *standIn, '%');
            return reason;
        }
    }
    return "a line breaks the rules of the file, but which one cannot be shown";
}

}  // namespace

ConfigurationResult parseConfiguration(std::string_view pContent)
{
    // Windows' Notepad starts a UTF-8 file with a byte order mark, which is
    // not part of the text.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (pContent.starts_with(kByteOrderMark)) pContent.remove_prefix(kByteOrderMark.size());

    if (auto fault = findUnparsableLine(pContent)) return rejected(std::move(*fault));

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
    if (const auto reason = findShadersBesideIsf(values, pContent)) return rejected(*reason);
    if (const auto reason = findShadersBesideDialect(values, pContent)) return rejected(*reason);
    return {ConfigurationStatus::Loaded, std::move(values), {}};
}

ConfigurationResult loadConfiguration(const std::string& pPath)
{
    // Only a regular file, or a link to one, and read whole before parsing,
    // so that the content can be checked for what Boost cannot take: a
    // folder opens on Linux, a pipe would block the host's first call until
    // something writes to it, a device such as /dev/zero never ends, and a
    // file of a gigabyte would stall the host for seconds and take gigabytes.
    std::string content;
    const platform::FileReadStatus status = platform::readRegularFile(pPath, kIniFileLimit, content);
    if (status != platform::FileReadStatus::Read)
        return {ConfigurationStatus::CannotOpen, {}, unreadableReason(status, TextFileKind::Ini)};
    return parseConfiguration(content);
}

}  // namespace shader_plugin
