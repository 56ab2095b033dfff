/*
 * Runs the symbol lister over the built plugin through a shell pipe and expects plugMain as the
 * only dynamic symbol it defines, so any further export fails the test; the library's file name is
 * checked too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string runCommand(const std::string& pCommand)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(pCommand.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    return output;
}

TEST(Exports, OnlyPlugMainIsExported)
{
    const std::string symbols =
        runCommand(std::string(NM_COMMAND) + " -D --defined-only --format=just-symbols '" PLUGIN_PATH "'");
    EXPECT_EQ(symbols, "plugMain\n");
}

TEST(Exports, FileNameHasNoLibPrefix)
{
    const std::string path = PLUGIN_PATH;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "ShadeWeaverGL.so");
}

}  // namespace
