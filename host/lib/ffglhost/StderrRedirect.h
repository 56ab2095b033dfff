// The platform's part of AlertCapture: descriptor 2 sent into a temporary
// file for the span of a plugin call, with POSIX descriptors on Linux
// (linux/StderrRedirect.cpp) and the C run-time's on Windows
// (windows/StderrRedirect.cpp), which a plugin DLL shares with its host.
// Not for use outside the library.
#pragma once

#include <string>
#include <string_view>

namespace ffglhost {

// An unnamed temporary file, gone with its last descriptor; throws
// std::runtime_error when none can be made.
int createCaptureFile();
void closeCaptureFile(int pFile);

// One redirection of descriptor 2 into pFile, which is emptied first:
// creating a file per call would cost every frame. Throws
// std::runtime_error when it cannot be set up.
class StderrRedirect {
public:
    explicit StderrRedirect(int pFile);
    ~StderrRedirect() { restore(); }

    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;

    // Puts the real standard error back and returns what was written.
    std::string restore();

private:
    int mFile;
    int mSaved = -1;
};

// All of pText to the real standard error, unbuffered.
void writeToStderr(std::string_view pText);

// Sets the environment variable pName to pValue unless it is set already.
void setEnvironmentUnlessSet(const char* pName, const char* pValue);

}  // namespace ffglhost
