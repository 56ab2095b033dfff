/*
 * Translates ISF files, links the result and draws it with direct OpenGL calls. translateIsf gives
 * the header and the GLSL; once linkIsfProgram has linked the compiled shaders, isfUniforms asks
 * the program for its active uniforms and pairs them with the header's inputs. It sets the sizes
 * at once and returns the input values, which drawBareIsfFrame sets again at each frame. A uniform
 * that isfUniforms cannot account for is an error, not a silent gap in the work measured.
 */
#include "BareIsf.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "BenchEnvironment.h"
#include "ffglhost/HostError.h"
#include "ffglhost/ShaderBuild.h"
#include "ffgl/FrameQuad.h"

namespace shadeweaver_bench {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

// The entry points that ISF's uniforms and attribute need beyond the host
// library's. EGL's entry points do not depend on the context current, so
// they are looked up once for the process.
struct IsfGLFunctions {
    // Named after the GL functions they hold, without the gl.
    // NOLINTBEGIN(readability-identifier-naming)
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLUNIFORM4FPROC Uniform4f;
    // NOLINTEND(readability-identifier-naming)
};

// The cast checks nothing, so TFunction has to be the type of the function that pName names. The
// loader comes from the current BenchEnvironment, which must have its context by then.
template <class TFunction>
TFunction loadOne(const char* pName)
{
    auto function = reinterpret_cast<TFunction>(BenchEnvironment::current().context().procAddressLoader()(pName));
    if (function == nullptr) throw HostError(ErrorKind::Context, std::string("the context lacks ") + pName);
    return function;
}

const IsfGLFunctions& isfGL()
{
    // Filled at the first call, in the order of the struct's fields. If a lookup throws, the
    // static stays uninitialised and the next call tries again.
    static const IsfGLFunctions functions{loadOne<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation"),
                                          loadOne<PFNGLUNIFORM2FPROC>("glUniform2f"),
                                          loadOne<PFNGLUNIFORM4FPROC>("glUniform4f")};
    return functions;
}

// Lets a DEFAULT be shorter than the uniform: positions past its end take pFallback.
float valueAt(const std::vector<double>& pValues, std::size_t pIndex, float pFallback)
{
    return pIndex < pValues.size() ? static_cast<float>(pValues[pIndex]) : pFallback;
}

}  // namespace

// The values change what the shader computes, not how much.
IsfUniformValue isfInputValue(GLint pLocation, GLenum pType, const isf::Input& pInput)
{
    // The last component starts at 1, so a colour whose DEFAULT has three numbers becomes opaque:
    // 0.2, 0.4, 0.6 gives 0.2, 0.4, 0.6, 1.
    IsfUniformValue uniform{pLocation, pType, {0.0f, 0.0f, 0.0f, 1.0f}};
    switch (pInput.mType) {
    case isf::InputType::Long: {
        // Its DEFAULT where its VALUES hold it, else its first value.
        const int wanted = static_cast<int>(valueAt(pInput.mDefault, 0, 0.0f));
        const bool listed = std::find(pInput.mValues.begin(), pInput.mValues.end(), wanted) != pInput.mValues.end();
        uniform.mValue[0] = static_cast<float>(listed || pInput.mValues.empty() ? wanted : pInput.mValues.front());
        break;
    }
    // An event starts at 0 whatever its DEFAULT says.
    case isf::InputType::Event: uniform.mValue[0] = 0.0f; break;
    case isf::InputType::Bool: uniform.mValue[0] = valueAt(pInput.mDefault, 0, 0.0f) > 0.5f ? 1.0f : 0.0f; break;
    default:
        // Each component falls back to the number already in its place, which keeps the 0, 0, 0, 1
        // above where DEFAULT ends early.
        for (std::size_t c = 0; c < 4; ++c) uniform.mValue[c] = valueAt(pInput.mDefault, c, uniform.mValue[c]);
        break;
    }
    return uniform;
}

void setIsfUniform(const ffglhost::GLFunctions& pGl, const IsfUniformValue& pUniform)
{
    const float* v = pUniform.mValue;
    // GLSL booleans have no glUniform call of their own, so they go through the integer one. Other
    // types end in the single float case, which is why isfUniforms refuses unsupported types
    // before it makes a value.
    switch (pUniform.mType) {
    case GL_FLOAT_VEC2: isfGL().Uniform2f(pUniform.mLocation, v[0], v[1]); break;
    case GL_FLOAT_VEC4: isfGL().Uniform4f(pUniform.mLocation, v[0], v[1], v[2], v[3]); break;
    case GL_INT:
    case GL_BOOL: pGl.Uniform1i(pUniform.mLocation, static_cast<GLint>(v[0])); break;
    default: pGl.Uniform1f(pUniform.mLocation, v[0]); break;
    }
}

void setIsfUniform2f(GLint pLocation, float pX, float pY) { isfGL().Uniform2f(pLocation, pX, pY); }

void setIsfUniform4f(GLint pLocation, float pX, float pY, float pZ, float pW)
{
    isfGL().Uniform4f(pLocation, pX, pY, pZ, pW);
}

TranslatedIsf translateIsf(std::string_view pText, std::optional<std::string_view> pVertexText,
                           const std::string& pWhat)
{
    isf::ParsedDocument parsed = isf::parseDocument(pText);
    // Either mDocument is set or mFault tells why not, so this test must come before the document
    // is moved out below.
    if (!parsed.mDocument)
        throw HostError(ErrorKind::Usage, pWhat + ", line " + std::to_string(parsed.mFault.mLine) + ": " +
                                              parsed.mFault.mReason);
    // The document moves to its final place first; translate then reads it there and fills
    // mTranslation beside it. On a fault the throw discards both, so no caller sees half a
    // translation.
    TranslatedIsf translated{std::move(*parsed.mDocument), {}};
    if (const auto fault = isf::translate(translated.mDocument, pText, pVertexText, translated.mTranslation))
        throw HostError(ErrorKind::Usage, pWhat + (fault->mInVertexShader ? "'s vertex shader" : "") + ", line " +
                                              std::to_string(fault->mLine) + ": " + fault->mReason);
    return translated;
}

GLuint linkIsfProgram(const ffglhost::GLFunctions& pGl, std::span<const GLuint> pShaders, const std::string& pWhat)
{
    // An attribute's location takes effect when the program is linked, so the binding goes in as a
    // callback of linkProgram; made afterwards, it would wait for another link. Location 0 is the
    // one that glVertex feeds in immediate mode.
    return ffglhost::linkProgram(pGl, pShaders, pWhat, [](GLuint pProgram) {
        isfGL().BindAttribLocation(pProgram, 0, isf::kPositionAttribute);
    });
}

std::vector<IsfUniformValue> isfUniforms(const ffglhost::GLFunctions& pGl, GLuint pProgram,
                                         const isf::Document& pDocument, const ffgl::TextureStruct& pTexture)
{
    const float size[2] = {static_cast<float>(pTexture.Width), static_cast<float>(pTexture.Height)};
    // The part of the texture that the image covers: 640 pixels in a texture 1024 wide give 0.625.
    // The hardware sizes must not be 0.
    const float extent[2] = {size[0] / static_cast<float>(pTexture.HardwareWidth),
                             size[1] / static_cast<float>(pTexture.HardwareHeight)};
    std::vector<IsfUniformValue> uniforms;
    std::vector<IsfUniformValue> sizes;
    GLint count = 0;
    pGl.GetProgramiv(pProgram, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        // Room for 255 characters and the terminator; GL cuts a longer name, and the lookups below
        // would then use the cut one.
        GLchar name[256] = {};
        GLint elements = 0;
        GLenum type = 0;
        pGl.GetActiveUniform(pProgram, static_cast<GLuint>(i), sizeof name, nullptr, &elements, &type, name);
        const std::string_view uniform(name);
        // The input's sampler reads unit 0 without being set.
        if (uniform.starts_with("gl_") || type == GL_SAMPLER_2D) continue;
        if (type != GL_FLOAT && type != GL_FLOAT_VEC2 && type != GL_FLOAT_VEC4 && type != GL_INT && type != GL_BOOL)
            throw HostError(ErrorKind::Usage, "the bare ISF reference sets no uniform of the type of " +
                                                  std::string(uniform) + ": add it to bench/BareIsf.cpp");
        const GLint location = pGl.GetUniformLocation(pProgram, name);
        // Inputs are looked up first, so an input declared under one of the names below is treated
        // as an input.
        if (const isf::Input* input = pDocument.findInput(uniform)) {
            uniforms.push_back(isfInputValue(location, type, *input));
        } else if (uniform == "_inputImage_imgSize" || uniform == "RENDERSIZE") {
            // The frame's viewport is the input's size. Set once, as the
            // plugin sets sizes only when they change.
            sizes.push_back({location, type, {size[0], size[1], 0.0f, 0.0f}});
        } else if (uniform == "_inputImage_imgExtent") {
            sizes.push_back({location, type, {extent[0], extent[1], 0.0f, 0.0f}});
        } else {
            throw HostError(ErrorKind::Usage, "the bare ISF reference sets no uniform " + std::string(uniform) +
                                                  ", which the plugin would: add it to bench/BareIsf.cpp");
        }
    }
    // glUniform acts on the program in use. The values stay in the program after it is unbound, so
    // later frames need not set them; a texture of another size needs a new call of this function.
    pGl.UseProgram(pProgram);
    for (const IsfUniformValue& value : sizes) isfGL().Uniform2f(value.mLocation, value.mValue[0], value.mValue[1]);
    pGl.UseProgram(0);
    return uniforms;
}

void drawBareIsfFrame(const ffglhost::GLFunctions& pGl, GLuint pProgram, const ffgl::TextureStruct& pTexture,
                      std::span<const IsfUniformValue> pUniforms)
{
    // The same ratios as the extent in isfUniforms, used here as the quad's far texture
    // coordinates so that padding beyond the image is not drawn.
    const double s = static_cast<double>(pTexture.Width) / pTexture.HardwareWidth;
    const double t = static_cast<double>(pTexture.Height) / pTexture.HardwareHeight;

    pGl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pTexture.Handle);
    pGl.UseProgram(pProgram);
    // Has to follow UseProgram, as these calls name no program and would otherwise set another
    // one's uniforms or fail.
    for (const IsfUniformValue& uniform : pUniforms) setIsfUniform(pGl, uniform);
    ffgl::drawFrameQuad(GL_QUADS, s, t);
    pGl.UseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace shadeweaver_bench
