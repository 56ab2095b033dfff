// Plugin files on Windows: DLLs loaded with LoadLibraryW, the path widened
// from UTF-8 so that any folder name works, and plugMain found with
// GetProcAddress, as Windows hosts do.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "ffglhost/LibraryLoader.h"

namespace ffglhost::library_loader {
namespace {

// The path as Windows spells it: UTF-8 widened, with backslashes, which
// LoadLibraryW needs to take it as a path rather than a module name.
std::filesystem::path windowsPath(const std::string& pPath)
{
    return std::filesystem::path(std::u8string(pPath.begin(), pPath.end())).make_preferred();
}

// LoadLibraryW looks for a relative path along the DLL search order, not in
// the current folder alone: made absolute, it names the file the host means,
// as "./" does for dlopen.
std::filesystem::path loadablePath(const std::string& pPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(windowsPath(pPath), error);
    return error ? windowsPath(pPath) : absolute;
}

std::string windowsErrorText(DWORD pError)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, pError, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "Windows error " + std::to_string(pError) + (message.empty() ? "" : ": " + message);
}

}  // namespace

std::string checkPluginFile(const std::string& pPath)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(windowsPath(pPath), error);
    if (!std::filesystem::exists(status))
        return (error ? error.message() : std::string("No such file or directory")) +
               "; check the path (build the plugin first?)";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file; give the plugin's .dll file";
    return {};
}

void* openLibrary(const std::string& pPath, std::string& pReason)
{
    // No dialog of the system's for a DLL that cannot be loaded: the
    // reason is reported instead.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const HMODULE library = LoadLibraryW(loadablePath(pPath).c_str());
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    if (library == nullptr) pReason = windowsErrorText(error);
    return library;
}

void* findFunction(void* pLibrary, const char* pName)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(pLibrary), pName));
}

void closeLibrary(void* pLibrary) { FreeLibrary(static_cast<HMODULE>(pLibrary)); }

}  // namespace ffglhost::library_loader
