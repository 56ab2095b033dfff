// What AlertCapture needs of the platform beyond the C run-time's
// descriptors, which are POSIX's on Linux and msvcrt's on Windows (shared
// there by a plugin DLL and its host): linux/AlertCaptureSupport.cpp and
// windows/AlertCaptureSupport.cpp. Not for use outside the library.
#pragma once

namespace ffglhost {

// A descriptor of a temporary file that nobody else sees and that is gone
// with its last descriptor, or -1.
int createCaptureFile();

// Sets the environment variable pName to pValue unless it is set already.
void setEnvironmentUnlessSet(const char* pName, const char* pValue);

}  // namespace ffglhost
