// What ffgl-host new and import-isf share about a plugin folder, laid out
// as the example pack is: a copy of the library per effect, its INI in
// shaders/ beside it. The names and identifiers they choose must work for
// the plugin and for hosts, and nothing that exists is written over.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace ffgl_host_tool {

// Hosts show 16 characters of a name; the plugin takes its INI's name from
// the file name cut at the first full stop, so a longer or dotted name
// would read another INI, or show a different name than the file has.
inline constexpr std::size_t kNameLimit = 16;

// Letters, digits, '_' and '-': what a name becomes a file name and an INI
// value with, on every file system.
bool isPlainCharacter(char pC);

// pGiven, or ~/.ffgl when it is empty. Throws HostError (Usage) when HOME
// is not set then.
std::filesystem::path pluginFolder(const std::string& pGiven);

// The name's first four characters, '_' filled: what hosts tell plugins
// apart by.
std::string identifierFor(const std::string& pName);

// The name's first four characters (identifierFor) when no INI of pUsed
// has them; else the first three and one more character, then the first
// two and two more, and so on: the identifier stays recognisable. Throws
// HostError (Usage) when every one is taken.
std::string freeIdentifier(const std::string& pName, const std::map<std::string, std::string>& pUsed);

// The identifier of every INI of pShaders (its first four characters) and
// the INI that uses it; hosts keep one plugin per identifier. An INI that
// cannot be read is no plugin a host shows either, and is passed over.
std::map<std::string, std::string> identifiersInUse(const std::filesystem::path& pShaders);

// Whether anything is at pPath, a dangling link included.
bool existsAtAll(const std::filesystem::path& pPath);

// The plain library to copy: beside this ffgl-host first (../lib/ffgl
// installed, ../plugins in a build tree), so that a tool makes copies of its
// own version; then in the plugin folders. Throws HostError (PluginFile)
// when there is none.
std::string findPlainLibrary();

// The plugin starts its shader check's helper from beside itself, so a
// folder of copies needs one: the one beside pLibrary is copied into
// pFolder when pFolder has none. Returns the copy's path, or empty when
// nothing was copied (there is one already, or pLibrary has none beside it).
// Throws HostError (PluginFile) when the copy fails.
std::string provideShaderCheck(const std::filesystem::path& pFolder, const std::string& pLibrary);

// Writes pContent whole; throws HostError (PluginFile) when it cannot.
void writeWholeFile(const std::filesystem::path& pPath, const std::string& pContent);

// How to name the plugin NAME.so of pFolder on a command line: by name
// alone when pFolder is one that ffgl-host searches, else by its path.
std::string commandLineName(const std::filesystem::path& pFolder, const std::string& pName);

}  // namespace ffgl_host_tool
