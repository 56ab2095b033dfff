// What the reliability tests add to the pipeline fixture: every shader and
// program object made since a point in time, resident memory, and a plugin
// copy whose INI a test writes as bytes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "PipelineFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The allocator keeps freed memory in quarantine, so resident memory says
// nothing here; LeakSanitizer checks the heap at exit instead.
#define RELIABILITY_UNDER_ASAN 1
#endif

namespace reliability_test {

using namespace pipeline_test;

// The name the current context gives its next shader or program object.
// Mesa counts names up and does not reuse them, so every object made after
// this call has a larger name.
inline GLuint nextObjectName(const ffglhost::GLContext& pContext)
{
    const GLuint probe = pContext.gl().CreateShader(GL_FRAGMENT_SHADER);
    pContext.gl().DeleteShader(probe);
    return probe;
}

// Shader and program objects alive now whose names lie between pFirst
// (excluded) and the next name.
inline std::set<GLuint> objectsMadeSince(const ffglhost::GLContext& pContext, const GLProbe& pProbe, GLuint pFirst)
{
    std::set<GLuint> alive;
    const GLuint last = nextObjectName(pContext);
    for (GLuint name = pFirst + 1; name < last; ++name)
        if (pProbe.isShader(name) || pProbe.isProgram(name)) alive.insert(name);
    return alive;
}

// Tests run as root in CI, and root reads a file of mode 000 all the same;
// a root test gives up its effective user id (for nobody's) around the call
// instead. The folders on the way must let nobody through.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser() : mDropped(geteuid() == 0 && seteuid(65534) == 0) {}
    ~AsUnprivilegedUser()
    {
        if (mDropped && seteuid(0) != 0) std::abort();  // the rest of the run would test nothing
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool mDropped;
};

// Lets other users into the folder, for AsUnprivilegedUser.
inline void openToOthers(const std::filesystem::path& pFolder)
{
    using std::filesystem::perms;
    std::filesystem::permissions(pFolder, perms::owner_all | perms::group_exec | perms::others_exec);
}

// Resident set size of this process, from /proc/self/statm.
inline long residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace reliability_test
