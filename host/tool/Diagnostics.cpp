#include "Diagnostics.h"

#include <fstream>
#include <map>
#include <regex>

#include "IsfFile.h"

namespace ffgl_host_tool {
namespace {

std::vector<std::string> splitLines(const std::string& pText)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < pText.size()) {
        const std::size_t end = pText.find('\n', start);
        lines.push_back(pText.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The shader's lines when the caption names a file we can read; the
// plugin's captions are the path it opened, relative to the current folder
// or made absolute from the library's.
std::vector<std::string> sourceOf(const std::string& pCaption)
{
    std::ifstream file(pCaption);
    if (!file) return {};
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Tabs would put the caret under the wrong character.
std::string withTabsAsSpaces(const std::string& pLine)
{
    std::string shown;
    for (char c : pLine) shown += c == '\t' ? "    " : std::string(1, c);
    return shown;
}

// Mesa counts columns in the preprocessed line, where every run of blanks
// is one space: the source index of 1-based column pColumn, shown with tabs
// as four spaces.
std::size_t shownColumn(const std::string& pLine, std::size_t pColumn)
{
    const auto blank = [&pLine](std::size_t pAt) { return pLine[pAt] == ' ' || pLine[pAt] == '\t'; };
    std::size_t index = 0;
    for (std::size_t counted = 1; index < pLine.size() && counted < pColumn; ++counted) {
        if (!blank(index)) {
            ++index;
            continue;
        }
        while (index < pLine.size() && blank(index)) ++index;
    }
    std::size_t shown = 0;
    for (std::size_t i = 0; i < index; ++i) shown += pLine[i] == '\t' ? 4 : 1;
    return shown;
}

}  // namespace

std::vector<std::string> explainedAlertLines(const ffglhost::Alert& pAlert, const PluginSources& pSources)
{
    std::vector<std::string> lines = splitLines(pAlert.mText);
    if (pAlert.mCaption == "Linker Error") {
        std::string linked;
        for (const ShaderSource& shader : pSources.mShaders)
            linked += (linked.empty() ? "" : ", ") + shader.mPath + " (" + shader.mKind + ")";
        if (!pSources.mIsf.empty()) {
            const std::string vertex = findIsfVertexShader(pSources.mIsf);
            linked = (vertex.empty() ? "the ISF default vertex shader" : vertex + " (vertex)") + ", " + pSources.mIsf +
                     " (fragment)";
        }
        if (!linked.empty()) lines.push_back("linked: " + linked);
        return lines;
    }
    const std::vector<std::string> source = sourceOf(pAlert.mCaption);
    if (source.empty()) return lines;
    // Mesa: "0:12(7): error: ..."; the first number is the source string,
    // always 0 since the plugin passes one string per file.
    static const std::regex kWhere(R"(^\s*\d+:(\d+)\((\d+)\):)");
    std::vector<std::string> explained;
    for (const std::string& line : lines) {
        explained.push_back(line);
        std::smatch match;
        if (!std::regex_search(line, match, kWhere)) continue;
        const std::size_t number = std::stoul(match[1]);
        const std::size_t column = std::stoul(match[2]);
        if (number == 0 || number > source.size()) continue;
        const std::string& quoted = source[number - 1];
        const std::string prefix = "  " + std::to_string(number) + " | ";
        explained.push_back(prefix + withTabsAsSpaces(quoted));
        explained.push_back(std::string(prefix.size() + shownColumn(quoted, column), ' ') + "^");
    }
    return explained;
}

std::string describeAlert(const ffglhost::Alert& pAlert, const PluginSources& pSources)
{
    std::string shown = pAlert.mCaption + "\n";
    for (const std::string& line : explainedAlertLines(pAlert, pSources)) shown += "    " + line + "\n";
    return shown;
}

}  // namespace ffgl_host_tool
