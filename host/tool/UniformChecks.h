// What check says about uniforms beyond who sets them: a parameter's
// uniform declared of a type its plugin.parameter line cannot set, with the
// lines of both, and a sampler that nothing feeds.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ffglhost/GLFunctions.h"

namespace ffgl_host_tool {

// A plugin.parameter line's uniform, as the plugin reads it.
struct DeclaredUniform {
    std::string mKind;  // the line's first word
    int mIniLine = 0;
    std::size_t mFirstParameter = 0;
    std::size_t mParameterCount = 1;  // a color four, a point two
};

// By uniform name, from the INI's plugin.parameter lines (value, line).
std::map<std::string, DeclaredUniform> declaredUniforms(const std::vector<std::pair<std::string, int>>& pLines);

// Whether a uniform of pType can be set by a parameter of pKind; pWanted
// is the type it would need.
bool kindSetsType(const std::string& pKind, GLenum pType, std::string& pWanted);

// The line (from 1) of pText that declares uniform pName, or 0.
int uniformDeclarationLine(const std::string& pText, const std::string& pName);

}  // namespace ffgl_host_tool
