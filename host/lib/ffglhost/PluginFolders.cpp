#include "ffglhost/PluginFolders.h"

#include <cstdlib>
#include <iterator>

namespace ffglhost {

std::vector<std::string> pluginSearchFolders()
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv(kPluginPathVariable)) {
        const std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            // An empty entry would mean the current directory to some
            // programs and nothing to others; a plugin there is given as ./Name.
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::string(home) + "/" + kHomePluginFolder);
    folders.insert(folders.end(), std::begin(kSystemPluginFolders), std::end(kSystemPluginFolders));
    return folders;
}

}  // namespace ffglhost
