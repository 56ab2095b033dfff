// The bare references: what the plugin's OpenGL work comes to when a host
// does it directly, through the host library's own entry points (loaded with
// eglGetProcAddress), with no plugin, no error checks and no files. Needs
// the context current throughout.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffglhost/GLFunctions.h"
#include "ffglhost/PluginLibrary.h"
#include "ffglhost/PassThroughDraw.h"
#include "isf/Document.h"

namespace shadeweaver_bench {

// The GLSL sources of one effect, read from the files its INI lists, in the
// order the plugin compiles them; for an ISF file, its translation.
struct EffectSources {
    std::vector<std::string> mGeometry;
    std::vector<std::string> mVertex;
    std::vector<std::string> mFragment;
    std::optional<isf::Document> mIsf;  // the ISF file's header, when the INI names one
};

// Reads shaders/<pEffect>.ini below the current directory and every file it
// lists, translating an ISF file as the plugin does (BareIsf.h). Throws
// ffglhost::HostError naming the file that cannot be read or translated.
EffectSources readEffectSources(const std::string& pEffect);

// One program compiled and linked from sources held in memory: the OpenGL
// work of an instance build and nothing else, an ISF file's linked as the
// plugin links it. The shaders stay until the program goes, as an instance
// keeps its own. Throws ffglhost::HostError with the log when a source does
// not compile or the program does not link.
class BareProgram {
public:
    BareProgram(const ffglhost::GLFunctions& pGl, const EffectSources& pSources);
    ~BareProgram();

    BareProgram(const BareProgram&) = delete;
    BareProgram& operator=(const BareProgram&) = delete;

    GLuint name() const { return mProgram; }
    // A quad while no geometry shader is linked; a fan otherwise, as
    // OpenGL draws no quads through a geometry shader.
    GLenum primitive() const { return mPrimitive; }

private:
    void compileAll(const std::vector<std::string>& pSources, GLenum pType);
    void release();

    const ffglhost::GLFunctions& mGl;
    std::vector<GLuint> mShaders;
    GLuint mProgram = 0;
    GLenum mPrimitive = GL_QUADS;
};

// The frame the plugin draws for code 17, drawn directly: bind the texture
// on unit 0, use the program, one quad over the viewport with the texture
// coordinates of the image's part of the texture, then unbind both.
void drawBareFrame(const ffglhost::GLFunctions& pGl, const BareProgram& pProgram, const ffgl::TextureStruct& pTexture,
                   std::span<const ffglhost::UniformValue> pUniforms = {});

// Code 18 on every plugin of pPlugins against compiling and linking every
// effect of pPack from memory, timed in pairs (BenchSupport.h's
// timeInPairs); the instances and programs are released after each pair,
// untimed, and pBetween runs then. With pFirstFrame, each instance also
// draws its first frame (code 17 with that record, then glFinish) and each
// bare program the same frame directly.
void timePackBuilds(benchmark::State& pState, const ffglhost::GLFunctions& pGl,
                    const std::vector<ffglhost::PluginLibrary*>& pPlugins, const std::vector<EffectSources>& pPack,
                    std::uint32_t pViewport, const std::function<void()>& pBetween = [] {},
                    const ffgl::ProcessOpenGLStruct* pFirstFrame = nullptr);

// The parameters' effect of the benchmarks: five float parameters, each
// read by the fragment shader, written into the scratch directory as
// shaders/<kParametersEffect>.ini and its source.
inline constexpr const char* kParametersEffect = "FiveParameters";
inline constexpr const char* kParameterNames[] = {"a", "b", "c", "d", "e"};
void writeParametersEffect();

// The uniforms of kParameterNames in pProgram, with the values the plugin
// gives them by default.
std::vector<ffglhost::UniformValue> parameterUniforms(const ffglhost::GLFunctions& pGl, const BareProgram& pProgram);

}  // namespace shadeweaver_bench
