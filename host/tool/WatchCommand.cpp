// ffgl-host render --watch: render as usual, then again after every save of
// the INI, a listed shader or the ISF file of any plugin of the chain, for
// authors without a display.
// Each run loads the library afresh, so a change of the INI or of an ISF
// file's INPUTS takes effect too.
#include <iostream>
#include <set>
#include <vector>

#include "Commands.h"
#include "FileWatcher.h"
#include "PluginSearch.h"
#include "PluginSources.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

// render's options that take a value: the word after one is not a plugin.
const std::set<std::string> kValueOptions = {"-i",      "--input", "--input2", "-o",    "--output", "--format",
                                             "--size",  "--input-size", "--frames", "--fps", "--codec", "--crf",
                                             "--quality", "--threads", "--display", "--alerts"};

// The plugins of the chain: the operands, and every -p or --param that is
// not NAME=VALUE (render takes those as plugins too).
std::vector<std::string> pluginOperands(const Arguments& pArguments)
{
    std::vector<std::string> plugins;
    for (std::size_t i = 0; i < pArguments.size(); ++i) {
        const std::string& word = pArguments[i];
        if (kValueOptions.contains(word)) {
            ++i;
            continue;
        }
        if (word == "-p" || word == "--param") {
            if (i + 1 < pArguments.size() && pArguments[i + 1].find('=') == std::string::npos)
                plugins.push_back(pArguments[i + 1]);
            ++i;
            continue;
        }
        if (!word.empty() && word.front() != '-') plugins.push_back(word);
    }
    return plugins;
}

}  // namespace

int runRenderWatch(const Arguments& pArguments)
{
    Arguments arguments;
    for (const std::string& word : pArguments)
        if (word != "--watch") arguments.push_back(word);
    const std::vector<std::string> operands = pluginOperands(arguments);
    if (operands.empty())
        throw ffglhost::HostError(ffglhost::ErrorKind::Usage,
                                  "no plugin given: ffgl-host render PLUGIN -i in.png -o out.png --watch");
    std::vector<std::string> plugins;
    for (const std::string& operand : operands) plugins.push_back(findPlugin(operand, std::cerr));

    FileWatcher watcher;
    for (;;) {
        int status;
        try {
            status = runRender(arguments);
        } catch (const ffglhost::HostError& error) {
            std::cerr << "ffgl-host render: " << error.what() << "\n";
            status = ffglhost::exitStatusFor(error.kind());
            if (error.kind() == ffglhost::ErrorKind::Usage) return status;
        }
        // Read again every time: a saved INI may list other shaders.
        std::vector<std::string> files;
        for (const std::string& plugin : plugins)
            for (const std::string& file : findPluginSources(plugin).allFiles()) files.push_back(file);
        watcher.watch(files);
        std::cout << "render --watch: " << (status == 0 ? "done" : "failed (status " + std::to_string(status) + ")")
                  << "; waiting for a save of " << files.size() << " files (Ctrl-C stops)\n"
                  << std::flush;
        std::set<std::string> changed;
        while (changed.empty()) changed = watcher.waitForChanges(std::chrono::hours(1));
        std::cout << "render --watch: " << *changed.begin() << " was saved\n" << std::flush;
    }
}

}  // namespace ffgl_host_tool
