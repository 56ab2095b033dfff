// A current directory for the configuration suites that is put back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace config_test {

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
