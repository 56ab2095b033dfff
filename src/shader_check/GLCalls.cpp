#include "GLCalls.h"

namespace shader_check {
namespace {

template <class TProc>
bool take(TProc& pProc, void* (*pLookUp)(const char*), const char* pName)
{
    pProc = reinterpret_cast<TProc>(pLookUp(pName));
    return pProc != nullptr;
}

}  // namespace

bool GLCalls::load(void* (*pLookUp)(const char*))
{
    bool all = true;
    all &= take(createShader, pLookUp, "glCreateShader");
    all &= take(shaderSource, pLookUp, "glShaderSource");
    all &= take(compileShader, pLookUp, "glCompileShader");
    all &= take(getShaderiv, pLookUp, "glGetShaderiv");
    all &= take(deleteShader, pLookUp, "glDeleteShader");
    all &= take(createProgram, pLookUp, "glCreateProgram");
    all &= take(attachShader, pLookUp, "glAttachShader");
    all &= take(linkProgram, pLookUp, "glLinkProgram");
    all &= take(getProgramiv, pLookUp, "glGetProgramiv");
    all &= take(deleteProgram, pLookUp, "glDeleteProgram");
    all &= take(useProgram, pLookUp, "glUseProgram");
    all &= take(genFramebuffers, pLookUp, "glGenFramebuffers");
    all &= take(bindFramebuffer, pLookUp, "glBindFramebuffer");
    all &= take(framebufferTexture2D, pLookUp, "glFramebufferTexture2D");
    return all;
}

}  // namespace shader_check
