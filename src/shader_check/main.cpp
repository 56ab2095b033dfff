// shadeweaver-shader-check: compiles the source sets the plugin sends it, in
// a process of its own, so that a shader which crashes the compiler or
// exhausts memory ends this process instead of the host. Started by the
// plugin, which sets its memory limit and waits for each verdict no longer
// than its time limit.
//
//   shadeweaver-shader-check [--memory-mib MIB] SECONDS [LOG]
//
// SECONDS is the plugin's time limit, enforced here too; MIB its memory
// limit, watched here too while a request is compiled, whatever the system
// enforces of it (none under Wine); LOG, if given, gets one line per request
// taken (for the tests).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "GLCalls.h"
#include "HelperSystem.h"
#include "MemoryWatch.h"
#include "shader_check/Protocol.h"
#include "RequestReader.h"
#include "SourceSet.h"

namespace shader_check {
namespace {

bool reply(Reply pReply)
{
    const std::uint8_t byte = pReply;
    return writeOutput(&byte, 1);
}

int serve(unsigned pSeconds, std::uint64_t pMemoryLimit, std::FILE* pLog)
{
    MemoryWatch memory(pMemoryLimit);
    GLCalls gl;
    if (!createHeadlessContext() || !gl.load(lookUpGLProc) || !makeDrawTarget(gl)) {
        reply(kNoContext);
        return 1;
    }
    if (!reply(kReady)) return 1;

    LinkedSets linked(gl);
    std::vector<ShaderText> shaders;
    Stage stage = kCompile;
    // Without a limit given, the plugin's own default's.
    const std::uint64_t requestLimit = pMemoryLimit != 0 ? pMemoryLimit : std::uint64_t{2048} << 20;
    RequestRead read;
    while ((read = readRequest(readInput, requestLimit, shaders, stage)) == RequestRead::Taken) {
        // Before the first answer, so that whoever heard the answers finds
        // the line written.
        const GLuint linkedBefore = stage == kDraw ? linked.take(shaders) : 0;
        if (pLog != nullptr) {
            std::fprintf(pLog, "checking %zu shaders%s\n", shaders.size(),
                         stage == kDraw   ? (linkedBefore != 0 ? ", to draw with the program linked before" : ", to draw")
                         : stage == kLink ? ", to link"
                                          : "");
            std::fflush(pLog);
        }
        int ending = 0;  // an exit status, once the helper must end
        armTimeLimit(pSeconds);
        memory.arm(true);
        compileSourceSet(gl, shaders, stage, linkedBefore, linked, [&](bool pPassed) {
            // A compiler that coped with a refused allocation may have judged
            // the source by what it could not hold: the host's would not be
            // limited, so the set is refused all the same.
            if (allocationRefused()) {
                reply(kOutOfMemory);
                ending = kExitOutOfMemory;
            } else if (!reply(pPassed ? kPassed : kFailed)) {
                ending = 1;
            }
            return ending == 0;
        });
        memory.arm(false);
        armTimeLimit(0);
        if (ending != 0) return ending;
    }
    if (read == RequestRead::TooLarge) {
        reply(kOutOfMemory);
        return kExitOutOfMemory;
    }
    return 0;
}

}  // namespace
}  // namespace shader_check

int main(int pArgc, char** pArgv)
{
    using namespace shader_check;
    prepareProcess();
    int next = 1;
    std::uint64_t memoryMiB = 0;
    if (pArgc > next + 1 && std::strcmp(pArgv[next], "--memory-mib") == 0) {
        memoryMiB = std::strtoull(pArgv[next + 1], nullptr, 10);
        next += 2;
    }
    const unsigned seconds = pArgc > next ? static_cast<unsigned>(std::strtoul(pArgv[next], nullptr, 10)) : 10;
    std::FILE* log = pArgc > next + 1 ? std::fopen(pArgv[next + 1], "a") : nullptr;
    try {
        return serve(seconds, memoryMiB << 20, log);
    } catch (const std::bad_alloc&) {
        reply(kOutOfMemory);
        return kExitOutOfMemory;
    }
}
