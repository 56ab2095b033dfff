// ffgl-host run on ISF files as the import tests run it: import-isf into a
// plugin folder of the test's own, and the tool on what it made, with the
// files it wrote read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IsfFixtures.h"
#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"
#include "ffglhost/Image.h"

namespace install_test {

inline std::string readFile(const std::filesystem::path& pPath)
{
    std::ifstream in(pPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline test_support::CommandRun tool(std::vector<std::string> pArguments, const std::filesystem::path& pFolder)
{
    pArguments.insert(pArguments.begin(), FFGL_HOST_PATH);
    return test_support::runCommand(pArguments, pFolder);
}

inline test_support::CommandRun importInto(const test_support::ScratchFolder& pPlugins,
                                           const std::vector<std::string>& pPaths)
{
    std::vector<std::string> arguments = {"import-isf"};
    arguments.insert(arguments.end(), pPaths.begin(), pPaths.end());
    arguments.insert(arguments.end(), {"--dir", pPlugins.path().string()});
    return tool(arguments, "/");
}

inline void writeFixtures(const test_support::ScratchFolder& pFolder, const std::vector<IsfFixture>& pFixtures)
{
    for (const IsfFixture& fixture : pFixtures) pFolder.write(fixture.mFile, fixture.mText);
}

// Saves pImage as PNG at pPath, making its folders.
inline void saveImage(const ffglhost::Image& pImage, const std::string& pPath)
{
    std::filesystem::create_directories(std::filesystem::path(pPath).parent_path());
    ffglhost::savePng(pImage, pPath);
}

// The whole line of pText that starts with pStart, or empty.
inline std::string lineStarting(const std::string& pText, const std::string& pStart)
{
    const std::size_t at = pText.find("\n" + pStart);
    if (at == std::string::npos) return {};
    return pText.substr(at + 1, pText.find('\n', at + 1) - at - 1);
}

}  // namespace install_test
