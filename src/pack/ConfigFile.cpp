#include "pack/ConfigFile.h"

#include <cctype>
#include <initializer_list>
#include <optional>
#include <unordered_set>

#include "IniReader.h"
#include "platform/FileRead.h"
#include "pack/TextFiles.h"

namespace pack {
namespace {

namespace po = boost::program_options;
using ini::Fault;
using ini::integer;
using ini::linesGivingKey;
using ini::list;
using ini::text;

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

// Boost quotes the offending line, key or value whole; a line of a megabyte
// would make an alert nobody can read. The start says what and where.
constexpr std::size_t kReasonSize = 300;

ConfigurationResult rejected(Fault pFault)
{
    if (pFault.mReason.size() > kReasonSize) {
        pFault.mReason.resize(kReasonSize);
        pFault.mReason += "... (cut)";
    }
    return {ConfigurationStatus::Rejected, {}, Refusal{{}, pFault.mLine, std::move(pFault.mReason)}, {}};
}

// Reads the parameter declarations of an accepted file; the first that is
// refused rejects the whole file, naming its line.
std::optional<Fault> readParameters(const ShaderList& pTexts, const std::vector<std::size_t>& pLines,
                                    std::vector<ParameterDeclaration>& pParameters)
{
    const std::vector<std::size_t>& lines = pLines;
    // Every name and uniform taken so far, looked up in constant time, so
    // that a long list is read in time linear in its length.
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < pTexts.size(); ++i) {
        const std::size_t line = i < lines.size() ? lines[i] : 0;
        const std::string where = line != 0 ? "line " + std::to_string(line) : "a plugin.parameter line";
        std::vector<ParameterDeclaration> declarations;
        if (const auto reason = parseParameterLine(pTexts[i], declarations))
            return Fault{line, where + ", parameter '" + pTexts[i] + "': " + *reason};
        if (pParameters.size() + declarations.size() > kMaxParameters)
            return Fault{line, where + ", parameter '" + pTexts[i] + "': it makes more than " +
                                   std::to_string(kMaxParameters) + " parameters, the most a file may declare"};
        // A color's or point's parameters share one uniform, which no other
        // line may set: the line's names are taken once it is whole.
        for (const ParameterDeclaration& declaration : declarations) {
            if (names.count(declaration.uniformName()) != 0)
                return Fault{line, where + ", parameter '" + pTexts[i] + "': the name '" +
                                       declaration.uniformName() + "' is declared twice"};
            // Only a color's or point's name, cut to make room for " r",
            // can be another's without its uniform being taken.
            if (names.count(declaration.mName) != 0)
                return Fault{line, where + ", parameter '" + pTexts[i] + "': its parameter '" + declaration.mName +
                                       "' has the name of one declared before, since a color's and a point's names "
                                       "are cut to the 16 characters a host shows: make the first 14 characters of "
                                       "the two names differ"};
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
std::optional<Fault> findShadersBesideIsf(const Configuration& pValues, std::string_view pContent)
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
    return Fault{first, "line " + std::to_string(first) + ": " + key + " cannot be given with shader.isf" + isfLine +
                            ": an ISF file brings its own shaders and parameters; remove one of them"};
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
std::optional<Fault> findShadersBesideDialect(const Configuration& pValues, std::string_view pContent)
{
    for (std::size_t i = 0; i < pValues.mChannelImages.size(); ++i) {
        std::string squeezed;
        for (const char c : pValues.mChannelImages[i])
            if (c != ' ') squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string key = "shader.channel" + std::to_string(i + 1);
        const std::vector<std::size_t> lines = linesGivingKey(pContent, key);
        const std::size_t line = lines.empty() ? 0 : lines.front();
        const std::string where = line == 0 ? key : "line " + std::to_string(line);
        if (squeezed.size() == 7 && squeezed.starts_with("buffer") && squeezed[6] >= 'a' && squeezed[6] <= 'd')
            return Fault{line, where + ": " + key + " = " + pValues.mChannelImages[i] +
                                   ": multi-pass Shadertoy shaders are not supported; use the Image tab only, with "
                                   "images or the host's input as its channels"};
        if (!pValues.mChannelImages[i].empty() && pValues.mShadertoyFiles.empty())
            return Fault{line, where + ": " + key + " names an image for a Shadertoy shader's iChannel" +
                                   std::to_string(i + 1) + ", but no shader.shadertoy is given: add one, or remove "
                                   "the line"};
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
    return Fault{first, "line " + std::to_string(first) + ": " + key + " cannot be given with " + own + ownLine +
                            ": that shader is the whole program; remove one of them"};
}

// The keys a file may give, for suggestions.
constexpr std::string_view kKnownKeys[] = {
    "plugin.id",          "plugin.name",       "plugin.description", "plugin.about",    "plugin.major_version",
    "plugin.minor_version", "plugin.min_frames", "plugin.max_frames", "plugin.parameter", "shader.geometry",
    "shader.vertex",      "shader.fragment",   "shader.isf",       "shader.shadertoy", "shader.glslviewer",
    "shader.channel1",    "shader.channel2",   "shader.channel3"};

}  // namespace

ConfigurationResult parseConfiguration(std::string_view pContent)
{
    // Windows' Notepad starts a UTF-8 file with a byte order mark, which is
    // not part of the text.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (pContent.starts_with(kByteOrderMark)) pContent.remove_prefix(kByteOrderMark.size());

    // Bound to a fresh set of values that is handed out only when the whole
    // file was accepted, so that nothing of a rejected file can reach the
    // plugin, not even the lines before the fault.
    Configuration values;
    ShaderList parameterTexts;
    if (auto fault = ini::readIni(pContent, describeOptions(values, parameterTexts), kKnownKeys))
        return rejected(std::move(*fault));
    const std::vector<std::size_t> parameterLines = linesGivingKey(pContent, "plugin.parameter");
    if (auto fault = readParameters(parameterTexts, parameterLines, values.mParameters))
        return rejected(std::move(*fault));
    if (auto fault = findShadersBesideIsf(values, pContent)) return rejected(std::move(*fault));
    if (auto fault = findShadersBesideDialect(values, pContent)) return rejected(std::move(*fault));
    std::vector<ParameterLine> lines;
    for (std::size_t i = 0; i < parameterTexts.size(); ++i)
        lines.push_back({std::move(parameterTexts[i]), i < parameterLines.size() ? parameterLines[i] : 0});
    return {ConfigurationStatus::Loaded, std::move(values), {}, std::move(lines)};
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
        return {ConfigurationStatus::CannotOpen, {}, Refusal{pPath, 0, unreadableReason(status, TextFileKind::Ini)}, {}};
    ConfigurationResult result = parseConfiguration(content);
    if (result.mStatus == ConfigurationStatus::Rejected) result.mRefusal.mFile = pPath;
    return result;
}

}  // namespace pack
