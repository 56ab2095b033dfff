#include "PluginFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ffgl_gst {
namespace {

constexpr const char* kPathVariable = "FFGL_PATH";
constexpr const char* kHomeFolder = ".ffgl";
const char* const kSystemFolders[] = {"/usr/local/lib/ffgl", "/usr/lib/ffgl"};
constexpr const char* kLibrarySuffix = ".so";

}  // namespace

std::vector<std::string> pluginFolders()
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv(kPathVariable)) {
        const std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::string(home) + "/" + kHomeFolder);
    folders.insert(folders.end(), std::begin(kSystemFolders), std::end(kSystemFolders));
    return folders;
}

WatchedPaths watchedPaths()
{
    // GStreamer reads "HOME/.ffgl" as the folder .ffgl below $HOME.
    return WatchedPaths{{kPathVariable, std::string("HOME/") + kHomeFolder},
                        {std::begin(kSystemFolders), std::end(kSystemFolders)}};
}

std::vector<std::string> pluginFilesIn(const std::string& pFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(pFolder, error))
        if (entry.path().extension() == kLibrarySuffix && entry.is_regular_file(error))
            files.push_back(fs::absolute(entry.path(), error).string());  // the registry outlives the directory
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ffgl_gst
