// A copy of the DLL in a plugin folder of its own, with the host's current
// directory elsewhere: without .\shaders\<name>.ini there, it reads the INI
// in the shaders folder beside the DLL and takes the INI's relative shader
// paths (with '/', as the pack writes them) from the DLL's folder.
#include <gtest/gtest.h>

#include "PipelineFixture.h"

namespace {

using namespace ffgl;
using namespace windows_test;

TEST(IniBesideDllTest, IsReadWhenTheCurrentDirectoryHasNone)
{
    ScratchFolder folder;
    folder.write("Plugins\\shaders\\ShadeWeaverGL.ini", "[plugin]\nid = XXXX\nname = Beside\n");
    MessageBoxWatcher alerts;
    {
        PluginDll plugin(folder.copyPlugin("Plugins\\ShadeWeaverGL.dll"));
        ASSERT_TRUE(plugin.loaded()) << plugin.loadError();
        const auto* info = plugin.record<PluginInfoStruct>(0);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->PluginUniqueID, 4), "XXXX");
        EXPECT_STREQ(info->PluginName, "Beside");
    }
    EXPECT_EQ(alerts.seen(), std::vector<SeenMessageBox>{});
}

class PackBesideDllTest : public PipelineFixture {};

TEST_F(PackBesideDllTest, InvertFindsItsShaderInTheDllsFolder)
{
    mFolder.copyFromPack("shaders/Invert.ini", "Plugins");
    mFolder.copyFromPack("shaders/glsl/image_quad.vert", "Plugins");
    mFolder.copyFromPack("shaders/glsl/invert.frag", "Plugins");
    load("Invert", "Plugins\\");

    const std::uint32_t in = rgba(10, 20, 30, 255);
    const std::vector<std::uint32_t> image(kTargetSize * kTargetSize, in);
    InputTexture texture(kTargetSize, kTargetSize, kTargetSize, kTargetSize, image, in);
    const Word instance = instantiate();
    ASSERT_NE(instance, FF_FAIL) << testing::PrintToString(mAlerts.seen().size()) << " alerts";
    mContext.clear(rgba(1, 2, 3, 4));
    EXPECT_EQ(processFrame(instance, {kTargetSize, kTargetSize, kTargetSize, kTargetSize, texture.name()}), FF_SUCCESS);
    const std::vector<std::uint32_t> pixels = mContext.readPixels();
    EXPECT_EQ(describeRgba(pixels[kTargetSize + 1]), describeRgba(rgba(245, 235, 225, 255)));
    EXPECT_EQ(release(instance), FF_SUCCESS);
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
}

}  // namespace
