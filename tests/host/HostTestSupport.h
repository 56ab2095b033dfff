// Shared pieces of the host tests: the built plugins, environment changes
// that undo themselves and the probe plugin's trace. A standard error of the
// test's own is test_support::StderrToFile (../support/StderrToFile.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ScratchFolder.h"

namespace host_test {

// Sets (or, with nullopt, unsets) a variable for one test.
class ScopedEnv {
public:
    ScopedEnv(std::string pName, std::optional<std::string> pValue) : mName(std::move(pName))
    {
        if (const char* old = std::getenv(mName.c_str())) mOld = old;
        if (pValue)
            setenv(mName.c_str(), pValue->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// The probe plugin's trace for one test: HOST_PROBE_TRACE points into a
// temporary folder while the object lives.
class ProbeTrace {
public:
    ProbeTrace() : mFile(mDir.file("trace.txt")), mEnv("HOST_PROBE_TRACE", mFile) {}

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::ifstream in(mFile);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    // The code and context fields of each line: "0/0 10/0 1/1 18/1 ...".
    std::string sequence() const
    {
        std::string result;
        for (const std::string& line : lines()) {
            int code = -1, context = -1;
            if (std::sscanf(line.c_str(), "code=%d context=%d", &code, &context) != 2) continue;
            result += (result.empty() ? "" : " ") + std::to_string(code) + "/" + std::to_string(context);
        }
        return result;
    }

    // The first line for pCode, or "" when there is none.
    std::string lineFor(int pCode) const
    {
        const std::string prefix = "code=" + std::to_string(pCode) + " ";
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }

private:
    test_support::ScratchFolder mDir;
    std::string mFile;
    ScopedEnv mEnv;
};

}  // namespace host_test
