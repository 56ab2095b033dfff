/*
 * Both functions ask the driver for a status after the step, since OpenGL reports a failed compile
 * or link only there, and turn a failure into an exception. The caller owns the returned object,
 * and still owns the attached shaders whether linking succeeds or throws.
 */
#include "ffglhost/ShaderBuild.h"

#include "ffglhost/HostError.h"

namespace ffglhost {

GLuint compileShader(const GLFunctions& pGl, GLenum pType, const char* pSource, const std::string& pWhat)
{
    const GLuint shader = pGl.CreateShader(pType);
    pGl.ShaderSource(shader, 1, &pSource, nullptr);
    pGl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    pGl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // Read before the delete, which may take the log with it; a log over 1023 characters is
        // cut there and stays zero-terminated.
        char log[1024] = {};
        pGl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        pGl.DeleteShader(shader);
        throw HostError(ErrorKind::HostGL, pWhat + " does not compile: " + log);
    }
    return shader;
}

GLuint linkProgram(const GLFunctions& pGl, std::span<const GLuint> pShaders, const std::string& pWhat,
                   const std::function<void(GLuint)>& pBeforeLink)
{
    const GLuint program = pGl.CreateProgram();
    for (GLuint shader : pShaders) pGl.AttachShader(program, shader);
    if (pBeforeLink) pBeforeLink(program);
    pGl.LinkProgram(program);
    GLint linked = GL_FALSE;
    pGl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[1024] = {};
        pGl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        pGl.DeleteProgram(program);
        throw HostError(ErrorKind::HostGL, pWhat + " does not link: " + log);
    }
    return program;
}

}  // namespace ffglhost
