// The built plugin, copied under a name of its own into a temporary current
// directory with its INI and shader files, loaded with the real loader and
// driven through real Mesa by the host library.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ffglhost/AlertCapture.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PluginLibrary.h"
#include "../support/PlatformFiles.h"

namespace ffglhost {
inline void PrintTo(const Alert& pAlert, std::ostream* pOut) { *pOut << "{" << pAlert.mCaption << ": " << pAlert.mText << "}"; }
}  // namespace ffglhost

namespace pipeline_test {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;
using ffgl::Word;
using ffglhost::Alert;
using ffglhost::Image;
using ffglhost::Rgba;

// The plugin's shader-check helper, built beside the library.
inline const std::string kShaderCheckHelper = std::string("shadeweaver-shader-check") + test_support::kProgramSuffix;

// Shader sources the tests combine.
inline const char* const kInvertFragment =
    "#version 120\nuniform sampler2D t;\n"
    "void main() { vec4 c = texture2D(t, gl_TexCoord[0].st); gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n";
inline const char* const kPassFragment =
    "#version 120\nuniform sampler2D t;\nvoid main() { gl_FragColor = texture2D(t, gl_TexCoord[0].st); }\n";
inline const char* const kPassVertex =
    "#version 120\nvoid main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
inline const char* const kPassGeometry =
    "#version 150 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n  for (int i = 0; i < 3; ++i) {\n    gl_Position = gl_in[i].gl_Position;\n"
    "    gl_TexCoord[0] = gl_in[i].gl_TexCoord[0];\n    EmitVertex();\n  }\n  EndPrimitive();\n}\n";
inline const char* const kBrokenFragment = "#version 120\nvoid main() { gl_FragColor = undeclared; }\n";

// Entry points the tests query beyond OpenGL 1.1, looked up through the
// context's own platform (WGL needs it current).
struct GLProbe {
    GLProbe() = default;
    explicit GLProbe(const ffglhost::GLContext& pContext)
    {
        const ffglhost::ProcAddressLoader load = pContext.procAddressLoader();
        IsShader = reinterpret_cast<PFNGLISSHADERPROC>(load("glIsShader"));
        IsProgram = reinterpret_cast<PFNGLISPROGRAMPROC>(load("glIsProgram"));
        ActiveTexture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(load("glActiveTexture"));
    }
    // Named after the GL functions they hold, without the gl.
    // NOLINTBEGIN(readability-identifier-naming)
    PFNGLISSHADERPROC IsShader = nullptr;
    PFNGLISPROGRAMPROC IsProgram = nullptr;
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    // NOLINTEND(readability-identifier-naming)

    // Every shader and program name alive in the context (Mesa hands them out
    // from one small counter).
    std::set<GLuint> liveObjects() const
    {
        std::set<GLuint> live;
        for (GLuint name = 1; name < 512; ++name)
            if (IsShader(name) || IsProgram(name)) live.insert(name);
        return live;
    }
};

inline GLint glInteger(GLenum pName)
{
    GLint value = -1;
    glGetIntegerv(pName, &value);
    return value;
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = test_support::makeScratchFolder("shadeweaver-pipeline");
        std::filesystem::create_directory(mDir / "shaders");
        mOldDir = std::filesystem::current_path();
        std::filesystem::current_path(mDir);
        mContext = ffglhost::createContext(contextKind());
        mGl = GLProbe(*mContext);
    }

    // The platform's headless kind: EGL on Linux, WGL on Windows.
    virtual ffglhost::ContextKind contextKind() const { return ffglhost::defaultContextKind(); }

    void TearDown() override
    {
        for (auto& [plugin, handle] : mInstances) plugin->deinstantiateGL(handle);
        mInstances.clear();
        mPlugins.clear();
        mContext.reset();
        std::filesystem::current_path(mOldDir);
        // On Windows the shader check's helper runs on until this process
        // ends, and a running program's file cannot be removed: what is
        // left goes with the temporary folder.
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }

    // Writes a file relative to the temporary current directory.
    void writeFile(const std::string& pPath, const std::string& pContent)
    {
        std::ofstream(mDir / pPath, std::ios::binary) << pContent;
    }

    // A copy of the built plugin named pName, reading shaders/pName.ini with
    // the given INI text; loaded, not yet called.
    ffglhost::PluginLibrary& loadPlugin(const std::string& pName, const std::string& pIni)
    {
        writeFile("shaders/" + pName + ".ini", pIni);
        const std::filesystem::path copy = mDir / (pName + test_support::kLibrarySuffix);
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        placeShaderCheckHelper(mDir);
        mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>(copy.string(), &mAlerts));
        return *mPlugins.back();
    }

    // The shader check's helper beside copies of the library in pFolder, as
    // it is installed: the same file as the one the library carries, which
    // it runs where no copy in memory can be made.
    static void placeShaderCheckHelper(const std::filesystem::path& pFolder)
    {
        if (!std::filesystem::exists(pFolder / kShaderCheckHelper))
            std::filesystem::copy_file(std::filesystem::path(PLUGIN_PATH).parent_path() / kShaderCheckHelper,
                                       pFolder / kShaderCheckHelper);
    }

    // Code 18 for a viewport of the renderer's size; a handle is released at
    // the end of the test unless the test releases it itself.
    Word instantiate(ffglhost::PluginLibrary& pPlugin, std::uint32_t pWidth = 64, std::uint32_t pHeight = 64)
    {
        const Word handle = pPlugin.instantiateGL(ffgl::ViewportStruct{0, 0, pWidth, pHeight});
        if (handle != FF_FAIL) mInstances.emplace_back(&pPlugin, handle);
        return handle;
    }

    bool release(ffglhost::PluginLibrary& pPlugin, Word pHandle)
    {
        std::erase(mInstances, std::pair<ffglhost::PluginLibrary*, Word>(&pPlugin, pHandle));
        return pPlugin.deinstantiateGL(pHandle);
    }

    // Loads, initialises and instantiates; fails the test if any step fails.
    std::pair<ffglhost::PluginLibrary*, Word> ready(const std::string& pName, const std::string& pIni)
    {
        ffglhost::PluginLibrary& plugin = loadPlugin(pName, pIni);
        EXPECT_TRUE(plugin.initialise());
        const Word handle = instantiate(plugin);
        EXPECT_NE(handle, FF_FAIL) << "alerts: " << describeAlerts();
        return {&plugin, handle};
    }

    // One frame of pInput through the instance, read back.
    Image renderOnce(ffglhost::PluginLibrary& pPlugin, Word pHandle, const Image& pInput,
                     std::uint32_t pHardwareWidth = 0, std::uint32_t pHardwareHeight = 0)
    {
        ffglhost::InputTexture texture(pInput, pHardwareWidth, pHardwareHeight, Rgba{255, 0, 255, 255});
        ffglhost::FrameRenderer renderer(*mContext, pInput.mWidth, pInput.mHeight);
        EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, texture));
        return renderer.readPixels();
    }

    // An instance of pPlugin, whose program inverts, builds, draws a frame
    // inverted and is released: what a later good instance must still do
    // after a refused one.
    void expectInvertingInstanceDraws(ffglhost::PluginLibrary& pPlugin)
    {
        const Word handle = instantiate(pPlugin);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        EXPECT_EQ(renderOnce(pPlugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1),
                  (Rgba{245, 235, 225, 255}));
        EXPECT_TRUE(release(pPlugin, handle));
    }

    std::string describeAlerts() const
    {
        std::string text;
        for (const Alert& alert : mAlerts.alerts()) text += "[" + alert.mCaption + ": " + alert.mText + "] ";
        return text;
    }

    std::filesystem::path mDir;
    std::filesystem::path mOldDir;
    std::unique_ptr<ffglhost::GLContext> mContext;
    ffglhost::AlertCapture mAlerts;
    std::vector<std::unique_ptr<ffglhost::PluginLibrary>> mPlugins;
    std::vector<std::pair<ffglhost::PluginLibrary*, Word>> mInstances;
    GLProbe mGl;
};

// An INI naming shader files by list key, in the order given.
inline std::string iniWith(const std::vector<std::pair<std::string, std::string>>& pShaders)
{
    std::string ini = "plugin.id = TEST\nplugin.name = Pipeline Test\n";
    for (const auto& [key, path] : pShaders) ini += "shader." + key + " = " + path + "\n";
    return ini;
}

// A pattern whose every pixel differs from its neighbours and from its
// inverse, with a gradient in each channel.
inline Image makePattern(std::uint32_t pWidth, std::uint32_t pHeight)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x)
            image.set(x, y, Rgba{static_cast<std::uint8_t>(x * 255 / (pWidth - 1)),
                                 static_cast<std::uint8_t>(y * 255 / (pHeight - 1)),
                                 static_cast<std::uint8_t>((x * 7 + y * 13) % 256), 255});
    return image;
}

// The largest difference of any channel between two images of one size.
inline int maxDifference(const Image& pA, const Image& pB)
{
    int largest = 0;
    for (std::size_t i = 0; i < pA.mPixels.size(); ++i)
        largest = std::max(largest, std::abs(int(pA.mPixels[i]) - int(pB.mPixels[i])));
    return largest;
}

}  // namespace pipeline_test
