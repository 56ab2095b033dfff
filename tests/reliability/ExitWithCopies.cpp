// A host that quits with its effects loaded: loads the copies named on its
// command line, builds an instance of each (the first starts the shader
// check's helper), says "built N" and exits with them all loaded, their
// instances alive, the helper running and no library unloaded. exit() runs
// the copies' destructors: the process must end all the same, with status 0.
#include <cstdio>
#include <cstdlib>

#include "ffglhost/PluginLibrary.h"
#include "ffglhost/linux/EglContext.h"

namespace {

// Never destroyed, as a host that quits does not; held here, where
// LeakSanitizer finds them, since they are not leaks.
constexpr int kMostCopies = 16;
ffglhost::EglContext* volatile sContext = nullptr;
ffglhost::PluginLibrary* sCopies[kMostCopies] = {};
ffgl::Word sInstances[kMostCopies] = {};  // the instances, which are the host's to release

}  // namespace

int main(int pArgc, char** pArgv)
{
    if (pArgc - 1 > kMostCopies) return 2;
    try {
        sContext = new ffglhost::EglContext;
        int built = 0;
        for (int i = 1; i < pArgc; ++i) {
            ffglhost::PluginLibrary* plugin = sCopies[i - 1] = new ffglhost::PluginLibrary(pArgv[i]);
            if (!plugin->initialise()) continue;
            sInstances[i - 1] = plugin->instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
            if (sInstances[i - 1] != ffgl::FF_FAIL) ++built;
        }
        std::printf("built %d\n", built);
        std::fflush(stdout);
    } catch (const std::exception& pError) {
        std::fprintf(stderr, "exit_with_copies: %s\n", pError.what());
        return 2;
    }
    std::exit(0);
}
