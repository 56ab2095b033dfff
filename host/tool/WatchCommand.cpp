// ffgl-host render --watch: render as usual, then again after every save of
// the INI, a listed shader or the ISF file of any plugin of the chain, for
// authors without a display.
// Each run loads the library afresh, so a change of the INI or of an ISF
// file's INPUTS takes effect too.
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "FileWatcher.h"
#include "PluginSources.h"
#include "RenderOptions.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

int renderOnEverySave(const RenderOptions& pOptions, HostOptions& pHost)
{
    FileWatcher watcher;
    for (;;) {
        int status;
        try {
            status = renderOnce(pOptions, pHost);
        } catch (const ffglhost::HostError& error) {
            std::cerr << "ffgl-host render: " << error.what() << "\n";
            status = ffglhost::exitStatusFor(error.kind());
            if (error.kind() == ffglhost::ErrorKind::Usage) return status;
        }
        // Read again every time: a saved INI may list other shaders.
        std::vector<std::string> files;
        for (const std::string& plugin : pOptions.mPlugins)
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
