#include "BenchEnvironment.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "ffglhost/AlertCapture.h"
#include "ffglhost/HostError.h"

namespace shadeweaver_bench {
namespace {

namespace fs = std::filesystem;

BenchEnvironment* sCurrent = nullptr;

fs::path makeScratchDirectory()
{
    char pattern[] = "/tmp/shadeweaver-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw ffglhost::HostError(ffglhost::ErrorKind::Usage,
                                  "cannot create a scratch directory in /tmp: check that /tmp is writable");
    return pattern;
}

std::vector<std::string> findPackEffects(const fs::path& pShaders)
{
    std::vector<std::string> effects;
    for (const fs::directory_entry& entry : fs::directory_iterator(pShaders))
        if (entry.path().extension() == ".ini") effects.push_back(entry.path().stem().string());
    std::sort(effects.begin(), effects.end());
    return effects;
}

}  // namespace

void prepareProcessEnvironment()
{
    ffglhost::AlertCapture::requestStderrAlerts();
    // With Mesa's disk cache, a shader compiled once before is looked up
    // rather than compiled, so instance builds would measure whatever earlier
    // runs left in ~/.cache. Without it every build compiles and links for
    // real, as on a first load, and a run writes nothing to the home folder.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", /*overwrite=*/0);
}

BenchEnvironment::BenchEnvironment()
    : mPreviousDirectory(fs::current_path()), mDirectory(makeScratchDirectory())
{
    try {
        // The plugins read ./shaders/<name>.ini and the INIs name their
        // sources relative to the current directory too.
        fs::copy(fs::path(SOURCE_DIR) / "shaders", mDirectory / "shaders", fs::copy_options::recursive);
        mEffects = findPackEffects(mDirectory / "shaders");
        fs::current_path(mDirectory);
        mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
    } catch (...) {
        fs::current_path(mPreviousDirectory);
        fs::remove_all(mDirectory);
        throw;
    }
    sCurrent = this;
}

BenchEnvironment::~BenchEnvironment()
{
    sCurrent = nullptr;
    mContext->makeCurrent();
    for (auto& [effect, plugin] : mPlugins) plugin->deinitialise();
    mPlugins.clear();  // unloading may still touch OpenGL: the context goes last
    mContext.reset();
    std::error_code ignored;
    fs::current_path(mPreviousDirectory, ignored);
    fs::remove_all(mDirectory, ignored);
}

BenchEnvironment& BenchEnvironment::current() { return *sCurrent; }

fs::path BenchEnvironment::builtPluginPath(const std::string& pEffect)
{
    return fs::path(PLUGIN_DIR) / (pEffect + ".so");
}

namespace {

std::unique_ptr<ffglhost::PluginLibrary> loadInitialised(const fs::path& pPath)
{
    auto plugin = std::make_unique<ffglhost::PluginLibrary>(pPath.string());
    if (plugin->getInfo() == nullptr || !plugin->initialise())
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                  pPath.filename().string() + " answered FF_FAIL to get info or initialise: run " +
                                      "ffgl-host check " + pPath.string() + " from the project's root for its alerts");
    return plugin;
}

}  // namespace

ffglhost::PluginLibrary& BenchEnvironment::packPlugin(const std::string& pEffect)
{
    auto found = mPlugins.find(pEffect);
    if (found != mPlugins.end()) return *found->second;
    return *mPlugins.emplace(pEffect, loadInitialised(builtPluginPath(pEffect))).first->second;
}

ffglhost::PluginLibrary& BenchEnvironment::scratchPlugin(const std::string& pEffect)
{
    auto found = mPlugins.find(pEffect);
    if (found != mPlugins.end()) return *found->second;
    // Below a folder named plugins/, which bench/own_instructions.awk counts
    // as the plugin's own code.
    const fs::path copy = mDirectory / "plugins" / (pEffect + ".so");
    fs::create_directories(copy.parent_path());
    fs::copy_file(builtPluginPath("ShadeWeaverGL"), copy, fs::copy_options::overwrite_existing);
    return *mPlugins.emplace(pEffect, loadInitialised(copy)).first->second;
}

void BenchEnvironment::writeFile(const fs::path& pRelativePath, const std::string& pContent) const
{
    const fs::path path = mDirectory / pRelativePath;
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << pContent;
    if (!file.flush())
        throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "cannot write " + path.string() + ": is /tmp full?");
}

}  // namespace shadeweaver_bench
