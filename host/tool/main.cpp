// ffgl-host: runs a FreeFrame GL plugin without a VJ application.
#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "Commands.h"
#include "ffglhost/HostError.h"

namespace {

using namespace ffgl_host_tool;

struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* summary;
};

const Command kCommands[] = {
    {"info", runInfo, "show the plugin's records, capabilities and parameters"},
    {"render", runRender, "run the plugin, or a chain, on images or video and write what it draws"},
    {"preview", runPreview, "show the plugin in a window, rebuilt on every save of its INI, shaders or ISF file"},
    {"check", runCheck, "instantiate the plugin and report every alert (for CI)"},
    {"bench", runBench, "frames per second of the plugin against the host's own draw"},
    {"new", runNew, "make a new effect (library copy, INI, shader) in a plugin folder"},
    {"import-isf", runImportIsf, "make a plugin of each ISF file (library copy, INI, the file) in a plugin folder"},
};

void printUsage(std::ostream& pOut)
{
    pOut << "Usage: ffgl-host COMMAND PLUGIN [options]\n       ffgl-host new NAME [options]\n"
            "       ffgl-host import-isf PATH... [options]\n\nCommands:\n";
    for (const Command& command : kCommands) pOut << "  " << command.name << "\t" << command.summary << "\n";
    pOut << "\nffgl-host COMMAND --help shows a command's options. A PLUGIN given by name alone\n"
            "(Invert) is looked for in $FFGL_PATH, ~/.ffgl, /usr/local/lib/ffgl and /usr/lib/ffgl.\n"
            "Exit status: 0 success, 1 the plugin failed, 2 bad usage, 3 plugin file unusable,\n"
            "4 image unreadable or unwritable, 5 no OpenGL context, 6 host fault.\n";
}

}  // namespace

int main(int pArgc, char** pArgv)
{
    if (pArgc < 2) {
        printUsage(std::cerr);
        return ffglhost::exitStatusFor(ffglhost::ErrorKind::Usage);
    }
    const std::string name = pArgv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(std::cout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        try {
            const Arguments arguments(pArgv + 2, pArgv + pArgc);
            const auto given = [&arguments](const char* pOption) {
                return std::find(arguments.begin(), arguments.end(), pOption) != arguments.end();
            };
            // --watch wraps render from outside, so render's own help
            // cannot list it.
            if (command.run == runRender && (given("--help") || given("-h"))) {
                const int status = runRender(arguments);
                std::cout << "\nWatching:\n  --watch  render again after every save of the plugin's INI, of a "
                             "shader it lists or of its ISF file\n";
                return status;
            }
            if (command.run == runRender && given("--watch")) return runRenderWatch(arguments);
            return command.run(arguments);
        } catch (const ffglhost::HostError& error) {
            std::cerr << "ffgl-host " << name << ": " << error.what() << "\n";
            return ffglhost::exitStatusFor(error.kind());
        } catch (const std::exception& error) {
            std::cerr << "ffgl-host " << name << ": unexpected failure: " << error.what() << "\n";
            return ffglhost::exitStatusFor(ffglhost::ErrorKind::HostGL);
        }
    }
    std::cerr << "ffgl-host: unknown command '" << name << "'\n";
    printUsage(std::cerr);
    return ffglhost::exitStatusFor(ffglhost::ErrorKind::Usage);
}
