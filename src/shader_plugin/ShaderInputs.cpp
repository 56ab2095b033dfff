/*
 * Connects a linked program's uniforms to the values the plugin has for them. The lookup goes
 * through the active uniforms once, matches each by name and type to a built-in, the mouse or
 * declared parameters, and stores its location with what is needed to set it; what matches nothing
 * is reported in grouped notes. The setters then only walk those stored lists and call glUniform,
 * which acts on the program in use, so the program looked up must be current when they run.
 */
#include "shader_plugin/ShaderInputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "pack/BuiltInNames.h"
#include "platform/Diagnostic.h"

namespace shader_plugin {
namespace {

// The OpenGL type each built-in is set as, in the order of
// ShaderInputs::BuiltIn; the names and their GLSL words are the pack's.
constexpr GLenum kBuiltInTypes[] = {
    GL_FLOAT,      GL_FLOAT,      GL_INT,        GL_FLOAT_VEC2, GL_FLOAT_VEC2, GL_FLOAT_VEC2,  // TIME...IMAGEEXTENT
    GL_FLOAT,      GL_FLOAT,      GL_INT,        GL_FLOAT_VEC3,                              // iTime...iResolution
    GL_FLOAT_VEC2, GL_FLOAT_VEC2, GL_FLOAT_VEC4,                                             // _inputImage_...
    GL_FLOAT_VEC4, GL_INT,        GL_FLOAT_VEC4, GL_FLOAT,                                   // DATE...iFrameRate
    GL_FLOAT,      GL_FLOAT,      GL_INT,        GL_FLOAT_VEC2, GL_FLOAT_VEC4,               // u_time...u_date
    GL_FLOAT_VEC2,                                                                           // swgl_ViewportOrigin
};

// The words must be spelled as in the pack's table, since the check at compile time compares them
// as text. Types no built-in has, such as mat4, are here for the notes on mismatches.
constexpr const char* glslTypeName(GLenum pType)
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

// The pack's table and this one describe the same built-ins in the same
// order, each the same type.
constexpr bool typesAgreeWithThePack()
{
    // Checked first, so that the loop below can index both tables with one counter.
    if (std::size(kBuiltInTypes) != pack::kEveryFrameBuiltIns) return false;
    for (std::size_t i = 0; i < std::size(kBuiltInTypes); ++i)
        if (pack::kBuiltInNames[i].mSource != pack::BuiltInSource::EveryFrame ||
            pack::kBuiltInNames[i].mType != std::string_view(glslTypeName(kBuiltInTypes[i])))
            return false;
    // The entry after the last one compared must be of another source, which proves that
    // kEveryFrameBuiltIns covers the whole run. The pack's table therefore needs at least one
    // entry beyond it.
    return pack::kBuiltInNames[pack::kEveryFrameBuiltIns].mSource != pack::BuiltInSource::EveryFrame;
}
// Adding, removing or reordering a built-in in one table alone stops the build here, instead of
// setting uniforms with the wrong type at run time.
static_assert(typesAgreeWithThePack());

// A sampler type not listed here is treated by lookUp as an ordinary uniform, and so can end up in
// the note on uniforms set by nothing.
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

// The arguments go through C varargs, so strings are passed as const char* and counts as text made
// by std::to_string. A line longer than 511 characters is cut off.
template <class... TArguments>
void note(const char* pFormat, TArguments... pArguments)
{
    char line[512];
    std::snprintf(line, sizeof line, pFormat, pArguments...);
    platform::writeDiagnostic(line);
}

// The most names a grouped note lists, and the room they may take: a pack
// of hundreds of parameters, or a foreign shader of hundreds of uniforms,
// gets one line of a few hundred characters per build, not hundreds of
// lines.
constexpr std::size_t kListedNames = 8;
// Counts the names and two characters for each separator, not the closing "and 12 more"; together
// with the sentence around it, the list has to fit the 512 bytes of note's buffer.
constexpr std::size_t kListRoom = 200;

// "a, b and c", or "a, b, ... h and 12 more": the first names that fit,
// the first always, and how many are left out.
std::string listNames(const std::vector<std::string>& pNames)
{
    std::size_t listed = 0;
    std::size_t length = 0;
    // With names of 60 characters the length runs 60, 122, 184; a fourth would make 246, so three
    // are listed. The test for listed == 0 lets a first name through even when it alone exceeds
    // the room.
    while (listed < pNames.size() && listed < kListedNames &&
           (listed == 0 || length + 2 + pNames[listed].size() <= kListRoom)) {
        length += (listed == 0 ? 0 : 2) + pNames[listed].size();
        ++listed;
    }
    std::string text;
    for (std::size_t i = 0; i < listed; ++i) {
        // " and " joins the last name only when none is left out; otherwise the commas go on and
        // the count closes the list.
        if (i > 0) text += i + 1 == listed && listed == pNames.size() ? " and " : ", ";
        text += pNames[i];
    }
    if (listed < pNames.size()) text += " and " + std::to_string(pNames.size() - listed) + " more";
    return text;
}

}  // namespace

// Rounds to the nearest step and keeps the result inside the list: with 4 steps, 1.6 gives 2 and 9
// gives 3. Zero steps give 0, which is no valid index, so a caller that indexes with it needs a
// list that isn't empty.
std::size_t stepIndex(float pValue, std::size_t pSteps)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 and never reaches the cast.
    if (pSteps == 0 || !(pValue > 0.0f)) return 0;
    const auto index = static_cast<std::size_t>(pValue + 0.5f);
    return index < pSteps ? index : pSteps - 1;
}

// Matches in a fixed order: names set elsewhere, built-ins, the mouse, then parameters; the first
// that claims a name keeps it. The results are appended to the object's lists, which are not
// cleared here. Steps are kept as pointers into pParameters, so that vector must stay alive and
// unchanged for as long as setParameters is called.
void ShaderInputs::lookUp(GLuint pProgram, const std::vector<pack::ParameterDeclaration>& pParameters,
                          const char* pPluginName, const float (&pRenderSize)[2],
                          const std::vector<std::string>& pSetElsewhere)
{
    std::vector<bool> declaredUsed(pParameters.size(), false);
    std::vector<std::string> unset;  // uniforms nothing sets, with their types
    GLint count = 0;
    // Only active uniforms are counted: one that is declared but that the linker found unused is
    // missing, so its parameter is reported as unused below.
    glGetProgramiv(pProgram, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLchar buffer[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(pProgram, static_cast<GLuint>(i), sizeof buffer, nullptr, &size, &type, buffer);
        std::string_view name(buffer);
        // OpenGL reports an array as "name[0]". The suffix is dropped for matching only; buffer
        // keeps it for the location and the notes. An array matched this way has just its first
        // element set.
        if (name.ends_with("[0]")) name.remove_suffix(3);
        // OpenGL's own state (gl_ModelViewProjectionMatrix) and the input's
        // sampler, which starts on unit 0 without being set, need nothing.
        if (name.starts_with("gl_") || isSampler(type)) continue;
        // Compared after the suffix is gone, so pSetElsewhere holds bare names. These uniforms are
        // neither bound nor reported.
        if (std::find(pSetElsewhere.begin(), pSetElsewhere.end(), name) != pSetElsewhere.end()) continue;
        const GLint location = glGetUniformLocation(pProgram, buffer);

        bool known = false;
        // One index serves the enum, the pack's names and kBuiltInTypes, so the cast to BuiltIn
        // below relies on equal counts.
        static_assert(kBuiltInCount == pack::kEveryFrameBuiltIns);
        for (int builtIn = 0; builtIn < kBuiltInCount; ++builtIn) {
            if (name != pack::kBuiltInNames[builtIn].mName) continue;
            // Set before the type is compared: a built-in of the wrong type is noted as such, and
            // must not also be bound to a parameter or listed as set by nothing.
            known = true;
            if (type == kBuiltInTypes[builtIn]) {
                const ActiveBuiltIn active{static_cast<BuiltIn>(builtIn), location};
                // The frame rate is among these because setActive derives it from the time delta.
                const bool needsTime = builtIn == Time || builtIn == TimeDelta || builtIn == ShadertoyTime ||
                                       builtIn == ShadertoyTimeDelta || builtIn == ShadertoyFrameRate ||
                                       builtIn == ViewerTime || builtIn == ViewerDelta;
                const bool needsDate = builtIn == Date || builtIn == ShadertoyDate || builtIn == ViewerDate;
                // Frame counters belong with the clock but need neither time nor date, so they
                // raise no flag. Everything else, sizes and the viewport's origin included, goes
                // to mSizes and is set by setSizeBuiltIns.
                const bool clock = needsTime || needsDate || builtIn == FrameIndex || builtIn == ShadertoyFrame ||
                                   builtIn == ViewerFrame;
                (clock ? mClock : mSizes).push_back(active);
                if (needsTime) mNeedsTime = true;
                if (needsDate) mNeedsDate = true;
            } else {
                note("%s: uniform %s is %s in the program, but the plugin sets %s only as %s: it is left alone",
                     pPluginName, buffer, glslTypeName(type), pack::kBuiltInNames[builtIn].mName.data(),
                     pack::kBuiltInNames[builtIn].mType.data());
            }
        }
        // bindMouse also returns true for a mouse uniform it leaves alone, so that one isn't
        // reported as set by nothing.
        if (known || bindMouse(location, type, name, pParameters, pRenderSize, pPluginName, declaredUsed)) continue;
        // The parameters that set this uniform, by component.
        std::int32_t components[4] = {-1, -1, -1, -1};
        // A color's parameters share a uniform name and differ in component: four of them at
        // indices 5 to 8 give {5, 6, 7, 8}. If two claim the same component, the later one wins,
        // yet both count as used.
        for (std::size_t p = 0; p < pParameters.size(); ++p) {
            if (name != pParameters[p].uniformName() || pParameters[p].mComponent >= 4) continue;
            known = true;
            declaredUsed[p] = true;
            components[pParameters[p].mComponent] = static_cast<std::int32_t>(p);
        }
        if (known)
            bindParameters(location, type, buffer, pParameters, components, pRenderSize, pPluginName);
        else
            unset.push_back(std::string(buffer) + " (" + glslTypeName(type) + ")");
    }
    if (unset.size() == 1)
        note("%s: uniform %s is set by nothing: declare it with a plugin.parameter line in the INI, or it keeps its "
             "initial value",
             pPluginName, unset.front().c_str());
    else if (!unset.empty())
        note("%s: %s uniforms are set by nothing: %s; declare them with plugin.parameter lines in the INI, or they "
             "keep their initial values",
             pPluginName, std::to_string(unset.size()).c_str(), listNames(unset).c_str());

    // A color's or point's parameters share one uniform: it is named once.
    std::vector<std::string> unused;
    // Keeps the index of the first one, since unused holds uniform names while the note on a
    // single parameter also gives the parameter's own name.
    std::size_t firstUnused = 0;
    // Each name is compared only with the one before it, so the parameters of one uniform must be
    // declared next to each other to be named once.
    for (std::size_t p = 0; p < pParameters.size(); ++p)
        if (!declaredUsed[p] && (p == 0 || pParameters[p].uniformName() != pParameters[p - 1].uniformName())) {
            if (unused.empty()) firstUnused = p;
            unused.push_back(pParameters[p].uniformName());
        }
    if (unused.size() == 1)
        note("%s: parameter %s is declared, but no shader stage uses a uniform %s", pPluginName,
             pParameters[firstUnused].mName.c_str(), unused.front().c_str());
    else if (!unused.empty())
        note("%s: %s parameters are declared, but no shader stage uses a uniform of their names: %s", pPluginName,
             std::to_string(unused.size()).c_str(), listNames(unused).c_str());
}

// Claims the uniform by its name alone: false means it is no mouse uniform and the caller should
// look further, true that it is dealt with, whether bound or left alone. A parameter that has one
// of these two names is therefore never bound to it by name.
bool ShaderInputs::bindMouse(GLint pLocation, GLenum pType, std::string_view pName,
                             const std::vector<pack::ParameterDeclaration>& pParameters, const float (&pRenderSize)[2],
                             const char* pPluginName, std::vector<bool>& pUsed)
{
    const bool shadertoy = pName == "iMouse";
    if (!shadertoy && pName != "u_mouse") return false;
    const GLenum wanted = shadertoy ? GL_FLOAT_VEC4 : GL_FLOAT_VEC2;
    if (pType != wanted) {
        note("%s: uniform %s is %s in the program, but the plugin sets it only as %s: it is left alone", pPluginName,
             std::string(pName).c_str(), glslTypeName(pType), shadertoy ? "vec4" : "vec2");
        return true;
    }
    // Takes the first XPos and the first YPos declared, wherever they stand in the list; later
    // ones don't move the mouse.
    std::int32_t axes[2] = {-1, -1};
    for (std::size_t p = 0; p < pParameters.size(); ++p) {
        if (pParameters[p].mKind == pack::ParameterKind::XPos && axes[0] < 0) axes[0] = static_cast<std::int32_t>(p);
        if (pParameters[p].mKind == pack::ParameterKind::YPos && axes[1] < 0) axes[1] = static_cast<std::int32_t>(p);
    }
    // Without a point to follow it keeps (0, 0), as on the site before a
    // click.
    if (axes[0] < 0 || axes[1] < 0) return true;
    // No steps are attached, as only Setting::Step reads that pointer.
    ParameterUniform uniform{pLocation, shadertoy ? Setting::Mouse4 : Setting::Mouse2, {}, {}, {}, nullptr};
    for (int c = 0; c < 2; ++c) {
        pUsed[static_cast<std::size_t>(axes[c])] = true;
        uniform.mIndex[c] = static_cast<std::uint32_t>(axes[c]);
        // The mouse is in pixels of the render size, whatever range the parameter declares: a
        // value of 0.25 at a width of 1920 gives 480.
        uniform.mMin[c] = 0.0f;
        uniform.mRange[c] = pRenderSize[c];
    }
    mParameters.push_back(uniform);
    return true;
}

// Chooses how a uniform is set from the kind of its first parameter, how many components are
// covered and the type in the program. pComponents holds the index of the parameter for each
// component, or -1. If the three don't agree, the uniform is noted and not stored, so it keeps its
// initial value.
void ShaderInputs::bindParameters(GLint pLocation, GLenum pType, const char* pName,
                                  const std::vector<pack::ParameterDeclaration>& pParameters,
                                  const std::int32_t (&pComponents)[4], const float (&pRenderSize)[2],
                                  const char* pPluginName)
{
    // Without a component 0, index 0 only gives the reference something to refer to; taken is then
    // 0, which fits no case below. The caller has matched at least one parameter, so the list
    // isn't empty.
    const pack::ParameterDeclaration& first = pParameters[static_cast<std::size_t>(pComponents[0] < 0 ? 0 : pComponents[0])];
    // Counts the unbroken run from component 0: {3, 4, -1, -1} gives 2, but {3, -1, 5, -1} gives
    // 1. A run of three fits no setting.
    int taken = 0;
    while (taken < 4 && pComponents[taken] >= 0) ++taken;
    const bool event = first.mKind == pack::ParameterKind::Event;
    Setting setting = Setting::Float;
    const char* wanted = "float or bool";
    bool fits = false;
    if (first.mKind == pack::ParameterKind::Long) {
        setting = Setting::Step;
        wanted = "int";
        // An empty list of steps is refused here, because setParameters indexes the list without
        // checking it.
        fits = pType == GL_INT && taken == 1 && !first.mSteps.empty();
    } else if (taken == 2 || taken == 4) {
        setting = taken == 2 ? Setting::Vec2 : Setting::Vec4;
        wanted = taken == 2 ? "vec2" : "vec4";
        fits = pType == (taken == 2 ? GL_FLOAT_VEC2 : GL_FLOAT_VEC4);
    } else if (taken == 1 && (pType == GL_FLOAT || pType == GL_BOOL)) {
        fits = true;
        const bool isSwitch = first.mKind == pack::ParameterKind::Bool;
        // Events are tested before switches, as they are read from the fired flags and not from
        // the parameter's value. For a bool uniform, a switch and a plain number share one
        // setting, which compares with 0.5.
        setting = pType == GL_FLOAT ? (event ? Setting::EventFloat : isSwitch ? Setting::SwitchFloat : Setting::Float)
                                    : (event ? Setting::EventBool : Setting::Bool);
    }
    if (!fits) {
        note("%s: uniform %s is %s in the program, but its parameters set only a %s: it is left alone", pPluginName,
             pName, glslTypeName(pType), wanted);
        return;
    }
    // Points at the steps inside the caller's declarations rather than copying them.
    ParameterUniform uniform{pLocation, setting, {}, {}, {}, &first.mSteps};
    for (int c = 0; c < taken; ++c) {
        const pack::ParameterDeclaration& parameter = pParameters[static_cast<std::size_t>(pComponents[c])];
        uniform.mIndex[c] = static_cast<std::uint32_t>(pComponents[c]);
        uniform.mMin[c] = parameter.mMin;
        // Stored so that minimum + value * range gives the result: from -1 to 3 the range is 4,
        // and 0.5 becomes 1. In pixels, even components span the width and odd ones the height.
        // The render size is copied here, and setParameters goes on using that copy.
        uniform.mRange[c] = parameter.mInPixels ? pRenderSize[c % 2] : parameter.mMax - parameter.mMin;
    }
    mParameters.push_back(uniform);
}

// The clock's built-ins are kept apart from the sizes so that a caller can set either group
// without the other.
void ShaderInputs::setClockBuiltIns(const FrameValues& pFrame) const { setActive(mClock, pFrame); }

void ShaderInputs::setSizeBuiltIns(const FrameValues& pFrame) const { setActive(mSizes, pFrame); }

// Every location was stored only after its type matched kBuiltInTypes, so each case must call the
// glUniform variant for the type listed there. A new built-in needs its case here as well as its
// entry in both tables.
void ShaderInputs::setActive(const std::vector<ActiveBuiltIn>& pActive, const FrameValues& pFrame) const
{
    for (const ActiveBuiltIn& builtIn : pActive) {
        const GLint at = builtIn.mLocation;
        switch (builtIn.mWhich) {
        case Time:
        case ShadertoyTime: glUniform1f(at, pFrame.mTime); break;
        case TimeDelta:
        case ShadertoyTimeDelta: glUniform1f(at, pFrame.mTimeDelta); break;
        case FrameIndex:
        case ShadertoyFrame: glUniform1i(at, pFrame.mFrameIndex); break;
        // Passed on unchanged, with the month counted from 1, unlike the two dates below.
        case Date: glUniform4fv(at, 1, pFrame.mDate); break;
        // The site's and glslViewer's month counts from 0, as JavaScript's.
        case ShadertoyDate:
        case ViewerDate: glUniform4f(at, pFrame.mDate[0], pFrame.mDate[1] - 1.0f, pFrame.mDate[2], pFrame.mDate[3]); break;
        // Before a frame has a predecessor, the rate a display refreshes at.
        case ShadertoyFrameRate: glUniform1f(at, pFrame.mTimeDelta > 0.0f ? 1.0f / pFrame.mTimeDelta : 60.0f); break;
        case ViewerTime: glUniform1f(at, pFrame.mTime); break;
        case ViewerDelta: glUniform1f(at, pFrame.mTimeDelta); break;
        case ViewerFrame: glUniform1i(at, pFrame.mFrameIndex); break;
        case ViewerResolution: glUniform2fv(at, 1, pFrame.mRenderSize); break;
        case ViewportOrigin: glUniform2fv(at, 1, pFrame.mViewportOrigin); break;
        case RenderSize: glUniform2fv(at, 1, pFrame.mRenderSize); break;
        // The third component is the pixels' aspect ratio, 1 for square ones.
        case ShadertoyResolution: glUniform3f(at, pFrame.mRenderSize[0], pFrame.mRenderSize[1], 1.0f); break;
        case ImageSize:
        case InputImageSize: glUniform2fv(at, 1, pFrame.mImageSize); break;
        case ImageExtent:
        case InputImageExtent: glUniform2fv(at, 1, pFrame.mImageExtent); break;
        // The image starts at the origin, so the rectangle is (0, 0, width, height).
        case InputImageRect: glUniform4f(at, 0.0f, 0.0f, pFrame.mImageSize[0], pFrame.mImageSize[1]); break;
        // 0, as every program starts; one pass never changes it.
        case PassIndex: break;
        // The enum's count, which lookUp never stores. With it named and no default, a compiler
        // can warn when a new built-in has no case.
        case kBuiltInCount: break;
        }
    }
}

// Both vectors are indexed by a parameter's position in the declarations given to lookUp, so they
// need an entry for each one in that same order. A fired flag is cleared once its uniform is set,
// so an event shows for one call and then reads 0.
void ShaderInputs::setParameters(const std::vector<ffgl::ParamValue>& pValues, std::vector<char>& pFired) const
{
    for (const ParameterUniform& uniform : mParameters) {
        // Scales a value from 0 to 1 into the parameter's own range. Only components the setting
        // covers may be asked for; the others were left zero and would read parameter 0.
        const auto component = [&](int pComponent) {
            return uniform.mMin[pComponent] + pValues[uniform.mIndex[pComponent]].mValue * uniform.mRange[pComponent];
        };
        const float value = component(0);
        switch (uniform.mSetting) {
        case Setting::Float:
            glUniform1f(uniform.mLocation, value);
            break;
        case Setting::Bool:
            // The comparison uses the scaled value: for a parameter from 0 to 10, anything above
            // 0.05 turns the bool on, and exactly 0.5 after scaling is still off.
            glUniform1i(uniform.mLocation, value > 0.5f ? 1 : 0);
            break;
        case Setting::SwitchFloat:
            glUniform1f(uniform.mLocation, value > 0.5f ? 1.0f : 0.0f);
            break;
        case Setting::EventFloat:
            glUniform1f(uniform.mLocation, pFired[uniform.mIndex[0]] != 0 ? 1.0f : 0.0f);
            // Cleared here and not by the caller, so an event fired between two calls waits until
            // a uniform has shown it.
            pFired[uniform.mIndex[0]] = 0;
            break;
        case Setting::EventBool:
            glUniform1i(uniform.mLocation, pFired[uniform.mIndex[0]] != 0 ? 1 : 0);
            pFired[uniform.mIndex[0]] = 0;
            break;
        case Setting::Step:
            // The scaled value is a position in the list, not the number sent: from 0 to 3, a
            // value of 0.5 gives 1.5, which rounds to index 2, and the third step is what the
            // shader gets.
            glUniform1i(uniform.mLocation, (*uniform.mSteps)[stepIndex(value, uniform.mSteps->size())]);
            break;
        case Setting::Vec2:
            glUniform2f(uniform.mLocation, value, component(1));
            break;
        case Setting::Vec4:
            glUniform4f(uniform.mLocation, value, component(1), component(2), component(3));
            break;
        case Setting::Mouse2:
            glUniform2f(uniform.mLocation, value, component(1));
            break;
        // As if the button were held down at the point: shaders that
        // follow the mouse only while it is pressed follow it too.
        case Setting::Mouse4:
            glUniform4f(uniform.mLocation, value, component(1), value, component(1));
            break;
        }
    }
}

}  // namespace shader_plugin
