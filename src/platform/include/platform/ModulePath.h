// Where the plugin's own library file lies. The platform's loader callback
// records it when the library is loaded, before any call of the host.
#pragma once

#include <cstddef>

namespace platform {

constexpr std::size_t kModulePathSize = 512;  // terminating NUL included

// The full path of the library file that holds this code, as NUL-terminated
// text of at most kModulePathSize - 1 characters; empty if the loader could
// not tell. Valid until the library is unloaded.
const char* modulePath() noexcept;

// False when modulePath() is not the library's whole path: cut to fit the
// buffer (keeping its end), or empty. The file name is then still right,
// but the folder is not known.
bool modulePathIsWhole() noexcept;

// The file-name separator of the platform's paths.
constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace platform
