/*
 * Picks the folder, the name's identifier and the files that a new plugin copy needs.
 * identifiersInUse gathers what the INIs in a shader folder have taken, and its map is what
 * freeIdentifier searches for a gap. The file-system questions mostly use error codes, so a
 * missing path becomes a plain no, while a failed copy or write throws HostError. No state is kept
 * between calls, so an answer holds only as long as the folder stays as it was.
 */
#include "PluginFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "IniSummary.h"
#include "PluginSearch.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;
using ffglhost::ErrorKind;
using ffglhost::HostError;

std::string toolFolder()
{
    // An unreadable link gives an empty string, which findPlainLibrary takes as having no tool
    // folder to look in.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

}  // namespace

bool isPlainCharacter(char pC)
{
    return (pC >= 'A' && pC <= 'Z') || (pC >= 'a' && pC <= 'z') || (pC >= '0' && pC <= '9') || pC == '_' || pC == '-';
}

fs::path pluginFolder(const std::string& pGiven)
{
    if (!pGiven.empty()) return pGiven;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        throw HostError(ErrorKind::Usage, "HOME is not set, so there is no ~/.ffgl: give the folder with --dir");
    return fs::path(home) / ".ffgl";
}

std::string identifierFor(const std::string& pName)
{
    // A short name is filled up: "AB" becomes "AB__", and an empty name "____".
    std::string id = pName.substr(0, 4);
    id.resize(4, '_');
    return id;
}

std::string freeIdentifier(const std::string& pName, const std::map<std::string, std::string>& pUsed)
{
    constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string first = identifierFor(pName);
    const std::size_t base = kCharacters.size();
    // With "Blur" taken, kept = 3 tries "Blu0", "Blu1" and on to "Bluz"; kept = 2 then has 62 * 62
    // = 3844 variants. The break at 0 has to come before --kept, as an unsigned count would wrap
    // round.
    for (std::size_t kept = 4;; --kept) {
        std::size_t variants = 1;
        for (std::size_t i = kept; i < 4; ++i) variants *= base;
        for (std::size_t n = 0; n < variants; ++n) {
            std::string id = first.substr(0, kept);
            // Writes n in base 62, lowest digit first: with two characters kept, n = 62 adds "01".
            for (std::size_t i = kept, rest = n; i < 4; ++i, rest /= base) id += kCharacters[rest % base];
            if (!pUsed.contains(id)) return id;
        }
        if (kept == 0) break;
    }
    throw HostError(ErrorKind::Usage, "every four-character identifier is used in the folder already");
}

std::map<std::string, std::string> identifiersInUse(const fs::path& pShaders)
{
    std::map<std::string, std::string> used;
    std::error_code error;
    // A folder that is missing or cannot be opened sets error, and the map stays empty.
    for (fs::directory_iterator entry(pShaders, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() != ".ini") continue;
        try {
            const std::string id = readIniSummary(entry->path().string()).mId.substr(0, 4);
            // emplace keeps the first INI met when two share an identifier, and directory order is
            // unspecified.
            if (!id.empty()) used.emplace(id, entry->path().string());
        } catch (const HostError&) {
        }
    }
    return used;
}

bool existsAtAll(const fs::path& pPath)
{
    std::error_code error;
    // symlink_status does not follow links. A path that cannot be examined gives another type than
    // not_found, so it counts as existing and is left alone.
    return fs::symlink_status(pPath, error).type() != fs::file_type::not_found;
}

std::string findPlainLibrary()
{
    const std::string tool = toolFolder();
    std::error_code error;
    for (const char* relative : {"/../lib/ffgl/ShadeWeaverGL.so", "/../plugins/ShadeWeaverGL.so"}) {
        const std::string candidate = tool + relative;
        if (!tool.empty() && fs::is_regular_file(candidate, error)) return fs::path(candidate).lexically_normal().string();
    }
    std::ostringstream ignored;
    return findPlugin("ShadeWeaverGL", ignored);
}

std::string provideShaderCheck(const fs::path& pFolder, const std::string& pLibrary)
{
    constexpr const char* kHelper = "shadeweaver-shader-check";
    const fs::path source = fs::path(pLibrary).parent_path() / kHelper;
    const fs::path target = pFolder / kHelper;
    std::error_code error;
    if (existsAtAll(target) || !fs::is_regular_file(source, error)) return {};
    // Without an overwrite option copy_file fails if the target has appeared since the check
    // above.
    if (!fs::copy_file(source, target, error))
        throw HostError(ErrorKind::PluginFile, "could not copy " + source.string() + " to " + target.string() + ": " +
                                                   error.message());
    return target.string();
}

void writeWholeFile(const fs::path& pPath, const std::string& pContent)
{
    std::ofstream file(pPath, std::ios::binary);
    file << pContent;
    // Buffered bytes may reach the disk only here, so the stream is tested after closing.
    file.close();
    if (!file)
        throw HostError(ErrorKind::PluginFile,
                        "could not write " + pPath.string() + ": check that the folder may be written");
}

std::string commandLineName(const fs::path& pFolder, const std::string& pName)
{
    std::error_code error;
    for (const std::string& folder : pluginSearchFolders())
        if (fs::equivalent(folder, pFolder, error)) return pName;
    return (pFolder / (pName + ".so")).string();
}

}  // namespace ffgl_host_tool
