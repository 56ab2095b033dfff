#include "ffglhost/AlertCaptureSupport.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>

namespace ffglhost {

int createCaptureFile()
{
    // msvcrt's tmpfile makes its file in the root of the drive, where a user
    // may not write: a file of the user's temporary folder instead, which
    // the system deletes when its last descriptor is closed.
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"ffh", 0, name) == 0) return -1;
    return _wopen(name, _O_RDWR | _O_BINARY | _O_CREAT | _O_TRUNC | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
}

void setEnvironmentUnlessSet(const char* pName, const char* pValue)
{
    if (std::getenv(pName) == nullptr) _putenv_s(pName, pValue);
}

}  // namespace ffglhost
