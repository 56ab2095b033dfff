// The bare references of ISF effects: the file translated by isf_format in
// the benchmark itself, linked as the plugin links it, and drawn with the
// uniforms the plugin would set, through the host library's entry points and
// the few more that ISF's uniforms need. Needs the context current.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffglhost/GLFunctions.h"
#include "isf/Document.h"
#include "isf/Translation.h"

namespace shadeweaver_bench {

// A file's header and its translation.
struct TranslatedIsf {
    isf::Document mDocument;
    isf::Translation mTranslation;
};

// What the plugin's build does with the text of an ISF file (and of its own
// vertex shader, if it has one) before compiling: isf::parseDocument, then
// isf::translate. Throws ffglhost::HostError naming pWhat and the fault.
TranslatedIsf translateIsf(std::string_view pText, std::optional<std::string_view> pVertexText,
                           const std::string& pWhat);

// A program of attached, compiled shaders linked as the plugin links an ISF
// effect's, with isf::kPositionAttribute bound to 0 first. Throws
// ffglhost::HostError naming pWhat with the log.
GLuint linkIsfProgram(const ffglhost::GLFunctions& pGl, std::span<const GLuint> pShaders, const std::string& pWhat);

// One active uniform of an ISF program and what the plugin sets it to each
// frame: an input at its DEFAULT.
struct IsfUniformValue {
    GLint mLocation;
    GLenum mType;  // GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC4, GL_INT or GL_BOOL
    float mValue[4];
};

// The uniform of pInput at the value the plugin gives it until the host sets
// its parameter: its DEFAULT (a long's where its VALUES hold it).
IsfUniformValue isfInputValue(GLint pLocation, GLenum pType, const isf::Input& pInput);

// glUniform of pUniform's type, in the program in use.
void setIsfUniform(const ffglhost::GLFunctions& pGl, const IsfUniformValue& pUniform);

// glUniform2f and glUniform4f, which the host library does not load.
void setIsfUniform2f(GLint pLocation, float pX, float pY);
void setIsfUniform4f(GLint pLocation, float pX, float pY, float pZ, float pW);

// The uniforms of pProgram, linked from pDocument's translation, for frames
// of pTexture, to be set every frame; the input image's size and extent are
// set here, once, as the plugin sets them only when they change. Throws ffglhost::HostError for an active uniform that this
// reference does not set, so that it never draws less than the plugin does.
std::vector<IsfUniformValue> isfUniforms(const ffglhost::GLFunctions& pGl, GLuint pProgram,
                                         const isf::Document& pDocument, const ffgl::TextureStruct& pTexture);

// The frame the plugin draws for code 17 with an ISF effect, drawn directly:
// what drawBareFrame does (BareGL.h), with pUniforms set after the program.
void drawBareIsfFrame(const ffglhost::GLFunctions& pGl, GLuint pProgram, const ffgl::TextureStruct& pTexture,
                      std::span<const IsfUniformValue> pUniforms);

}  // namespace shadeweaver_bench
