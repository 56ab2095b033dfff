/*
 * Expands folders into plugin paths and then compares the identities read from those plugins.
 * Between the two steps the caller loads each plugin and fills a PluginIdentity, as nothing here
 * opens a library. The comparison looks at every pair once and returns its findings as text, so a
 * collision does not stop the caller.
 */
#include "PluginSet.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLibrarySuffix = ".so";

bool sameFile(const std::string& pA, const std::string& pB)
{
    std::error_code error;
    // Two separate copies with equal content are not the same file; only a shared file, as through
    // a link, is.
    return fs::equivalent(pA, pB, error) && !error;
}

bool nameFillsItsField(const ffgl::PluginInfoStruct& pInfo)
{
    // The field has no terminator when all its bytes are used, so it is searched within its size
    // and not with strlen.
    return std::memchr(pInfo.PluginName, '\0', sizeof pInfo.PluginName) == nullptr;
}

}  // namespace

std::vector<std::string> expandPluginFolders(const std::vector<std::string>& pArguments)
{
    std::vector<std::string> plugins;
    for (const std::string& argument : pArguments) {
        std::error_code error;
        // Whatever is not a folder, a missing path included, is passed on for the caller to open.
        if (!fs::is_directory(argument, error)) {
            plugins.push_back(argument);
            continue;
        }
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(argument, error))
            if (entry.path().extension() == kLibrarySuffix && !entry.is_directory(error))
                found.push_back(entry.path().string());
        // A folder that cannot be read ends here too, as its iterator yields nothing.
        if (found.empty())
            throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "the folder " + argument + " holds no plugin (" +
                                                                      kLibrarySuffix + " file)");
        // Directory order is unspecified. Sorting each folder by itself keeps the order of the
        // arguments.
        std::sort(found.begin(), found.end());
        plugins.insert(plugins.end(), found.begin(), found.end());
    }
    return plugins;
}

std::vector<std::string> collisionWarnings(const std::vector<PluginIdentity>& pPlugins)
{
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < pPlugins.size(); ++i) {
        const PluginIdentity& first = pPlugins[i];
        // Starting at i + 1 meets each pair once: three plugins with one identifier give three
        // warnings.
        for (std::size_t j = i + 1; j < pPlugins.size(); ++j) {
            const PluginIdentity& second = pPlugins[j];
            // Tested before the identifiers, which a linked pair would normally share as well, so
            // that such a pair gets one warning with the right remedy.
            if (sameFile(first.mPath, second.mPath))
                warnings.push_back(first.mPath + " and " + second.mPath +
                                   " are the same file (a link): a host loads it once, so both are the plugin of the "
                                   "first name it loads; make each a copy of the library instead");
            else if (std::memcmp(first.mInfo.PluginUniqueID, second.mInfo.PluginUniqueID,
                                 sizeof first.mInfo.PluginUniqueID) == 0)
                warnings.push_back(first.mPath + " and " + second.mPath + " share the unique id \"" +
                                   ffglhost::uniqueIdText(first.mInfo) +
                                   "\": a host keeps only one of them; give each INI its own plugin.id");
        }
        if (nameFillsItsField(first.mInfo))
            warnings.push_back(first.mPath + ": the name \"" + ffglhost::pluginNameText(first.mInfo) +
                               "\" takes all 16 characters a host shows; a longer plugin.name was cut there");
    }
    return warnings;
}

}  // namespace ffgl_host_tool
