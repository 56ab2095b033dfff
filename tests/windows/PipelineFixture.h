// A copy of the DLL in a scratch current directory with its INI and shader
// files, driven through a real WGL context as a Windows host drives it:
// code 1, code 18 with the viewport, code 17 with a texture record, code 19.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageBoxWatcher.h"
#include "PluginDll.h"
#include "ScratchFolder.h"
#include "WglContext.h"

namespace windows_test {

inline constexpr int kTargetSize = 16;  // the host framebuffer, in pixels

class PipelineFixture : public ::testing::Test {
protected:
    PipelineFixture() : mContext(kTargetSize, kTargetSize) {}

    // Loads the copy pName.dll, in pFolder ("Plugins\") below the current
    // directory or in it, which reads .\shaders\pName.ini, and initialises it
    // with the context current.
    void load(const std::string& pName, const std::string& pFolder = "")
    {
        mPlugin = std::make_unique<PluginDll>(mFolder.copyPlugin(pFolder + pName + ".dll"));
        ASSERT_TRUE(mPlugin->loaded()) << mPlugin->loadError();
        ASSERT_EQ((*mPlugin)(1), ffgl::FF_SUCCESS);
    }

    ffgl::Word instantiate()
    {
        ffgl::ViewportStruct viewport{0, 0, kTargetSize, kTargetSize};
        return (*mPlugin)(18, ffgl::fromAddress(&viewport));
    }

    ffgl::Word processFrame(ffgl::Word pInstance, ffgl::TextureStruct pTexture)
    {
        ffgl::TextureStruct* inputs[] = {&pTexture};
        ffgl::ProcessOpenGLStruct frame{1, inputs, 0};
        return (*mPlugin)(17, ffgl::fromAddress(&frame), pInstance);
    }

    ffgl::Word release(ffgl::Word pInstance) { return (*mPlugin)(19, 0, pInstance); }

    ScratchFolder mFolder;
    WglContext mContext;
    MessageBoxWatcher mAlerts;
    std::unique_ptr<PluginDll> mPlugin;
};

}  // namespace windows_test
