/*
 * Passes on the host library's search folders, gives the same places in the form GStreamer's
 * dependency watch takes, and lists one folder's plugin files.
 */
#include "PluginFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ffglhost/PluginFolders.h"

namespace ffgl_gst {
namespace {

constexpr const char* kLibrarySuffix = ".so";

}  // namespace

std::vector<std::string> pluginFolders() { return ffglhost::pluginSearchFolders(); }

WatchedPaths watchedPaths()
{
    // GStreamer reads "HOME/.ffgl" as the folder .ffgl below $HOME.
    return WatchedPaths{{ffglhost::kPluginPathVariable, std::string("HOME/") + ffglhost::kHomePluginFolder},
                        {std::begin(ffglhost::kSystemPluginFolders), std::end(ffglhost::kSystemPluginFolders)}};
}

std::vector<std::string> pluginFilesIn(const std::string& pFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // A folder that cannot be opened sets error and yields the end iterator, so the list stays
    // empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(pFolder, error))
        if (entry.path().extension() == kLibrarySuffix && entry.is_regular_file(error))
            files.push_back(fs::absolute(entry.path(), error).string());  // the registry outlives the directory
    // Directory order is unspecified; sorting makes it repeatable which of two colliding plugins
    // the scan meets first.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ffgl_gst
