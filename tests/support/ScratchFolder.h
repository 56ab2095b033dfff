// A scratch folder of the test's own, removed with all it holds when the
// test is done.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "PlatformFiles.h"

namespace test_support {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& pPrefix = "shadeweavergl") : mPath(makeScratchFolder(pPrefix)) {}
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    // The path of pRelative in the folder, as the tools take it.
    std::string file(const std::filesystem::path& pRelative) const { return (mPath / pRelative).string(); }

    // Writes pContent byte for byte to pRelative, creating its folders.
    std::filesystem::path write(const std::filesystem::path& pRelative, const std::string& pContent) const
    {
        const std::filesystem::path file = mPath / pRelative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << pContent;
        return file;
    }

private:
    std::filesystem::path mPath;
};

}  // namespace test_support
