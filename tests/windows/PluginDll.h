// A copy of the built DLL loaded with LoadLibraryA and driven through the
// plugMain that GetProcAddress finds, as a Windows host drives it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"

namespace windows_test {

class PluginDll {
public:
    explicit PluginDll(const std::string& pPath);
    ~PluginDll();  // unloads: the plugin object is destroyed with the module
    PluginDll(const PluginDll&) = delete;
    PluginDll& operator=(const PluginDll&) = delete;

    bool loaded() const { return mPlugMain != nullptr; }
    const std::string& loadError() const { return mLoadError; }

    ffgl::Word operator()(std::uint32_t pCode, ffgl::Word pInput = 0, ffgl::Word pInstance = 0) const
    {
        return mPlugMain(pCode, pInput, pInstance);
    }

    template <class T>
    const T* record(std::uint32_t pCode) const { return ffgl::asAddress<const T>((*this)(pCode)); }

    // Read from the mapped image's export and import directories.
    std::vector<std::string> exportedNames() const;
    std::vector<std::string> importedLibraries() const;

private:
    HMODULE mModule;
    ffgl::PlugMainFunction mPlugMain = nullptr;
    std::string mLoadError;
};

}  // namespace windows_test
