// Compiling and linking the host's own shader programs (its pass-through,
// the benchmarks' bare references). Needs the OpenGL context current.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "ffglhost/GLFunctions.h"

namespace ffglhost {

// One shader from one source string. When it does not compile, the shader
// is deleted and HostError (HostGL) names pWhat with the compiler's log.
GLuint compileShader(const GLFunctions& pGl, GLenum pType, const char* pSource, const std::string& pWhat);

// A new program with pShaders attached and linked; pBeforeLink, if given,
// is called with it just before the link (to bind attribute locations).
// When it does not link, the program is deleted and HostError (HostGL)
// names pWhat with the log.
GLuint linkProgram(const GLFunctions& pGl, std::span<const GLuint> pShaders, const std::string& pWhat,
                   const std::function<void(GLuint)>& pBeforeLink = {});

}  // namespace ffglhost
