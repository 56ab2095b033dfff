// What ffgl-host check adds to the plugin's own alerts: the compiler's
// warnings, which the plugin drops when a build succeeds, the uniforms the
// linked program reads, each with who sets it, and an ISF file's buffers
// that no pass reads. The listed files, or the
// ISF file translated as the plugin translates it, are compiled again by the
// host, in the check's own context.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "PluginSources.h"
#include "ffglhost/GLFunctions.h"

namespace ffgl_host_tool {

struct ShaderReport {
    int mWarnings = 0;       // lines of compiler warnings printed
    int mUnreadBuffers = 0;  // an ISF file's buffers that no pass samples, each warned about
    // Uniforms warned about: a sampler nothing feeds, a parameter's uniform
    // of a type its plugin.parameter line cannot set.
    int mUniformWarnings = 0;
};

// pParameters: the names of the plugin's parameters, in order (an ISF
// file's are told from its INPUTS). Needs the context of pGl current.
ShaderReport reportShaders(std::ostream& pOut, const ffglhost::GLFunctions& pGl, const PluginSources& pSources,
                           const std::vector<std::string>& pParameters);

}  // namespace ffgl_host_tool
