// ffgl-host render --watch: render as usual, then again after every save of
// the plugin's INI or a shader it lists, for authors without a display.
// Each run loads the library afresh, so an INI change takes effect too.
#include <iostream>
#include <set>

#include "Commands.h"
#include "FileWatcher.h"
#include "PluginSearch.h"
#include "PluginSources.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

// render's options that take a value: the word after one is not the plugin.
const std::set<std::string> kValueOptions = {"-i", "--input", "-o", "--output", "--size", "--frames", "--fps",
                                             "-p", "--param", "--display", "--alerts"};

std::string pluginOperand(const Arguments& pArguments)
{
    for (std::size_t i = 0; i < pArguments.size(); ++i) {
        const std::string& word = pArguments[i];
        if (kValueOptions.contains(word)) {
            ++i;
            continue;
        }
        if (!word.empty() && word.front() != '-') return word;
    }
    return {};
}

}  // namespace

int runRenderWatch(const Arguments& pArguments)
{
    Arguments arguments;
    for (const std::string& word : pArguments)
        if (word != "--watch") arguments.push_back(word);
    const std::string operand = pluginOperand(arguments);
    if (operand.empty())
        throw ffglhost::HostError(ffglhost::ErrorKind::Usage,
                                  "no plugin given: ffgl-host render PLUGIN -i in.png -o out.png --watch");
    const std::string plugin = findPlugin(operand, std::cerr);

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
        const PluginSources sources = findPluginSources(plugin);
        watcher.watch(sources.allFiles());
        std::cout << "render --watch: " << (status == 0 ? "done" : "failed (status " + std::to_string(status) + ")")
                  << "; waiting for a save of " << sources.allFiles().size() << " files (Ctrl-C stops)\n"
                  << std::flush;
        std::set<std::string> changed;
        while (changed.empty()) changed = watcher.waitForChanges(std::chrono::hours(1));
        std::cout << "render --watch: " << *changed.begin() << " was saved\n" << std::flush;
    }
}

}  // namespace ffgl_host_tool
