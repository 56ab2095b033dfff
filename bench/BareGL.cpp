/*
 * Builds and draws effects with direct OpenGL calls, to be timed against the same work done by the
 * plugin. readEffectSources turns an effect's INI into GLSL text in memory, from either its shader
 * lists or its ISF file; a BareProgram then compiles and links that text, and drawBareFrame draws
 * with it. Reading comes before construction, so timePackBuilds measures builds without disk
 * access. The last two functions write a small effect with five parameters and supply matching
 * uniform values for its bare program.
 */
#include "BareGL.h"

#include <boost/program_options.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "BareIsf.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PassThroughDraw.h"
#include "ffglhost/ShaderBuild.h"

namespace shadeweaver_bench {
namespace {

namespace po = boost::program_options;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// Binary mode keeps the bytes as they are on disk, line endings included. An empty file gives an
// empty string; a file that does not open throws.
std::string readWhole(const std::string& pPath)
{
    std::ifstream file(pPath, std::ios::binary);
    if (!file) throw HostError(ErrorKind::Usage, "cannot read " + pPath + ": is the example pack complete?");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> readAll(const std::vector<std::string>& pPaths)
{
    std::vector<std::string> sources;
    for (const std::string& path : pPaths) sources.push_back(readWhole(path));
    return sources;
}

// The vertex shader of an ISF file, which the plugin finds beside it under
// the same name.
std::optional<std::string> readIsfVertexShader(const std::string& pPath)
{
    // The order decides when both files exist: for blur.fs, blur.vs is taken and blur.vert is
    // never looked at.
    for (const char* extension : {".vs", ".vert"}) {
        const std::filesystem::path vertex = std::filesystem::path(pPath).replace_extension(extension);
        // With an error_code, exists() returns false where it would otherwise throw, so a path
        // that cannot be examined counts as absent and the search goes on.
        std::error_code error;
        if (std::filesystem::exists(vertex, error)) return readWhole(vertex.string());
    }
    return std::nullopt;
}

}  // namespace

EffectSources readEffectSources(const std::string& pEffect)
{
    // Only the shader keys matter here; the plugin's own reader settles
    // everything else a file may hold.
    std::vector<std::string> geometry, vertex, fragment;
    std::string isfPath;
    po::options_description lists;
    // Each list is a vector, so a key repeated in the INI adds an entry, in file order. The ISF
    // path is a single string, and giving it twice is a po::error.
    lists.add_options()
        ("shader.geometry", po::value(&geometry))
        ("shader.vertex", po::value(&vertex))
        ("shader.fragment", po::value(&fragment))
        ("shader.isf", po::value(&isfPath));
    const std::string path = "shaders/" + pEffect + ".ini";
    try {
        po::variables_map values;
        po::store(po::parse_config_file<char>(path.c_str(), lists, /*allow_unregistered=*/true), values);
        // The bound variables are filled here, not by store(); before this call the lists and
        // isfPath are still empty.
        po::notify(values);
    } catch (const po::error& pError) {
        throw HostError(ErrorKind::Usage, "cannot read the shader lists of " + path + ": " + pError.what());
    }
    // The plugin refuses an INI that gives shader lists beside an ISF file.
    if (isfPath.empty()) return EffectSources{readAll(geometry), readAll(vertex), readAll(fragment), std::nullopt};
    const std::string text = readWhole(isfPath);
    const std::optional<std::string> vertexText = readIsfVertexShader(isfPath);
    TranslatedIsf translated = translateIsf(text, vertexText, isfPath);
    // An ISF effect has one vertex and one fragment shader and no geometry shader, so its
    // BareProgram keeps GL_QUADS as primitive.
    return EffectSources{{},
                         {std::move(translated.mTranslation.mVertex.mText)},
                         {std::move(translated.mTranslation.mFragment.mText)},
                         std::move(translated.mDocument)};
}

BareProgram::BareProgram(const ffglhost::GLFunctions& pGl, const EffectSources& pSources) : mGl(pGl)
{
    // With the room reserved, push_back has nothing to allocate once a shader is compiled, so it
    // cannot throw and lose the new shader's name.
    mShaders.reserve(pSources.mGeometry.size() + pSources.mVertex.size() + pSources.mFragment.size());
    try {
        compileAll(pSources.mGeometry, GL_GEOMETRY_SHADER);
        compileAll(pSources.mVertex, GL_VERTEX_SHADER);
        compileAll(pSources.mFragment, GL_FRAGMENT_SHADER);
        if (!pSources.mGeometry.empty()) mPrimitive = GL_TRIANGLE_FAN;

        mProgram = pSources.mIsf ? linkIsfProgram(mGl, mShaders, "the bare reference's ISF program")
                                 : ffglhost::linkProgram(mGl, mShaders, "the bare reference's program");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the shaders
        // compiled so far have to be deleted here.
        release();
        throw;
    }
}

void BareProgram::compileAll(const std::vector<std::string>& pSources, GLenum pType)
{
    for (const std::string& source : pSources)
        mShaders.push_back(ffglhost::compileShader(mGl, pType, source.c_str(), "a bare reference's shader"));
}

BareProgram::~BareProgram() { release(); }

// Deletes what has been built so far, which may be a few shaders and no program. It leaves the
// name at 0 and the list empty, so a second call does nothing.
void BareProgram::release()
{
    if (mProgram != 0) mGl.DeleteProgram(mProgram);  // detaches its shaders
    mProgram = 0;
    for (GLuint shader : mShaders) mGl.DeleteShader(shader);
    mShaders.clear();
}

void drawBareFrame(const ffglhost::GLFunctions& pGl, const BareProgram& pProgram, const ffgl::TextureStruct& pTexture,
                   std::span<const ffglhost::UniformValue> pUniforms)
{
    ffglhost::drawTexturedQuad(pGl, pProgram.name(), pTexture, pProgram.primitive(), pUniforms);
}

void timePackBuilds(benchmark::State& pState, const ffglhost::GLFunctions& pGl,
                    const std::vector<ffglhost::PluginLibrary*>& pPlugins, const std::vector<EffectSources>& pPack,
                    std::uint32_t pViewport, const std::function<void()>& pBetween,
                    const ffgl::ProcessOpenGLStruct* pFirstFrame)
{
    // Both lists live outside the timed steps: what a step builds stays alive after its clock
    // stops, and the destructors run in the untimed third step.
    std::vector<std::unique_ptr<ScopedInstance>> instances;
    std::vector<std::unique_ptr<BareProgram>> programs;
    // Growth of the vectors would otherwise be timed with the builds. clear() keeps the capacity,
    // so this holds for later pairs too.
    instances.reserve(pPlugins.size());
    programs.reserve(pPack.size());
    timeInPairs(
        pState,
        [&] {
            return millisecondsOf([&] {
                for (ffglhost::PluginLibrary* plugin : pPlugins) {
                    instances.push_back(std::make_unique<ScopedInstance>(*plugin, pViewport, pViewport));
                    if (pFirstFrame == nullptr) continue;
                    if (!plugin->processOpenGL(instances.back()->handle(), *pFirstFrame))
                        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                                  plugin->fileName() + " answered FF_FAIL to its first frame");
                    // Drawing calls may return before the GPU is done; waiting inside the timed
                    // step counts the whole first frame. The bare side waits at the same point,
                    // after each program.
                    glFinish();
                }
            });
        },
        [&] {
            return millisecondsOf([&] {
                for (const EffectSources& sources : pPack) {
                    programs.push_back(std::make_unique<BareProgram>(pGl, sources));
                    if (pFirstFrame == nullptr) continue;
                    // A first frame must carry a valid inputTextures[0], as it is dereferenced
                    // here. No uniforms are passed, so the program draws with the values it has
                    // from linking.
                    drawBareFrame(pGl, *programs.back(), *pFirstFrame->inputTextures[0]);
                    glFinish();
                }
            });
        },
        [&] {
            // Instances and programs go before pBetween runs, so it finds none of this pair's
            // objects alive.
            instances.clear();
            programs.clear();
            pBetween();
        });
}

void writeParametersEffect()
{
    BenchEnvironment& environment = BenchEnvironment::current();
    std::string ini = "plugin.id = SWB5\nplugin.name = FiveParameters\n"
                      "shader.vertex = shaders/glsl/image_quad.vert\nshader.fragment = shaders/glsl/five_parameters.frag\n";
    // Adds one line per name, such as "plugin.parameter = float a 0.5 0 2". The names must be the
    // uniforms declared in the shader below.
    for (const char* name : kParameterNames) ini += std::string("plugin.parameter = float ") + name + " 0.5 0 2\n";
    environment.writeFile(std::string("shaders/") + kParametersEffect + ".ini", ini);
    // The result depends on all five uniforms, so the GLSL compiler has no reason to drop one.
    // With each at 0.5, a white opaque texel gives 0.5 * 1 + 0.5 * 0.5 = 0.75 in red, green and
    // blue.
    environment.writeFile("shaders/glsl/five_parameters.frag",
                          "#version 130\nuniform sampler2D inputTexture;\nuniform float a, b, c, d, e;\n"
                          "void main() {\n"
                          "    vec4 colour = texture(inputTexture, gl_TexCoord[0].st);\n"
                          "    gl_FragColor = colour * vec4(a, b, c, 1.0) + vec4(d * e);\n}\n");
}

std::vector<ffglhost::UniformValue> parameterUniforms(const ffglhost::GLFunctions& pGl, const BareProgram& pProgram)
{
    std::vector<ffglhost::UniformValue> uniforms;
    // The 0.5 repeats the number in the INI that writeParametersEffect writes; change both
    // together, or the two sides draw different frames.
    for (const char* name : kParameterNames) uniforms.push_back({pGl.GetUniformLocation(pProgram.name(), name), 0.5f});
    return uniforms;
}

}  // namespace shadeweaver_bench
