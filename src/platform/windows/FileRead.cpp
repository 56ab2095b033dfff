// Regular files on Windows: the attributes before opening, so that no folder
// is opened; the opened handle's type, so that a device (CON, NUL) or a pipe
// is never read; the size before reading, and at most the limit and one
// byte read. Reads of disk files do not wait on Windows; a file that another
// program holds without sharing it is refused at once.
#include "platform/FileRead.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// Codes not listed become ReadError. Sharing and lock violations mean another program holds the
// file, hence WouldBlock.
FileReadStatus statusOfError(DWORD pError)
{
    switch (pError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return FileReadStatus::NotFound;
    case ERROR_ACCESS_DENIED:
        return FileReadStatus::Denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PIPE_BUSY:
        return FileReadStatus::WouldBlock;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return FileReadStatus::OutOfMemory;
    default:
        return FileReadStatus::ReadError;
    }
}

// Closes the handle on every way out of readRegularFile. The test is against INVALID_HANDLE_VALUE,
// which CreateFileA returns on failure, not null.
class Handle {
public:
    explicit Handle(HANDLE pHandle) : mHandle(pHandle) {}
    ~Handle()
    {
        if (mHandle != INVALID_HANDLE_VALUE) CloseHandle(mHandle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return mHandle; }

private:
    HANDLE mHandle;
};

// pContent serves as the buffer and used counts the bytes that are real. It may throw when memory
// runs out, and a failure leaves the buffer partly filled; the caller handles both.
FileReadStatus readAll(HANDLE pFile, std::size_t pKnownSize, std::size_t pLimit, std::string& pContent)
{
    // The spare byte lets the end show without growing: a 100-byte file gets 101 bytes, the first
    // read fills 100 and the next returns 0. A reported size of 0 starts with a chunk instead.
    pContent.resize(pKnownSize > 0 ? pKnownSize + 1 : std::min(kFirstChunk, pLimit + 1));
    std::size_t used = 0;
    for (;;) {
        if (used == pContent.size()) {
            if (used > pLimit) return FileReadStatus::TooLarge;
            // Here used is at most pLimit, so the buffer grows by at least one byte. With a limit
            // of 100000 it goes from 65536 to 100001.
            pContent.resize(std::min(pContent.size() * 2, pLimit + 1));
        }
        // ReadFile counts in a DWORD; the cap keeps the cast from truncating, and the loop fetches
        // the rest.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(pContent.size() - used, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(pFile, pContent.data() + used, wanted, &count, nullptr)) return statusOfError(GetLastError());
        if (count == 0) break;
        used += count;
        // Catches a file that grew after its size was checked.
        if (used > pLimit) return FileReadStatus::TooLarge;
    }
    pContent.resize(used);
    return FileReadStatus::Read;
}

}  // namespace

FileReadStatus readRegularFile(const std::string& pPath, std::size_t pLimit, std::string& pContent) noexcept
{
    pContent.clear();
    const DWORD attributes = GetFileAttributesA(pPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const FileReadStatus status = statusOfError(GetLastError());
        // Only a denial keeps its own status; any other failure at this step counts as not found.
        return status == FileReadStatus::Denied ? status : FileReadStatus::NotFound;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileReadStatus::NotRegular;

    const Handle file(CreateFileA(pPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return statusOfError(GetLastError());
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return FileReadStatus::NotRegular;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return statusOfError(GetLastError());
    // A size that passes is no larger than pLimit, so the cast to std::size_t below loses nothing.
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > pLimit) return FileReadStatus::TooLarge;

    FileReadStatus status = FileReadStatus::OutOfMemory;
    try {
        status = readAll(file.get(), static_cast<std::size_t>(size.QuadPart), pLimit, pContent);
    } catch (const std::bad_alloc&) {
        status = FileReadStatus::OutOfMemory;
    } catch (const std::length_error&) {
        status = FileReadStatus::OutOfMemory;
    }
    // Swapping frees the buffer, which clear() could keep allocated.
    if (status != FileReadStatus::Read) std::string().swap(pContent);
    return status;
}

}  // namespace platform
