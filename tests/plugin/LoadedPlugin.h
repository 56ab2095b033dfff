// The built plugin loaded with the real loader, as a host loads it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ffgl/FreeFrame.h"

namespace plugin_test {

class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string& pPath = PLUGIN_PATH)
        : mHandle(dlopen(pPath.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (mHandle) mPlugMain = reinterpret_cast<ffgl::PlugMainFunction>(dlsym(mHandle, ffgl::kEntryPointName));
    }
    ~LoadedPlugin()
    {
        if (mHandle) dlclose(mHandle);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool loaded() const { return mPlugMain != nullptr; }

    ffgl::Word operator()(std::uint32_t pCode, ffgl::Word pInput = 0, ffgl::Word pInstance = 0) const
    {
        return mPlugMain(pCode, pInput, pInstance);
    }

    template <class T>
    const T* record(std::uint32_t pCode) const
    {
        return ffgl::asAddress<const T>((*this)(pCode));
    }

private:
    void* mHandle;
    ffgl::PlugMainFunction mPlugMain = nullptr;
};

}  // namespace plugin_test
