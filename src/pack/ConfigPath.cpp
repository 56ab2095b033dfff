/*
 * Builds and resolves paths purely as text, without touching the file system. With '/' as
 * separator, the module path "/opt/Glow.so" gives "./shaders/Glow.ini" as the first INI path and
 * "/opt/shaders/Glow.ini" as the one beside the library. Both come from shadersPath and differ
 * only in the folder.
 */
#include "pack/ConfigPath.h"

namespace pack {
namespace {

std::string_view fileNameOf(std::string_view pModulePath, char pSeparator)
{
    std::string_view name = pModulePath;
    if (const auto slash = name.rfind(pSeparator); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Cuts at the first dot, so "Glow.1.so" looks for "Glow.ini"; deriveCopyName cuts at the last
    // and keeps "Glow.1".
    if (const auto stop = name.find('.'); stop != std::string_view::npos)
        name = name.substr(0, stop);
    return name;
}

std::string shadersPath(std::string_view pFolder, std::string_view pName, char pSeparator)
{
    std::string path;
    path.reserve(pFolder.size() + pName.size() + 14);
    path += pFolder;
    // A root such as "/" already ends in the separator, and a second one must not follow.
    if (path.empty() || path.back() != pSeparator) path += pSeparator;
    path += "shaders";
    path += pSeparator;
    path += pName;
    path += ".ini";
    return path;
}

bool isAbsolute(std::string_view pPath, char pSeparator)
{
    if (pPath.empty()) return false;
    if (pSeparator != '\\') return pPath.front() == pSeparator;
    // Any drive prefix counts, even "C:a.frag", because a folder put before it would leave the
    // colon in mid-path.
    const bool drive = pPath.size() >= 2 && pPath[1] == ':';
    return drive || pPath.front() == '\\' || pPath.front() == '/';
}

}  // namespace

std::string deriveConfigPath(std::string_view pModulePath, char pSeparator)
{
    return shadersPath(".", fileNameOf(pModulePath, pSeparator), pSeparator);
}

std::string deriveCopyName(std::string_view pModulePath, char pSeparator)
{
    std::string_view name = pModulePath;
    if (const auto slash = name.rfind(pSeparator); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // A dot in first place is no extension: ".so" stays whole instead of becoming empty.
    if (const auto stop = name.rfind('.'); stop != std::string_view::npos && stop > 0) name = name.substr(0, stop);
    return std::string(name);
}

std::string deriveLibraryFolder(std::string_view pModulePath, char pSeparator)
{
    const auto slash = pModulePath.rfind(pSeparator);
    if (slash == std::string_view::npos) return {};
    // A root keeps its separator: "/Glow.so" lies in "/", not in "", and
    // "C:\Glow.dll" in "C:\", not in the drive's current directory "C:".
    const std::string_view before = pModulePath.substr(0, slash);
    const bool root = before.empty() || before.back() == ':';
    return std::string(pModulePath.substr(0, root ? slash + 1 : slash));
}

std::string deriveConfigPathBesideLibrary(std::string_view pModulePath, char pSeparator)
{
    const std::string folder = deriveLibraryFolder(pModulePath, pSeparator);
    // Without this, an empty folder would yield "/shaders/Glow.ini", a path at the root.
    if (folder.empty()) return {};
    return shadersPath(folder, fileNameOf(pModulePath, pSeparator), pSeparator);
}

std::string resolveAgainstFolder(std::string_view pFolder, std::string_view pPath, char pSeparator)
{
    // The empty check also protects back() below, which needs at least one character.
    if (pFolder.empty() || isAbsolute(pPath, pSeparator)) return std::string(pPath);
    std::string path(pFolder);
    if (path.back() != pSeparator) path += pSeparator;
    path += pPath;
    return path;
}

}  // namespace pack
