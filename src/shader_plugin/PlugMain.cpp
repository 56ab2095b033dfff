// The library's one export.
#include "ffgl/EntryPoint.h"
#include "shader_plugin/Plugin.h"

// Passes the host's call on unchanged to the framework, with Plugin as its class.
extern "C" FFGL_EXPORT ffgl::Word plugMain(std::uint32_t pCode, ffgl::Word pInput, ffgl::Word pInstance)
{
    return ffgl::callPlugin<shader_plugin::Plugin>(pCode, pInput, pInstance);
}
