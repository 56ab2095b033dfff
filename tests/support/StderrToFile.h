// Descriptor 2 pointed at a file of the test's own for the object's life, so
// that what reaches the "real" standard error, below any capture the code
// under test makes of its own, can be read. POSIX descriptors: the Windows
// tests do not take it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ScratchFolder.h"

namespace test_support {

class StderrToFile {
public:
    StderrToFile() : mPath(mDir.file("stderr.txt"))
    {
        // What stdio still buffers belongs to the stream before this one.
        std::fflush(stderr);
        mSaved = dup(2);
        std::FILE* file = std::fopen(mPath.c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~StderrToFile() { restore(); }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

    // Descriptor 2 back as it was, before the object's end.
    void restore()
    {
        if (mSaved < 0) return;
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        mSaved = -1;
    }
    std::string text()
    {
        std::fflush(stderr);
        std::ifstream in(mPath);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    ScratchFolder mDir;
    std::string mPath;
    int mSaved = -1;
};

}  // namespace test_support
