// The folder an author works in: a copy of the library as Live.so and an
// empty shaders/glsl/ beside it, below the system's temporary folder. The
// test writes shaders/Live.ini and its shaders, and removes the folder.
#pragma once

#include <filesystem>
#include <string>

#include "../support/PlatformFiles.h"

namespace authoring_test {

inline std::filesystem::path makeLiveFolder(const std::string& pPurpose)
{
    const std::filesystem::path folder = test_support::makeScratchFolder("shadeweaver-" + pPurpose);
    std::filesystem::create_directories(folder / "shaders/glsl");
    std::filesystem::copy_file(PLUGIN_PATH, folder / "Live.so");
    return folder;
}

}  // namespace authoring_test
