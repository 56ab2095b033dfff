// The body of a plugin's exported plugMain. A plugin defines the export in
// one short file of its own:
//
//     extern "C" FFGL_EXPORT ffgl::Word plugMain(std::uint32_t pCode, ffgl::Word pInput,
//                                                ffgl::Word pInstance)
//     {
//         return ffgl::callPlugin<MyPlugin>(pCode, pInput, pInstance);
//     }
//
// MyPlugin derives from PluginBase, is default-constructible, and names its
// built-in identity in a static member function:
//
//     static const ffgl::PluginDefaults& builtInDefaults();
#pragma once

#include <cstdint>

#include "ffgl/Dispatch.h"
#include "ffgl/FreeFrame.h"
#include "ffgl/PluginBase.h"

// The one symbol a host looks up by name. On Windows nothing else is
// exported either: a DLL that marks any symbol for export exports no other.
#ifdef _WIN32
#define FFGL_EXPORT __declspec(dllexport)
#else
#define FFGL_EXPORT __attribute__((visibility("default")))
#endif

namespace ffgl {

// The answer of a plugin that could not be built, or whose record could not
// be given: codes 0 and 13 answer with the records of the built-in identity,
// which hosts need to list the plugin at all; every other code FF_FAIL.
template <class TPlugin>
Word answerWithoutPlugin(std::uint32_t pCode, Word pInput) noexcept
{
    if (pCode != static_cast<std::uint32_t>(Code::GetInfo) &&
        pCode != static_cast<std::uint32_t>(Code::GetExtendedInfo))
        return FF_FAIL;
    try {
        // Built on first use only; PluginBase allocates nothing.
        static PluginBase sBuiltIn(TPlugin::builtInDefaults());
        return dispatch(sBuiltIn, pCode, pInput, 0);
    } catch (...) {
        return FF_FAIL;
    }
}

// The first call of all, whatever its code, builds the one TPlugin of the
// process; it is destroyed when the library is unloaded. A construction that
// throws (for lack of memory, say) leaves no object, codes 0 and 13 answer
// with the built-in identity (answerWithoutPlugin), and the next call builds
// it again. Hosts must not overlap their calls, though the build itself is
// safe from several threads (a function-local static). No exception ever
// reaches the host.
template <class TPlugin>
Word callPlugin(std::uint32_t pCode, Word pInput, Word pInstance) noexcept
{
    try {
        static TPlugin sPlugin;
        return dispatch(sPlugin, pCode, pInput, pInstance);
    } catch (...) {
        return answerWithoutPlugin<TPlugin>(pCode, pInput);
    }
}

}  // namespace ffgl
