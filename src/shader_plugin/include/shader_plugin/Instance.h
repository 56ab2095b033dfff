// One instance of the shader plugin: the program linked from the configured
// shader files, drawn over the viewport on every frame.
#pragma once

#include <GL/glew.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffgl/InstanceBase.h"
#include "shader_plugin/GLErrors.h"
#include "platform/FileRead.h"
#include "isf/Dialects.h"
#include "isf/SizeExpression.h"
#include "shader_plugin/DialectChannels.h"
#include "shader_plugin/InstanceClock.h"
#include "shader_plugin/PassRunner.h"
#include "shader_plugin/Plugin.h"
#include "shader_plugin/ShaderCheck.h"
#include "shader_plugin/ShaderInputs.h"

namespace shader_plugin {

// Construction, drawing and destruction need the host's context current:
// the same one, or one sharing its objects, for the instance's whole life.
// The one alert of a build that failed for lack of memory (pMemory:
// "Out of memory building NAME") or another error the plugin did not foresee
// (pWhat).
void alertBuildFailure(const char* pPluginName, bool pMemory, const char* pWhat) noexcept;

class Instance : public ffgl::InstanceBase {
public:
    // Compiles the geometry, vertex and fragment lists, in that order, and
    // links them into one program, for the viewport whose record pInput,
    // code 18's input word, points to. Null when that failed, after its one
    // alert (none when nothing is configured), with whatever was created
    // released. Throws std::bad_alloc only when there is no memory for the
    // instance itself, which the caller tells.
    static std::unique_ptr<Instance> create(Plugin* pPlugin, const ffgl::Word* pInput);
    ~Instance() override;

    void processOpenGL(ffgl::Word* pInput) override;
    void setTime(ffgl::Word* pInput) override;
    void setParameter(ffgl::Word* pInput) override;
    void getParameterDisplay(ffgl::Word* pInput) override;  // in the shader's units

private:
    Instance(Plugin* pPlugin, const ffgl::Word* pInput);
    // What create() does once the members exist; false after the alert.
    bool prepareAndBuild();

    // With the program in use: the clock's built-ins and the parameters'
    // uniforms, which every frame sets, whatever it draws.
    void setFrameUniforms();
    // The clock's values moved on to the next frame: the time, its step,
    // the frame's number and the date.
    void advanceClock();
    // Whether the sizes differ from those the size uniforms were last set
    // for (none at first); if so they are taken into mValues. pTexture is
    // null for a source, whose frames have none; its image ends at texture
    // coordinates (pExtentS, pExtentT).
    bool takeSizes(const ffgl::TextureStruct* pTexture, double pExtentS, double pExtentT);

    // A shader file that could not be read, and why.
    struct UnreadableFile {
        const std::string* mPath = nullptr;
        platform::FileReadStatus mStatus = platform::FileReadStatus::Read;
    };

    bool build();
    // Appends each file of pList to pSources; false at the first that cannot
    // be read, which pUnreadable then names.
    static bool readShaderList(const pack::ShaderList& pList, GLenum pType, std::vector<SourceFile>& pSources,
                               UnreadableFile& pUnreadable);
    // A Shadertoy or glslViewer shader, read and translated into pDialect,
    // which pSources then points into; false at a file that cannot be read.
    bool readDialectSource(isf::DialectSource& pDialect, std::vector<SourceFile>& pSources,
                           UnreadableFile& pUnreadable) const;
    // Its channels' images and textures, once the program linked; false
    // after an alert.
    bool prepareChannels();
    bool compileShader(const SourceFile& pSource);
    bool linkProgram();
    // An ISF effect of several passes or images: its runner, made once the
    // program linked; false after an alert.
    bool preparePasses();
    // The sizes of this frame's passes.
    const std::vector<PassSize>& passSizes();
    void processPasses(const ffgl::ProcessOpenGLStruct& pRecord, ffgl::Word* pInput);

    const pack::Configuration& mConfiguration;  // the plugin's, which outlives its instances
    const IsfEffect* mIsf;                // the plugin's too; null for an INI's own shaders
    bool mNeedsInput;                     // an effect; a source draws without one
    GLuint mProgram = 0;
    std::vector<GLuint> mShaders;  // compiled, in compilation order
    GLenum mPrimitive = GL_QUADS;  // a fan while a geometry shader takes triangles
    FrameGLErrors mFrameErrors;
    std::unique_ptr<PassRunner> mPasses;
    std::unique_ptr<DialectChannels> mChannels;  // a Shadertoy or glslViewer shader's
    std::vector<PassSize> mPassSizes;
    // Each pass's WIDTH and HEIGHT, this instance's own (they hold the
    // numbers they read); empty for the render size.
    std::vector<std::array<std::optional<isf::SizeExpression>, 2>> mSizeExpressions;
    std::vector<double> mInputValues;       // by input, in the file's order, for the expressions
    std::vector<std::int32_t> mInputParameter;  // by input: its first parameter, or -1
    int mMaxTextureSize = 1;
    bool mSizeNoted = false;  // a size changed to fit has been told
    DrawCheck mDrawCheck;  // the shader check's draw with the set, before the first frame

    ShaderInputs mInputs;
    InstanceClock mClock;
    FrameValues mValues;               // the built-in uniforms' last values
    bool mSizesTaken = false;
    std::uint32_t mTakenTexture[4] = {};  // width, height, hardware width and height
    double mPreviousFrameTime = 0.0;
    std::int32_t mFramesDrawn = 0;
    std::vector<char> mEventFired;  // per parameter: triggered since the last frame

    // The parameter's value as code 7 shows it.
    void describeValue(std::uint32_t pIndex, char (&pText)[ffgl::ParamValue::kTextSize]) const;
};

}  // namespace shader_plugin
