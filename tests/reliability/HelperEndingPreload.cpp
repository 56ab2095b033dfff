// Preloaded into a host's run by the shader check's tests, as a sanitizer's
// runtime or a capture tool may be, and like one that cannot live in the
// shader check's helper (under its memory limit, say): the helper ends as it
// starts, every other program runs as usual.
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

__attribute__((constructor)) void endTheShaderCheck()
{
    if (std::strcmp(program_invocation_short_name, "shadeweaver-shader-check") == 0) _exit(1);
}

}  // namespace
