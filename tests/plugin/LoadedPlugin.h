// The built plugin loaded with the platform's real loader (dlopen, or
// LoadLibraryW on Windows) through the host library, as a host loads it,
// and its plugMain called as it is: no capture, no checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ffgl/FreeFrame.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace plugin_test {

class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string& pPath = PLUGIN_PATH)
    {
        try {
            mLibrary = std::make_unique<ffglhost::PluginLibrary>(pPath);
        } catch (const ffglhost::HostError& error) {
            mLoadError = error.what();
        }
    }

    bool loaded() const { return mLibrary != nullptr; }
    const std::string& loadError() const { return mLoadError; }

    ffgl::Word operator()(std::uint32_t pCode, ffgl::Word pInput = 0, ffgl::Word pInstance = 0) const
    {
        return mLibrary->call(pCode, pInput, pInstance);
    }

    template <class T>
    const T* record(std::uint32_t pCode) const
    {
        return ffgl::asAddress<const T>((*this)(pCode));
    }

private:
    std::unique_ptr<ffglhost::PluginLibrary> mLibrary;
    std::string mLoadError;
};

}  // namespace plugin_test
