#include "platform/Diagnostic.h"

#include <windows.h>

namespace platform {

void writeDiagnostic(const char* pLine) noexcept
{
    // A DLL in a windowed host has no console; a debugger or DebugView shows
    // these lines.
    OutputDebugStringA(pLine);
    OutputDebugStringA("\n");
}

}  // namespace platform
