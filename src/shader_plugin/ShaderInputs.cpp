/*
 * Connects a linked program's active uniforms to the values the plugin can supply. lookUp walks
 * the uniforms once, keeps the locations of those whose name and type match a built-in or a
 * declared parameter, and writes a diagnostic for each mismatch. setBuiltIns and setParameters
 * then use only those stored locations, so no names are compared while values are set. Both
 * setters write to whichever program is current, which must be the one given to lookUp.
 */
#include "shader_plugin/ShaderInputs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Diagnostic.h"

namespace shader_plugin {
namespace {

// A uniform name the plugin fills by itself, the one type it must have in the program, and that
// type's GLSL spelling for diagnostics.
struct BuiltInUniform {
    const char* mName;
    GLenum mType;
    const char* mTypeName;
};

// In the order of ShaderInputs::BuiltIn.
constexpr BuiltInUniform kBuiltIns[] = {
    {"TIME", GL_FLOAT, "float"},         {"TIMEDELTA", GL_FLOAT, "float"},       {"FRAMEINDEX", GL_INT, "int"},
    {"RENDERSIZE", GL_FLOAT_VEC2, "vec2"}, {"IMAGESIZE", GL_FLOAT_VEC2, "vec2"}, {"IMAGEEXTENT", GL_FLOAT_VEC2, "vec2"},
    {"iTime", GL_FLOAT, "float"},        {"iTimeDelta", GL_FLOAT, "float"},      {"iFrame", GL_INT, "int"},
    {"iResolution", GL_FLOAT_VEC3, "vec3"},
};

// Serves the diagnostics only; a type without a case here is still handled, just not named.
const char* glslTypeName(GLenum pType)
{
    switch (pType) {
    case GL_FLOAT: return "float";
    case GL_FLOAT_VEC2: return "vec2";
    case GL_FLOAT_VEC3: return "vec3";
    case GL_FLOAT_VEC4: return "vec4";
    case GL_INT: return "int";
    case GL_INT_VEC2: return "ivec2";
    case GL_BOOL: return "bool";
    case GL_FLOAT_MAT4: return "mat4";
    default: return "another type";
    }
}

bool isSampler(GLenum pType)
{
    switch (pType) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_RECT: case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D:
        return true;
    default:
        return false;
    }
}

// Text past 511 characters is cut off by snprintf, which still ends the line with a null.
template <class... TArguments>
void note(const char* pFormat, TArguments... pArguments)
{
    char line[512];
    std::snprintf(line, sizeof line, pFormat, pArguments...);
    platform::writeDiagnostic(line);
}

}  // namespace

// Results are added to what the object already holds: nothing is cleared first, so a second call
// would append to mParameters again.
void ShaderInputs::lookUp(GLuint pProgram, const std::vector<ParameterDeclaration>& pParameters,
                          const char* pPluginName)
{
    // One flag per declaration, set when a uniform of its name turns up; those still false at the
    // end are reported.
    std::vector<bool> declaredUsed(pParameters.size(), false);
    GLint count = 0;
    glGetProgramiv(pProgram, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLchar buffer[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(pProgram, static_cast<GLuint>(i), sizeof buffer, nullptr, &size, &type, buffer);
        std::string_view name(buffer);
        // OpenGL reports an array under its first element, so "gain[0]" is compared as "gain". The
        // location is still asked for with the full reported name.
        if (name.ends_with("[0]")) name.remove_suffix(3);
        // OpenGL's own state (gl_ModelViewProjectionMatrix) and the input's
        // sampler, which starts on unit 0 without being set, need nothing.
        if (name.starts_with("gl_") || isSampler(type)) continue;
        // This is -1 for a uniform that lives in a uniform block. setBuiltIns skips negative
        // locations, and glUniform calls ignore -1.
        const GLint location = glGetUniformLocation(pProgram, buffer);

        bool known = false;
        for (int builtIn = 0; builtIn < kBuiltInCount; ++builtIn) {
            if (name != kBuiltIns[builtIn].mName) continue;
            known = true;
            if (type == kBuiltIns[builtIn].mType) {
                mBuiltIns[builtIn] = location;
                mAnyBuiltIn = true;
                if (builtIn == Time || builtIn == TimeDelta || builtIn == ShadertoyTime || builtIn == ShadertoyTimeDelta)
                    mNeedsTime = true;
            } else {
                note("%s: uniform %s is %s in the program, but the plugin sets %s only as %s: it is left alone",
                     pPluginName, buffer, glslTypeName(type), kBuiltIns[builtIn].mName, kBuiltIns[builtIn].mTypeName);
            }
        }
        // Skipped once a built-in has matched, so a built-in's name wins over a parameter's. Among
        // declarations of the same name, the first one takes the uniform.
        for (std::size_t p = 0; p < pParameters.size() && !known; ++p) {
            if (name != pParameters[p].mName) continue;
            known = true;
            // Set before the type is looked at, so a uniform of the wrong type gets its own note
            // and not also the one about an unused parameter.
            declaredUsed[p] = true;
            const bool event = pParameters[p].mKind == ParameterKind::Event;
            // The minimum and range are stored with the uniform, and the setting combines its type
            // with whether the parameter is an event, so setParameters needs no declarations.
            if (type == GL_FLOAT || type == GL_BOOL)
                mParameters.push_back(ParameterUniform{
                    location, static_cast<std::uint32_t>(p), pParameters[p].mMin,
                    pParameters[p].mMax - pParameters[p].mMin,
                    type == GL_FLOAT ? (event ? Setting::EventFloat : Setting::Float)
                                     : (event ? Setting::EventBool : Setting::Bool)});
            else
                note("%s: uniform %s is %s in the program, but a parameter sets only a float or bool: it is left "
                     "alone",
                     pPluginName, buffer, glslTypeName(type));
        }
        if (!known)
            note("%s: uniform %s (%s) is set by nothing: declare it with a plugin.parameter line in the INI, or it "
                 "keeps its initial value",
                 pPluginName, buffer, glslTypeName(type));
    }
    for (std::size_t p = 0; p < pParameters.size(); ++p)
        if (!declaredUsed[p])
            note("%s: parameter %s is declared in the INI, but no shader stage uses a uniform of that name", pPluginName,
                 pParameters[p].mName.c_str());
}

// A negative location marks a built-in the program does not use or declares with another type.
void ShaderInputs::setBuiltIns(const FrameValues& pFrame) const
{
    if (mBuiltIns[Time] >= 0) glUniform1f(mBuiltIns[Time], pFrame.mTime);
    if (mBuiltIns[TimeDelta] >= 0) glUniform1f(mBuiltIns[TimeDelta], pFrame.mTimeDelta);
    if (mBuiltIns[FrameIndex] >= 0) glUniform1i(mBuiltIns[FrameIndex], pFrame.mFrameIndex);
    if (mBuiltIns[RenderSize] >= 0) glUniform2fv(mBuiltIns[RenderSize], 1, pFrame.mRenderSize);
    if (mBuiltIns[ImageSize] >= 0) glUniform2fv(mBuiltIns[ImageSize], 1, pFrame.mImageSize);
    if (mBuiltIns[ImageExtent] >= 0) glUniform2fv(mBuiltIns[ImageExtent], 1, pFrame.mImageExtent);
    if (mBuiltIns[ShadertoyTime] >= 0) glUniform1f(mBuiltIns[ShadertoyTime], pFrame.mTime);
    if (mBuiltIns[ShadertoyTimeDelta] >= 0) glUniform1f(mBuiltIns[ShadertoyTimeDelta], pFrame.mTimeDelta);
    if (mBuiltIns[ShadertoyFrame] >= 0) glUniform1i(mBuiltIns[ShadertoyFrame], pFrame.mFrameIndex);
    // Shadertoy's iResolution has a third component, the pixel aspect ratio, given here as 1 for
    // square pixels.
    if (mBuiltIns[ShadertoyResolution] >= 0)
        glUniform3f(mBuiltIns[ShadertoyResolution], pFrame.mRenderSize[0], pFrame.mRenderSize[1], 1.0f);
}

// Both vectors are indexed by a parameter's position in the declarations passed to lookUp, so they
// must be in that order and at least that long.
void ShaderInputs::setParameters(const std::vector<ffgl::ParamValue>& pValues, std::vector<char>& pFired) const
{
    for (const ParameterUniform& uniform : mParameters) {
        // Maps the host's 0 to 1 onto the declared range: with a minimum of 2, a maximum of 10 and
        // a value of 0.25, this gives 2 + 0.25 * 8 = 4.
        const float value = uniform.mMin + pValues[uniform.mIndex].mValue * uniform.mRange;
        switch (uniform.mSetting) {
        case Setting::Float:
            glUniform1f(uniform.mLocation, value);
            break;
        case Setting::Bool:
            // The threshold applies to the scaled value and is strict: for a range of 0 to 1,
            // exactly 0.5 is false.
            glUniform1i(uniform.mLocation, value > 0.5f ? 1 : 0);
            break;
        case Setting::EventFloat:
            glUniform1f(uniform.mLocation, pFired[uniform.mIndex] != 0 ? 1.0f : 0.0f);
            // Clearing the flag makes an event last for one call: the next one sends 0 unless it
            // has fired again.
            pFired[uniform.mIndex] = 0;
            break;
        case Setting::EventBool:
            glUniform1i(uniform.mLocation, pFired[uniform.mIndex] != 0 ? 1 : 0);
            pFired[uniform.mIndex] = 0;
            break;
        }
    }
}

}  // namespace shader_plugin
