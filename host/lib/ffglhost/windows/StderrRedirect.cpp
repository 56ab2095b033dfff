// Windows: the C run-time's descriptors, which a plugin DLL linked against
// the same msvcrt shares with its host; redirecting descriptor 2 there also
// sets the process's standard error handle, for plugins that write to it.
#include "ffglhost/StderrRedirect.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ffglhost {
namespace {

constexpr int kStderr = 2;

}  // namespace

int createCaptureFile()
{
    // msvcrt's tmpfile writes to the root of the drive, which a user may
    // not write to; a file of the user's temporary folder that the system
    // deletes with its last descriptor instead.
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"ffh", 0, name) == 0)
        throw std::runtime_error("cannot create a temporary file to capture alerts");
    const int descriptor =
        _wopen(name, _O_RDWR | _O_BINARY | _O_CREAT | _O_TRUNC | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) throw std::runtime_error("cannot create a temporary file to capture alerts");
    return descriptor;
}

void closeCaptureFile(int pFile) { _close(pFile); }

StderrRedirect::StderrRedirect(int pFile) : mFile(pFile)
{
    std::fflush(stderr);
    if (_chsize(mFile, 0) != 0 || _lseek(mFile, 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot empty the temporary file that captures alerts");
    mSaved = _dup(kStderr);
    if (mSaved < 0 || _dup2(mFile, kStderr) < 0) {
        if (mSaved >= 0) _close(mSaved);
        throw std::runtime_error("cannot redirect standard error to capture alerts");
    }
}

std::string StderrRedirect::restore()
{
    if (mSaved < 0) return {};
    std::fflush(stderr);
    _dup2(mSaved, kStderr);
    _close(mSaved);
    mSaved = -1;

    std::string written;
    char buffer[4096];
    int count;
    _lseek(mFile, 0, SEEK_SET);
    while ((count = _read(mFile, buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<std::size_t>(count));
    return written;
}

void writeToStderr(std::string_view pText)
{
    std::fflush(stderr);
    while (!pText.empty()) {
        const int written = _write(kStderr, pText.data(), static_cast<unsigned>(pText.size()));
        if (written <= 0) return;
        pText.remove_prefix(static_cast<std::size_t>(written));
    }
}

void setEnvironmentUnlessSet(const char* pName, const char* pValue)
{
    if (std::getenv(pName) == nullptr) _putenv_s(pName, pValue);
}

}  // namespace ffglhost
