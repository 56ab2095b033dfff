// The helper's executable on Linux: the image the library carries, copied
// into a sealed memory file that nobody can change and run through /proc.
// Where the system refuses that (an old kernel, a filter on memfd_create, a
// policy against running memory files), the helper installed beside the
// library is run instead, read and compared with the image first, and run
// through the very descriptor that was compared.
#include "HelperProgram.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // asks kernels that can refuse running memory files to allow it
#endif

namespace platform {
namespace {

bool writeAll(int pFile, std::string_view pData)
{
    while (!pData.empty()) {
        const ssize_t put = write(pFile, pData.data(), pData.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        pData.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Another descriptor of pFile opened anew: execve refuses a file that is
// open for writing, as a memory file is when it is made.
int reopenReadOnly(int pFile)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", pFile);
    return open(path, O_RDONLY | O_CLOEXEC);
}

// A sealed, read-only memory file holding pImage; -1 with errno otherwise.
int sealedCopy(std::string_view pImage)
{
    const char* const name = "shadeweaver-shader-check";
    int memory = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (memory < 0 && errno == EINVAL) memory = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0) return -1;
    int readOnly = -1;
    if (writeAll(memory, pImage) &&
        fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0)
        readOnly = reopenReadOnly(memory);
    const int error = errno;
    close(memory);
    errno = error;
    return readOnly;
}

// The installed helper at pPath, open, when it holds exactly pImage.
int installedCopy(const std::string& pPath, std::string_view pImage)
{
    const int file = open(pPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    struct stat status{};
    bool same = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<std::uint64_t>(status.st_size) == pImage.size();
    char chunk[65536];
    for (std::size_t at = 0; same && at < pImage.size();) {
        const ssize_t got = read(file, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        same = got > 0 && static_cast<std::size_t>(got) <= pImage.size() - at &&
               std::memcmp(chunk, pImage.data() + at, static_cast<std::size_t>(got)) == 0;
        if (got > 0) at += static_cast<std::size_t>(got);
    }
    if (!same) {
        close(file);
        errno = ENOEXEC;
        return -1;
    }
    return file;
}

// Whether a failure to make the memory file would come again whatever the
// process does: no such call, a filter or a policy against it, no /proc.
bool lastingError(int pError)
{
    return pError == ENOSYS || pError == EPERM || pError == EACCES || pError == EINVAL || pError == ENOENT;
}

}  // namespace

bool prepareHelperProgram(HelperProgram& pProgram, StartFailure& pFailure) noexcept
{
    try {
        if (pProgram.mFile >= 0) return true;
        int copyError = EACCES;  // a copy the system refused to run before
        if (!pProgram.mMemoryCopyRefused) {
            pProgram.mFile = sealedCopy(pProgram.mImage);
            if (pProgram.mFile >= 0) {
                pProgram.mFileIsInstalled = false;
                return true;
            }
            copyError = errno;
        }
        pFailure.mWhy = pProgram.mMemoryCopyRefused
                           ? std::string("the system refuses to run it from memory")
                           : std::string("cannot make its copy in memory: ") + std::strerror(copyError);
        pFailure.mLasting = lastingError(copyError);
        if (!pProgram.mInstalled.empty()) {
            pProgram.mFile = installedCopy(pProgram.mInstalled, pProgram.mImage);
            if (pProgram.mFile >= 0) {
                // pFailure keeps why the copy in memory was not taken.
                pProgram.mFileIsInstalled = true;
                return true;
            }
            const int installedError = errno;
            pFailure.mWhy += "; " + pProgram.mInstalled +
                            (installedError == ENOEXEC ? std::string(" is not the helper this library carries")
                                                       : std::string(": ") + std::strerror(installedError));
            pFailure.mLasting = pFailure.mLasting && (installedError == ENOEXEC || installedError == ENOENT ||
                                                    installedError == EACCES || installedError == ENOTDIR);
        }
        return false;
    } catch (...) {
        pFailure.mWhy = "not enough memory";
        pFailure.mLasting = false;
        return false;
    }
}

void releaseHelperProgram(HelperProgram& pProgram) noexcept
{
    if (pProgram.mFile >= 0) close(pProgram.mFile);
    pProgram.mFile = -1;
}

}  // namespace platform
