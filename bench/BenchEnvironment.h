// What the benchmarks of one run share: a scratch current directory that
// holds a copy of the example pack's shaders/, one surfaceless EGL context,
// and the pack's plugins loaded from the build, each initialised once.
//
// The plugins and every bare reference draw in this one context, so that
// both sides of a comparison meet the same driver state. The plugins load
// their own entry points through GLEW; the bare references use the host
// library's, loaded with eglGetProcAddress, and never touch GLEW's.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ffglhost/GLContext.h"
#include "ffglhost/PluginLibrary.h"

namespace shadeweaver_bench {

class BenchEnvironment {
public:
    // Creates the scratch directory, makes it current and creates the
    // context. Throws ffglhost::HostError or std::filesystem errors.
    BenchEnvironment();
    // Unloads the plugins, destroys the context, goes back to the directory
    // that was current and removes the scratch directory.
    ~BenchEnvironment();

    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;

    // The one environment of the process, set up by main.
    static BenchEnvironment& current();

    ffglhost::GLContext& context() { return *mContext; }
    const std::filesystem::path& directory() const { return mDirectory; }

    // The effects of the pack, one per shaders/*.ini, in name order.
    const std::vector<std::string>& packEffects() const { return mEffects; }
    // The built copy of the library for pEffect, loaded and initialised at
    // first use, kept loaded to the end of the run.
    ffglhost::PluginLibrary& packPlugin(const std::string& pEffect);
    // A copy of the library made in the scratch directory's plugins/ for an
    // effect whose INI the benchmark wrote there; loaded and initialised at
    // first use like the pack's.
    ffglhost::PluginLibrary& scratchPlugin(const std::string& pEffect);
    // Where the build put the copy of the library for pEffect.
    static std::filesystem::path builtPluginPath(const std::string& pEffect);

    // Writes pContent to pRelativePath below the scratch directory.
    void writeFile(const std::filesystem::path& pRelativePath, const std::string& pContent) const;

private:
    std::filesystem::path mPreviousDirectory;
    std::filesystem::path mDirectory;
    std::vector<std::string> mEffects;
    std::unique_ptr<ffglhost::GLContext> mContext;
    std::map<std::string, std::unique_ptr<ffglhost::PluginLibrary>> mPlugins;
};

// Turns what a run needs of the environment variables into settings, before
// any library reads them: alerts to standard error instead of dialogs that
// would block a run, and no Mesa shader cache (see BenchEnvironment.cpp).
void prepareProcessEnvironment();

}  // namespace shadeweaver_bench
