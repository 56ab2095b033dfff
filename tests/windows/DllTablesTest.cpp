// The DLL as the Windows loader sees it: one export, plugMain, and imports of
// nothing but Windows' own libraries, read from the mapped image's export
// and import directories.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "ffglhost/PluginLibrary.h"

namespace {

// The DLL that PLUGIN_PATH names, mapped by loading it as a host does.
class MappedDll {
public:
    MappedDll() : mLibrary(PLUGIN_PATH), mModule(GetModuleHandleW(L"ShadeWeaverGL.dll")) {}

    bool found() const { return mModule != nullptr; }

    std::vector<std::string> exportedNames() const
    {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& entry = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
        if (entry.Size == 0) return names;
        const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(entry.VirtualAddress);
        const auto* nameRvas = at<DWORD>(exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.emplace_back(at<char>(nameRvas[i]));
        return names;
    }

    std::vector<std::string> importedLibraries() const
    {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& entry = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        if (entry.Size == 0) return names;
        for (const auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(entry.VirtualAddress); import->Name != 0; ++import)
            names.emplace_back(at<char>(import->Name));
        return names;
    }

private:
    const IMAGE_DATA_DIRECTORY& directory(int pEntry) const
    {
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        const auto* nt = at<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
        return nt->OptionalHeader.DataDirectory[pEntry];
    }

    template <class T>
    const T* at(DWORD pRva) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(mModule) + pRva);
    }

    ffglhost::PluginLibrary mLibrary;
    HMODULE mModule;
};

TEST(DllTablesTest, ExportsPlugMainAlone)
{
    const MappedDll dll;
    ASSERT_TRUE(dll.found());
    EXPECT_EQ(dll.exportedNames(), std::vector<std::string>{"plugMain"});
}

// A user's Windows has none of the compiler's run-time DLLs: libstdc++,
// libgcc and winpthread must be inside the plugin.
TEST(DllTablesTest, ImportsOnlyLibrariesOfWindowsItself)
{
    const MappedDll dll;
    ASSERT_TRUE(dll.found());
    const std::set<std::string> system = {"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL", "OPENGL32.DLL"};
    const std::vector<std::string> imported = dll.importedLibraries();
    EXPECT_FALSE(imported.empty());
    for (std::string name : imported) {
        std::ranges::transform(name, name.begin(), [](unsigned char pCharacter) { return std::toupper(pCharacter); });
        EXPECT_TRUE(system.contains(name)) << name;
    }
}

}  // namespace
