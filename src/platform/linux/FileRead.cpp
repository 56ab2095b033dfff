// Regular files on Linux: stat before opening, so that no pipe or device is
// ever opened; O_NONBLOCK, so that neither the open (a file another process
// holds a lease on) nor a read (/proc/kmsg and its kind pass the regular-file
// test) can wait; fstat of the opened descriptor, so that what is read is
// what was checked.
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

constexpr std::size_t kChunkSize = 16 * 1024;  // on the host's stack

FileReadStatus statusOfError(int pError)
{
    switch (pError) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileReadStatus::NotFound;
    case EACCES:
    case EPERM:
        return FileReadStatus::Denied;
    case EAGAIN:  // EWOULDBLOCK
        return FileReadStatus::WouldBlock;
    case ENOMEM:
        return FileReadStatus::OutOfMemory;
    default:
        return FileReadStatus::ReadError;
    }
}

class Descriptor {
public:
    explicit Descriptor(int pFd) : mFd(pFd) {}
    ~Descriptor()
    {
        if (mFd >= 0) close(mFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

// One read; false with pStatus set on an error other than an interruption.
bool readSome(int pFd, char* pInto, std::size_t pCount, std::size_t& pRead, FileReadStatus& pStatus)
{
    for (;;) {
        const ssize_t count = read(pFd, pInto, pCount);
        if (count >= 0) {
            pRead = static_cast<std::size_t>(count);
            return true;
        }
        if (errno != EINTR) {
            pStatus = statusOfError(errno);
            return false;
        }
    }
}

// Reads to the end, or to one byte past pLimit. A file of known size is read
// straight into its place, with room for one more byte to show its end; the
// rest, and files of unknown size, come in chunks of a size that the files
// of /proc that allow only whole records (8 bytes for pagemap) accept.
FileReadStatus readAll(int pFd, std::size_t pKnownSize, std::size_t pLimit, std::string& pContent)
{
    FileReadStatus status = FileReadStatus::Read;
    std::size_t used = 0;
    if (pKnownSize > 0) {
        pContent.resize(pKnownSize + 1);
        for (std::size_t count = 1; count > 0 && used < pContent.size(); used += count)
            if (!readSome(pFd, pContent.data() + used, pContent.size() - used, count, status)) return status;
        pContent.resize(used);
        if (used <= pKnownSize) return FileReadStatus::Read;  // at its end
    }
    char chunk[kChunkSize];
    for (;;) {
        if (pContent.size() > pLimit) return FileReadStatus::TooLarge;
        std::size_t count = 0;
        if (!readSome(pFd, chunk, sizeof chunk, count, status)) return status;
        if (count == 0) return FileReadStatus::Read;
        pContent.append(chunk, std::min(count, pLimit + 1 - pContent.size()));
    }
}

}  // namespace

FileReadStatus readRegularFile(const std::string& pPath, std::size_t pLimit, std::string& pContent) noexcept
{
    pContent.clear();
    struct stat info {};
    if (stat(pPath.c_str(), &info) != 0) return statusOfError(errno);
    if (!S_ISREG(info.st_mode)) return FileReadStatus::NotRegular;

    const Descriptor file(open(pPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return statusOfError(errno);
    if (fstat(file.get(), &info) != 0) return statusOfError(errno);
    if (!S_ISREG(info.st_mode)) return FileReadStatus::NotRegular;  // replaced since the first look
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > pLimit) return FileReadStatus::TooLarge;

    FileReadStatus status = FileReadStatus::OutOfMemory;
    try {
        status = readAll(file.get(), static_cast<std::size_t>(info.st_size), pLimit, pContent);
    } catch (const std::bad_alloc&) {
        status = FileReadStatus::OutOfMemory;
    } catch (const std::length_error&) {
        status = FileReadStatus::OutOfMemory;
    }
    if (status != FileReadStatus::Read) std::string().swap(pContent);  // the memory goes at once
    return status;
}

}  // namespace platform
