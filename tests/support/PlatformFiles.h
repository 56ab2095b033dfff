// What the shared suites need of the platform they run on, Linux or
// Windows (under Wine): the file names of libraries and programs, a fresh
// scratch folder and the environment of the process. Everything else the
// suites do goes through std::filesystem and the host library.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

#ifdef _WIN32
inline constexpr const char* kLibrarySuffix = ".dll";
inline constexpr const char* kProgramSuffix = ".exe";
#else
inline constexpr const char* kLibrarySuffix = ".so";
inline constexpr const char* kProgramSuffix = "";
#endif

// A folder of its own below the system's temporary folder, named
// pPrefix-<number>: made with create_directory, which fails on a name that
// is taken, so that parallel tests never share one.
inline std::filesystem::path makeScratchFolder(const std::string& pPrefix)
{
    static std::atomic<unsigned> sCount{0};
    const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (pPrefix + "-" + std::to_string(seed % 1000000007ull) + "-" +
                                              std::to_string(sCount++));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    throw std::runtime_error("cannot make a scratch folder below " + std::filesystem::temp_directory_path().string());
}

// Sets pName to pValue in this process's environment, where a plugin loaded
// into it reads it too.
inline void setEnvironment(const char* pName, const std::string& pValue)
{
#ifdef _WIN32
    _putenv_s(pName, pValue.c_str());
#else
    setenv(pName, pValue.c_str(), 1);
#endif
}

}  // namespace test_support
