// A plugin installed deep in the file system: the full path of its library
// file is longer than the 511 characters the plugin keeps of it. It still
// loads, answers, and reads the INI of its own name.
#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

using DeepPathTest = PipelineTest;

TEST_F(DeepPathTest, ALibraryPathOverFiveHundredElevenCharactersStillNamesItsIni)
{
    std::filesystem::path folder = mDir;
    while (folder.string().size() <= 600) folder /= std::string(60, 'd');
    std::filesystem::create_directories(folder);
    const std::filesystem::path library = folder / "Deep.so";
    std::filesystem::copy_file(PLUGIN_PATH, library);
    ASSERT_GT(library.string().size(), 600u);

    writeFile("invert.frag", kInvertFragment);
    writeFile("shaders/Deep.ini", "plugin.id = DEEP\nplugin.name = Deep\nshader.fragment = invert.frag\n");
    ffglhost::PluginLibrary plugin(library.string(), &mAlerts);
    const ffgl::PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::pluginNameText(*info), "Deep");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();

    ASSERT_TRUE(plugin.initialise());
    const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1),
              (Rgba{245, 235, 225, 255}));
    EXPECT_TRUE(plugin.deinstantiateGL(handle));
}

TEST_F(DeepPathTest, ARelativeLibraryPathIsCompletedFromTheCurrentDirectory)
{
    // Loaded as "./Near.so": the loader reports the path as given.
    writeFile("invert.frag", kInvertFragment);
    writeFile("shaders/Near.ini", "plugin.id = NEAR\nplugin.name = Near\nshader.fragment = invert.frag\n");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "Near.so");
    ffglhost::PluginLibrary plugin("Near.so", &mAlerts);
    const ffgl::PluginInfoStruct* info = plugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ffglhost::pluginNameText(*info), "Near");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

}  // namespace
}  // namespace reliability_test
