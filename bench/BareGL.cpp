#include "BareGL.h"

#include <boost/program_options.hpp>

#include <fstream>
#include <iterator>

#include "ffglhost/HostError.h"
#include "ffglhost/PassThroughDraw.h"
#include "ffglhost/ShaderBuild.h"

namespace shadeweaver_bench {
namespace {

namespace po = boost::program_options;
using ffglhost::ErrorKind;
using ffglhost::HostError;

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

}  // namespace

EffectSources readEffectSources(const std::string& pEffect)
{
    // Only the three lists matter here; the plugin's own reader settles
    // everything else a file may hold.
    std::vector<std::string> geometry, vertex, fragment;
    po::options_description lists;
    lists.add_options()
        ("shader.geometry", po::value(&geometry))
        ("shader.vertex", po::value(&vertex))
        ("shader.fragment", po::value(&fragment));
    const std::string path = "shaders/" + pEffect + ".ini";
    try {
        po::variables_map values;
        po::store(po::parse_config_file<char>(path.c_str(), lists, /*allow_unregistered=*/true), values);
        po::notify(values);
    } catch (const po::error& pError) {
        throw HostError(ErrorKind::Usage, "cannot read the shader lists of " + path + ": " + pError.what());
    }
    return EffectSources{readAll(geometry), readAll(vertex), readAll(fragment)};
}

BareProgram::BareProgram(const ffglhost::GLFunctions& pGl, const EffectSources& pSources) : mGl(pGl)
{
    mShaders.reserve(pSources.mGeometry.size() + pSources.mVertex.size() + pSources.mFragment.size());
    try {
        compileAll(pSources.mGeometry, GL_GEOMETRY_SHADER);
        compileAll(pSources.mVertex, GL_VERTEX_SHADER);
        compileAll(pSources.mFragment, GL_FRAGMENT_SHADER);
        if (!pSources.mGeometry.empty()) mPrimitive = GL_TRIANGLE_FAN;

        mProgram = ffglhost::linkProgram(mGl, mShaders, "the bare reference's program");
    } catch (...) {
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

void BareProgram::release()
{
    if (mProgram != 0) mGl.DeleteProgram(mProgram);  // detaches its shaders
    mProgram = 0;
    for (GLuint shader : mShaders) mGl.DeleteShader(shader);
    mShaders.clear();
}

void drawBareFrame(const ffglhost::GLFunctions& pGl, const BareProgram& pProgram, const ffgl::TextureStruct& pTexture)
{
    ffglhost::drawTexturedQuad(pGl, pProgram.name(), pTexture, pProgram.primitive());
}

}  // namespace shadeweaver_bench
