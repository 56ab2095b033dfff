/*
 * Turns a plugin argument into a path, trying it as a path first and as a bare name in the search
 * folders after that. The first folder with a match wins, so folder order decides between plugins
 * of one name.
 */
#include "PluginSearch.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

std::string findPlugin(const std::string& pArgument, std::ostream& pNote)
{
    std::error_code error;
    // An argument with a slash is returned unchecked: a wrong path shows up only when the caller
    // opens it.
    if (pArgument.find('/') != std::string::npos || std::filesystem::exists(pArgument, error)) return pArgument;

    const std::string file = pArgument.ends_with(".so") ? pArgument : pArgument + ".so";
    const std::vector<std::string> folders = pluginSearchFolders();
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + file;
        // A directory called NAME.so is passed over, while a link to a regular file counts.
        if (std::filesystem::is_regular_file(candidate, error)) {
            pNote << "ffgl-host: plugin " << pArgument << " is " << candidate << "\n" << std::flush;
            return candidate;
        }
    }
    std::string searched;
    for (const std::string& folder : folders) searched += "\n  " + folder;
    throw ffglhost::HostError(ffglhost::ErrorKind::PluginFile,
                              "no plugin " + pArgument + ": there is no file " + pArgument + " here and no " + file +
                                  " in the plugin folders, looked at in this order:" + searched +
                                  "\nGive the plugin's path (./" + file + "), or add its folder to FFGL_PATH "
                                  "(folders separated by ':').");
}

}  // namespace ffgl_host_tool
