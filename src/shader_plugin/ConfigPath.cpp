/*
 * Narrows a view over the module path down to its bare name, then joins the pieces into one
 * string.
 */
#include "shader_plugin/ConfigPath.h"

namespace shader_plugin {

std::string deriveConfigPath(std::string_view pModulePath, char pSeparator)
{
    std::string_view name = pModulePath;
    if (const auto slash = name.rfind(pSeparator); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto stop = name.find('.'); stop != std::string_view::npos)
        name = name.substr(0, stop);

    std::string path;
    // 14 counts the fixed characters: the leading full stop, two separators, "shaders" (7) and
    // ".ini" (4).
    path.reserve(name.size() + 14);
    path += '.';
    path += pSeparator;
    path += "shaders";
    path += pSeparator;
    path += name;
    path += ".ini";
    return path;
}

}  // namespace shader_plugin
