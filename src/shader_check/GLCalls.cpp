/*
 * Fills the table of GL function pointers by passing each name to the caller's lookup, and turns
 * the null answers into one result for the whole table.
 */
#include "GLCalls.h"

namespace shader_check {
namespace {

template <class TProc>
bool take(TProc& pProc, void* (*pLookUp)(const char*), const char* pName)
{
    // The target type is deduced from the member passed in, so the cast follows its declaration; a
    // null answer is stored too, replacing any earlier pointer.
    pProc = reinterpret_cast<TProc>(pLookUp(pName));
    return pProc != nullptr;
}

}  // namespace

bool GLCalls::load(void* (*pLookUp)(const char*))
{
    bool all = true;
    // With &= a miss does not stop the lookups: without glCreateShader the result stays false, yet
    // the other thirteen are still filled.
    all &= take(CreateShader, pLookUp, "glCreateShader");
    all &= take(ShaderSource, pLookUp, "glShaderSource");
    all &= take(CompileShader, pLookUp, "glCompileShader");
    all &= take(GetShaderiv, pLookUp, "glGetShaderiv");
    all &= take(DeleteShader, pLookUp, "glDeleteShader");
    all &= take(CreateProgram, pLookUp, "glCreateProgram");
    all &= take(AttachShader, pLookUp, "glAttachShader");
    all &= take(LinkProgram, pLookUp, "glLinkProgram");
    all &= take(GetProgramiv, pLookUp, "glGetProgramiv");
    all &= take(DeleteProgram, pLookUp, "glDeleteProgram");
    all &= take(UseProgram, pLookUp, "glUseProgram");
    all &= take(GenFramebuffers, pLookUp, "glGenFramebuffers");
    all &= take(BindFramebuffer, pLookUp, "glBindFramebuffer");
    all &= take(FramebufferTexture2D, pLookUp, "glFramebufferTexture2D");
    return all;
}

}  // namespace shader_check
