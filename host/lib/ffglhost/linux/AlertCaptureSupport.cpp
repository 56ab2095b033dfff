/*
 * Gives out a descriptor of an unnamed temporary file and sets environment defaults.
 */
#include "ffglhost/AlertCaptureSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace ffglhost {

int createCaptureFile()
{
    std::FILE* file = std::tmpfile();  // unnamed: gone with its last descriptor
    if (file == nullptr) return -1;
    // fclose closes the stream's own descriptor; this copy keeps the file alive.
    const int descriptor = dup(fileno(file));
    std::fclose(file);
    return descriptor;
}

void setEnvironmentUnlessSet(const char* pName, const char* pValue) { setenv(pName, pValue, 0); }

}  // namespace ffglhost
