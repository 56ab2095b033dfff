// The helper's executable on Windows, which runs programs from files only:
// the helper installed beside the library when it is byte for byte the
// image the library carries, else a copy of the image in the user's own
// cache folder, which no other user may write. Whichever it is, it is opened
// so that nobody may write, rename or delete it, compared with the image,
// and kept so until the process has started from it.
#include "HelperProgram.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {
namespace {

// A name for this image among other builds' in the cache folder (the bytes
// themselves are compared before each start: this is no check).
std::string imageName(std::string_view pImage)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const char byte : pImage) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "shadeweaver-shader-check-%016llx.exe", static_cast<unsigned long long>(hash));
    return name;
}

// pPath opened against writers, renamers and deleters, when it holds
// exactly pImage; else INVALID_HANDLE_VALUE, with the reason in pWhy.
HANDLE openIfSame(const std::string& pPath, std::string_view pImage, std::string& pWhy)
{
    const HANDLE file = CreateFileA(pPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        pWhy = pPath + ": " + systemMessage(GetLastError());
        return file;
    }
    LARGE_INTEGER size{};
    bool same = GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) == pImage.size();
    auto chunk = std::make_unique<char[]>(65536);
    for (std::size_t at = 0; same && at < pImage.size();) {
        DWORD got = 0;
        same = ReadFile(file, chunk.get(), 65536, &got, nullptr) && got > 0 && got <= pImage.size() - at &&
               std::memcmp(chunk.get(), pImage.data() + at, got) == 0;
        at += got;
    }
    if (!same) {
        CloseHandle(file);
        pWhy = pPath + " is not the helper this library carries";
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool writeWhole(const std::string& pPath, std::string_view pImage)
{
    const HANDLE file = CreateFileA(pPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    for (std::size_t at = 0; written && at < pImage.size();) {
        DWORD put = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(pImage.size() - at, 1 << 20));
        written = WriteFile(file, pImage.data() + at, chunk, &put, nullptr) && put > 0;
        at += put;
    }
    written = CloseHandle(file) && written;
    if (!written) DeleteFileA(pPath.c_str());
    return written;
}

// The user's cache folder for the helper, made if need be; empty when the
// user has none.
std::string cacheFolder(std::string& pWhy)
{
    char base[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", base, sizeof base);
    if (length == 0 || length >= sizeof base) {
        pWhy = "the user has no local application data folder (LOCALAPPDATA)";
        return {};
    }
    const std::string folder = std::string(base) + "\\ShadeWeaverGL";
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        pWhy = "cannot make " + folder + ": " + systemMessage(GetLastError());
        return {};
    }
    return folder;
}

}  // namespace

HANDLE openHelperProgram(HelperProgram& pProgram, StartFailure& pFailure) noexcept
{
    try {
        std::string installedWhy;
        if (!pProgram.mInstalled.empty()) {
            const HANDLE installed = openIfSame(pProgram.mInstalled, pProgram.mImage, installedWhy);
            if (installed != INVALID_HANDLE_VALUE) {
                pProgram.mPath = pProgram.mInstalled;
                return installed;
            }
        }
        std::string why;
        const std::string folder = cacheFolder(why);
        if (!folder.empty()) {
            const std::string path = folder + "\\" + imageName(pProgram.mImage);
            HANDLE copy = openIfSame(path, pProgram.mImage, why);
            if (copy == INVALID_HANDLE_VALUE) {
                // Absent, or not this image (cut short by a full disk, say):
                // written anew under a name of its own, then put in place.
                char unique[32];
                std::snprintf(unique, sizeof unique, ".%lu-%lu.partial", GetCurrentProcessId(), GetTickCount());
                const std::string partial = path + unique;
                const bool written = writeWhole(partial, pProgram.mImage);
                DWORD error = written ? 0 : GetLastError();
                const bool moved = written && MoveFileExA(partial.c_str(), path.c_str(),
                                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
                if (written && !moved) error = GetLastError();
                DeleteFileA(partial.c_str());
                // Whether this process put it there or another one starting
                // at the same moment did (and holds it open, so that ours
                // could not replace it), the file there now is the one
                // compared and run.
                if (written) copy = openIfSame(path, pProgram.mImage, why);
                if (copy == INVALID_HANDLE_VALUE && !moved)
                    why = "cannot write " + path + ": " + systemMessage(error);
            }
            if (copy != INVALID_HANDLE_VALUE) {
                pProgram.mPath = path;
                return copy;
            }
        }
        pFailure.mWhy = installedWhy.empty() ? why : why + "; " + installedWhy;
        // A folder that cannot be made or written will not be later; a file
        // held open by another start may be.
        pFailure.mLasting = folder.empty();
        return INVALID_HANDLE_VALUE;
    } catch (...) {
        pFailure = {"not enough memory", false};
        return INVALID_HANDLE_VALUE;
    }
}

void releaseHelperProgram(HelperProgram& pProgram) noexcept { pProgram.mPath.clear(); }

}  // namespace platform
