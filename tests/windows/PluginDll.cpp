/*
 * Loads a DLL, looks up its entry point and lists its export and import names from the image that
 * Windows has mapped. Positions in that image are offsets from the module's base address, which
 * directory() and at() turn into pointers. Both listings need a module that has loaded.
 */
#include "PluginDll.h"

namespace windows_test {
namespace {

const IMAGE_DATA_DIRECTORY& directory(HMODULE pModule, int pEntry)
{
    const auto* base = reinterpret_cast<const BYTE*>(pModule);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew is the offset of the NT headers from the start of the image.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[pEntry];
}

template <class T>
const T* at(HMODULE pModule, DWORD pRva)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(pModule) + pRva);
}

}  // namespace

PluginDll::PluginDll(const std::string& pPath) : mModule(LoadLibraryA(pPath.c_str()))
{
    if (mModule == nullptr) {
        mLoadError = "LoadLibraryA(" + pPath + ") failed with error " + std::to_string(GetLastError());
        // mPlugMain is still null here, so loaded() answers false and loadError() says why.
        return;
    }
    mPlugMain = reinterpret_cast<ffgl::PlugMainFunction>(
        reinterpret_cast<void*>(GetProcAddress(mModule, ffgl::kEntryPointName)));
    if (mPlugMain == nullptr) mLoadError = pPath + " has no export named plugMain";
}

PluginDll::~PluginDll()
{
    if (mModule != nullptr) FreeLibrary(mModule);
}

std::vector<std::string> PluginDll::exportedNames() const
{
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& entry = directory(mModule, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (entry.Size == 0) return names;
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(mModule, entry.VirtualAddress);
    const auto* nameRvas = at<DWORD>(mModule, exports->AddressOfNames);
    // The table holds offsets of zero-terminated names; a function exported by ordinal alone does
    // not appear in it.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.emplace_back(at<char>(mModule, nameRvas[i]));
    return names;
}

std::vector<std::string> PluginDll::importedLibraries() const
{
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& entry = directory(mModule, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (entry.Size == 0) return names;
    // The table carries no count: a descriptor whose Name is 0 ends it.
    for (const auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(mModule, entry.VirtualAddress); import->Name != 0; ++import)
        names.emplace_back(at<char>(mModule, import->Name));
    return names;
}

}  // namespace windows_test
