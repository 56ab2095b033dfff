/*
 * Points descriptor 2 at a temporary file for a while and returns what was written there. Each
 * StderrRedirect empties the file first, so one file can serve several captures in turn.
 */
#include "ffglhost/StderrRedirect.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace ffglhost {

int createCaptureFile()
{
    std::FILE* file = std::tmpfile();  // unnamed: gone with its last descriptor
    if (file == nullptr) throw std::runtime_error("cannot create a temporary file to capture alerts");
    // The duplicate keeps the file alive when fclose closes the stream's own descriptor.
    const int descriptor = dup(fileno(file));
    std::fclose(file);
    if (descriptor < 0) throw std::runtime_error("cannot create a temporary file to capture alerts");
    return descriptor;
}

void closeCaptureFile(int pFile) { close(pFile); }

StderrRedirect::StderrRedirect(int pFile) : mFile(pFile)
{
    std::fflush(stderr);
    // Truncating does not move the offset; without the seek, a reused file would begin with a gap
    // of zero bytes.
    if (ftruncate(mFile, 0) != 0 || lseek(mFile, 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot empty the temporary file that captures alerts");
    mSaved = dup(STDERR_FILENO);
    if (mSaved < 0 || dup2(mFile, STDERR_FILENO) < 0) {
        if (mSaved >= 0) close(mSaved);
        throw std::runtime_error("cannot redirect standard error to capture alerts");
    }
}

std::string StderrRedirect::restore()
{
    if (mSaved < 0) return {};
    // Text still buffered belongs to the capture, so it is flushed before descriptor 2 changes
    // back.
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    mSaved = -1;

    std::string written;
    char buffer[4096];
    ssize_t count;
    // Reads at explicit offsets: 5000 bytes can come as 4096 at 0, then 904 at 4096.
    while ((count = pread(mFile, buffer, sizeof buffer, static_cast<off_t>(written.size()))) > 0)
        written.append(buffer, static_cast<std::size_t>(count));
    return written;
}

void writeToStderr(std::string_view pText)
{
    std::fflush(stderr);
    while (!pText.empty()) {
        // A write may take only part of the text; the loop sends the rest.
        const ssize_t written = write(STDERR_FILENO, pText.data(), pText.size());
        if (written <= 0) return;
        pText.remove_prefix(static_cast<std::size_t>(written));
    }
}

void setEnvironmentUnlessSet(const char* pName, const char* pValue) { setenv(pName, pValue, 0); }

}  // namespace ffglhost
