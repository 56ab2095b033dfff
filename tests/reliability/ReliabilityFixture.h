// What the reliability tests add to the pipeline fixture: every shader and
// program object made since a point in time, resident memory, a plugin
// copy whose INI a test writes as bytes, and the set most of them load.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        if (pProbe.IsShader(name) || pProbe.IsProgram(name)) alive.insert(name);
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

// The plugin's size limits (src/pack/include/pack/TextFiles.h) and the reasons
// its "Can't open ..." alerts give on their second line.
constexpr std::size_t kIniLimit = 8u * 1024 * 1024;
constexpr std::size_t kShaderLimit = 64u * 1024 * 1024;
inline const std::string kDeniedReason = "You may not read this file (permission denied).";
inline const std::string kWouldWaitReason =
    "Reading this file would wait: it is not an ordinary file on disk, or another program holds it.";
inline const std::string kIniTooLargeReason =
    "The file is larger than 8 MiB (8,388,608 bytes), the most an ini file may hold.";
inline const std::string kShaderTooLargeReason =
    "The file is larger than 64 MiB (67,108,864 bytes), the most a shader file may hold.";

// A regular file whose content never ends: the page map of the process that
// reads it, 8 bytes for every page of its address space (some 256 GiB), of
// size 0 to stat. Readable by root and by the process itself only.
inline const char* const kEndlessRegularFile = "/proc/self/pagemap";

// A regular file that blocks whoever opens it: another program holds a write
// lease on it (fcntl F_SETLEASE), and an open for reading waits until the
// holder lets go or the system breaks the lease, after
// /proc/sys/fs/lease-break-time (45 s by default). Here this process is the
// holder; the signal that tells a holder to let go (SIGIO, which would end
// the process) is ignored while the lease is held.
class LeasedFile {
public:
    explicit LeasedFile(const std::filesystem::path& pPath)
        : mOldHandler(std::signal(SIGIO, SIG_IGN)), mFd(open(pPath.c_str(), O_WRONLY | O_CLOEXEC))
    {
        mLeased = mFd >= 0 && fcntl(mFd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~LeasedFile()
    {
        if (mFd >= 0) {
            fcntl(mFd, F_SETLEASE, F_UNLCK);
            close(mFd);
        }
        std::signal(SIGIO, mOldHandler);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    bool leased() const { return mLeased; }

private:
    void (*mOldHandler)(int);
    int mFd;
    bool mLeased = false;
};

// pContent, then zeros up to pSize bytes, which the file system does not
// store: a file of a gigabyte costs nothing.
inline void writeSparseFile(const std::filesystem::path& pPath, const std::string& pContent, std::uintmax_t pSize)
{
    std::ofstream(pPath, std::ios::binary) << pContent;
    std::filesystem::resize_file(pPath, pSize);
}

// How long pCall took, in seconds.
template <class TCall>
double secondsTaken(TCall&& pCall)
{
    const auto start = std::chrono::steady_clock::now();
    pCall();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// The one good set the reliability tests load, pass.vert and invert.frag in
// the test's folder, so that what they vary is the load, never the shaders.
class InvertingSetTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        writeFile("pass.vert", kPassVertex);
        writeFile("invert.frag", kInvertFragment);
        mIni = iniWith({{"vertex", "pass.vert"}, {"fragment", "invert.frag"}});
    }

    std::string mIni;
};

}  // namespace reliability_test
