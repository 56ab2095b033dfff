/*
 * Looks up the host's OpenGL entry points by name and turns errors queued by the host's own calls
 * into exceptions. Loading is all or nothing: the first name that yields null throws, so a table
 * that is returned has no null entry. Both jobs work on the current context, so one must be
 * current on the calling thread.
 */
#include "ffglhost/GLFunctions.h"

#include <cstdio>
#include <string>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

template <class TFunction>
void loadOne(TFunction& pSlot, ProcAddressLoader pLoader, const char* pName)
{
    // The slot's type supplies the signature for the cast, and nothing checks it against pName:
    // the two must belong to the same function.
    pSlot = reinterpret_cast<TFunction>(pLoader(pName));
    if (pSlot == nullptr)
        throw HostError(ErrorKind::Context,
                        std::string("the OpenGL context lacks ") + pName +
                            ", which the host needs (OpenGL 3.0 or the framebuffer object extension): "
                            "use a newer Mesa");
}

}  // namespace

GLFunctions loadGLFunctions(ProcAddressLoader pLoader)
{
    GLFunctions f{};
    loadOne(f.GenFramebuffers, pLoader, "glGenFramebuffers");
    loadOne(f.DeleteFramebuffers, pLoader, "glDeleteFramebuffers");
    loadOne(f.BindFramebuffer, pLoader, "glBindFramebuffer");
    loadOne(f.FramebufferTexture2D, pLoader, "glFramebufferTexture2D");
    loadOne(f.CheckFramebufferStatus, pLoader, "glCheckFramebufferStatus");
    loadOne(f.ActiveTexture, pLoader, "glActiveTexture");
    loadOne(f.CreateShader, pLoader, "glCreateShader");
    loadOne(f.ShaderSource, pLoader, "glShaderSource");
    loadOne(f.CompileShader, pLoader, "glCompileShader");
    loadOne(f.GetShaderiv, pLoader, "glGetShaderiv");
    loadOne(f.GetShaderInfoLog, pLoader, "glGetShaderInfoLog");
    loadOne(f.DeleteShader, pLoader, "glDeleteShader");
    loadOne(f.CreateProgram, pLoader, "glCreateProgram");
    loadOne(f.AttachShader, pLoader, "glAttachShader");
    loadOne(f.LinkProgram, pLoader, "glLinkProgram");
    loadOne(f.GetProgramiv, pLoader, "glGetProgramiv");
    loadOne(f.GetProgramInfoLog, pLoader, "glGetProgramInfoLog");
    loadOne(f.DeleteProgram, pLoader, "glDeleteProgram");
    loadOne(f.UseProgram, pLoader, "glUseProgram");
    loadOne(f.GetUniformLocation, pLoader, "glGetUniformLocation");
    loadOne(f.Uniform1i, pLoader, "glUniform1i");
    loadOne(f.Uniform1f, pLoader, "glUniform1f");
    loadOne(f.GenBuffers, pLoader, "glGenBuffers");
    loadOne(f.DeleteBuffers, pLoader, "glDeleteBuffers");
    loadOne(f.BindBuffer, pLoader, "glBindBuffer");
    loadOne(f.BufferData, pLoader, "glBufferData");
    loadOne(f.MapBufferRange, pLoader, "glMapBufferRange");
    loadOne(f.UnmapBuffer, pLoader, "glUnmapBuffer");
    loadOne(f.GetActiveUniform, pLoader, "glGetActiveUniform");
    return f;
}

void throwOnHostGLError(const char* pWhat)
{
    std::string codes;
    // glGetError hands out and clears one error per call, so it is repeated until it reports none.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", error);
        // Codes are joined by commas: an invalid enum followed by an invalid operation gives
        // "0x0500, 0x0502".
        codes += codes.empty() ? hex : std::string(", ") + hex;
        // The first code takes 6 characters and later ones 8, so the loop gives up after 26
        // four-digit codes (206 characters); errors may then still be queued.
        if (codes.size() > 200) break;  // a lost context may never stop reporting
    }
    if (!codes.empty())
        throw HostError(ErrorKind::HostGL, std::string("OpenGL error ") + codes + " in the host while " + pWhat +
                                               ": this is a fault of ffgl-host, not of the plugin; please report it");
}

}  // namespace ffglhost
