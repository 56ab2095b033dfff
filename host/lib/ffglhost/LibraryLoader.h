// How this platform loads a plugin file and finds its entry point, for
// PluginLibrary: dlopen on Linux (linux/DlopenLoader.cpp), LoadLibraryW on
// Windows (windows/LoadLibraryLoader.cpp). Not for use outside the library.
#pragma once

#include <string>

namespace ffglhost::library_loader {

// Why pPath cannot be a plugin file (it does not exist, is no regular file
// or cannot be read), with what to do; empty when loading may be tried.
std::string checkPluginFile(const std::string& pPath);

// The loaded library, or null with the loader's reason in pReason. Loading
// the same path twice gives the same loaded copy.
void* openLibrary(const std::string& pPath, std::string& pReason);

// The address of the exported function pName, or null.
void* findFunction(void* pLibrary, const char* pName);

// Unloads; the library's static destructors run here.
void closeLibrary(void* pLibrary);

}  // namespace ffglhost::library_loader
