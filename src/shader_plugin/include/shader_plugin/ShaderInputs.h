// What a shader receives besides the input texture: the built-in uniforms
// (time, frame, sizes, under their ISF-style and Shadertoy names) and one
// uniform per parameter the INI declares. Each is set only when the linked
// program has an active uniform of its name and type; a program that uses
// none of them costs nothing per frame.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/ParamInfo.h"
#include "pack/ParameterDeclaration.h"

namespace shader_plugin {

// One frame's values of the built-in uniforms.
struct FrameValues {
    float mTime = 0.0f;       // seconds
    float mTimeDelta = 0.0f;  // seconds since the previous frame
    std::int32_t mFrameIndex = 0;
    float mRenderSize[2] = {};   // viewport, in pixels
    float mImageSize[2] = {};    // input image, in texels
    float mImageExtent[2] = {};  // texture coordinates of the image's far corner
    float mDate[4] = {};         // local year, month, day and seconds into the day
    float mViewportOrigin[2] = {};  // the viewport's corner in the framebuffer, in pixels
};

// The step a Long's value (from 0 to pSteps - 1) stands for: the nearest,
// within the steps.
std::size_t stepIndex(float pValue, std::size_t pSteps);

class ShaderInputs {
public:
    // Finds the uniforms of a linked program. What the shader author should
    // know (a built-in of the wrong type, a declared parameter no stage uses,
    // a uniform nothing sets) goes to the diagnostic stream, named after
    // pPluginName; the declared parameters no stage uses, and the uniforms
    // nothing sets, are one line each, however many there are. Needs the
    // context current.
    // pRenderSize is the viewport's, which the positions given in pixels
    // span.
    // pSetElsewhere names uniforms that another part sets (an ISF effect's
    // passes set PASSINDEX, RENDERSIZE and the images' own): they are left
    // alone here.
    void lookUp(GLuint pProgram, const std::vector<pack::ParameterDeclaration>& pParameters, const char* pPluginName,
                const float (&pRenderSize)[2], const std::vector<std::string>& pSetElsewhere = {});

    // Whether the program has any built-in uniform that changes every frame
    // (the time, the frame's number, the date), any of the sizes, and any
    // parameter's: a frame skips what it has none of.
    bool hasClockBuiltIns() const { return !mClock.empty(); }
    bool hasSizeBuiltIns() const { return !mSizes.empty(); }
    bool hasParameters() const { return !mParameters.empty(); }

    // Whether any uniform that needs the time, or the date, is set: the
    // clocks are read only then.
    bool needsTime() const { return mNeedsTime; }
    bool needsDate() const { return mNeedsDate; }

    // Set the uniforms found, with the program in use. The sizes are for
    // the caller to set only when they change (the program is the
    // instance's own and keeps what it was given), the clock's every frame.
    // pValues holds the instance's parameter values in declaration order; an
    // event is 1 only where pFired says it was triggered since the last
    // frame, and its flag is cleared once it was set.
    void setClockBuiltIns(const FrameValues& pFrame) const;
    void setSizeBuiltIns(const FrameValues& pFrame) const;
    void setParameters(const std::vector<ffgl::ParamValue>& pValues, std::vector<char>& pFired) const;

private:
    // The ISF names of the input image's size, extent and rectangle (in
    // pixels, from (0, 0)), and DATE and PASSINDEX, are the plugin's too.
    enum BuiltIn { Time, TimeDelta, FrameIndex, RenderSize, ImageSize, ImageExtent,
                   ShadertoyTime, ShadertoyTimeDelta, ShadertoyFrame, ShadertoyResolution,
                   InputImageSize, InputImageExtent, InputImageRect, Date, PassIndex,
                   ShadertoyDate, ShadertoyFrameRate, ViewerTime, ViewerDelta, ViewerFrame, ViewerResolution,
                   ViewerDate, ViewportOrigin, kBuiltInCount };

    // Mouse2 and Mouse4 are u_mouse and iMouse, from the first xpos and
    // ypos parameters, in pixels of the viewport.
    // SwitchFloat: a float uniform of a bool parameter, 1 or 0 by the same
    // rule as a bool uniform and the display's on and off.
    enum class Setting : std::uint8_t { Float, Bool, SwitchFloat, EventFloat, EventBool, Step, Vec2, Vec4, Mouse2, Mouse4 };

    // The ranges are kept here, so that a frame computes MIN + value x range
    // without looking at the definition. A vector takes one parameter per
    // component.
    struct ParameterUniform {
        GLint mLocation;
        Setting mSetting;  // a bool uniform is true above 0.5
        std::uint32_t mIndex[4];
        float mMin[4];
        float mRange[4];
        const std::vector<int>* mSteps;  // a Step's, in the configuration that outlives the instance
    };

    // Adds the uniform that the parameters in pComponents (by component)
    // set, when its type is theirs; notes it otherwise.
    // iMouse and u_mouse: true when pName is one of them, which is then
    // bound or noted; the parameters it follows are marked in pUsed.
    bool bindMouse(GLint pLocation, GLenum pType, std::string_view pName,
                   const std::vector<pack::ParameterDeclaration>& pParameters, const float (&pRenderSize)[2],
                   const char* pPluginName, std::vector<bool>& pUsed);
    void bindParameters(GLint pLocation, GLenum pType, const char* pName,
                        const std::vector<pack::ParameterDeclaration>& pParameters, const std::int32_t (&pComponents)[4],
                        const float (&pRenderSize)[2], const char* pPluginName);

    // The built-ins the program reads, in the order of BuiltIn, so that a
    // frame visits only those.
    struct ActiveBuiltIn {
        BuiltIn mWhich;
        GLint mLocation;
    };
    void setActive(const std::vector<ActiveBuiltIn>& pActive, const FrameValues& pFrame) const;

    std::vector<ActiveBuiltIn> mClock;
    std::vector<ActiveBuiltIn> mSizes;
    bool mNeedsTime = false;
    bool mNeedsDate = false;
    std::vector<ParameterUniform> mParameters;
};

}  // namespace shader_plugin
