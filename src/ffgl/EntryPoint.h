// The body of a plugin's exported plugMain. A plugin defines the export in
// one short file of its own:
//
//     extern "C" FFGL_EXPORT ffgl::Word plugMain(std::uint32_t pCode, ffgl::Word pInput,
//                                                ffgl::Word pInstance)
//     {
//         return ffgl::callPlugin<MyPlugin>(pCode, pInput, pInstance);
//     }
#pragma once

#include <cstdint>

#include "ffgl/Dispatch.h"
#include "ffgl/FreeFrame.h"

// The one symbol a host looks up by name. On Windows nothing else is
// exported either: a DLL that marks any symbol for export exports no other.
#ifdef _WIN32
#define FFGL_EXPORT __declspec(dllexport)
#else
#define FFGL_EXPORT __attribute__((visibility("default")))
#endif

namespace ffgl {

// The first call of all, whatever its code, builds the one TPlugin of the
// process; it is destroyed when the library is unloaded. A construction that
// throws leaves no object, and the next call builds it again. Hosts must not
// overlap their calls. No exception ever reaches the host.
template <class TPlugin>
Word callPlugin(std::uint32_t pCode, Word pInput, Word pInstance) noexcept
{
    try {
        static TPlugin sPlugin;
        return dispatch(sPlugin, pCode, pInput, pInstance);
    } catch (...) {
        return FF_FAIL;
    }
}

}  // namespace ffgl
