// A fresh directory below the system's temporary folder, removed with all it
// holds when the test is done.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/PlatformFiles.h"

namespace config_test {

class TempDirectory {
public:
    TempDirectory() : mPath(test_support::makeScratchFolder("shadeweavergl")) {}
    ~TempDirectory()
    {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return mPath; }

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

// Runs a test body with the process's current directory at pDirectory and
// puts the old one back afterwards.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& pDirectory)
        : mSaved(std::filesystem::current_path())
    {
        std::filesystem::current_path(pDirectory);
    }
    ~ScopedCurrentDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(mSaved, ignored);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path mSaved;
};

}  // namespace config_test
