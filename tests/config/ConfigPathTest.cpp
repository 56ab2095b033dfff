#include <gtest/gtest.h>

#include "shader_plugin/ConfigPath.h"

namespace {

using shader_plugin::deriveConfigPath;

struct PathCase {
    const char* mModulePath;
    char mSeparator;
    const char* mConfigPath;
};

class ConfigPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ConfigPathTest, CutsTheFileNameBeforeItsFirstFullStop)
{
    EXPECT_EQ(deriveConfigPath(GetParam().mModulePath, GetParam().mSeparator), GetParam().mConfigPath)
        << GetParam().mModulePath;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConfigPathTest,
    testing::Values(
        PathCase{"/opt/host/plugins/ShadeWeaverGL.so", '/', "./shaders/ShadeWeaverGL.ini"},
        PathCase{"/opt/Effects.Pack/Glow.Blur.so", '/', "./shaders/Glow.ini"},  // folder's stop ignored
        PathCase{"Glow.Blur.so", '/', "./shaders/Glow.ini"},                     // no directory
        PathCase{"/opt/effects/Plain", '/', "./shaders/Plain.ini"},              // no full stop
        PathCase{"/opt/a\\b/Back\\slash.so", '/', "./shaders/Back\\slash.ini"},  // only '/' separates
        PathCase{"/opt/effects/.so", '/', "./shaders/.ini"},
        PathCase{"", '/', "./shaders/.ini"},  // the loader could not tell
        PathCase{"C:\\Hosts\\Effects\\ShadeWeaverGL.dll", '\\', ".\\shaders\\ShadeWeaverGL.ini"},
        PathCase{"C:\\Effects.Pack\\Glow.Blur.dll", '\\', ".\\shaders\\Glow.ini"},
        PathCase{"Glow.Blur.dll", '\\', ".\\shaders\\Glow.ini"},
        PathCase{"C:\\Effects\\NoStop", '\\', ".\\shaders\\NoStop.ini"}));

TEST(ConfigPathDefaultTest, UsesThePlatformsSeparator)
{
    EXPECT_EQ(deriveConfigPath("/usr/lib/ffgl/Invert.so"), "./shaders/Invert.ini");
}

}  // namespace
