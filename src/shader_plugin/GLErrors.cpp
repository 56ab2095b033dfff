#include "shader_plugin/GLErrors.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "platform/Alert.h"
#include "platform/Diagnostic.h"
#include "platform/ProcessShared.h"

namespace shader_plugin {
namespace {

constexpr int kKinds = kGLErrorKinds;

int kindOf(GLenum pError)
{
    const GLenum first = 0x0500;  // GL_INVALID_ENUM
    // 0x0500 gives slot 0 and the codes after it follow in order; a code outside that run shares
    // the last slot. writeRepeats turns a slot back into its code, so the two must agree.
    return pError >= first && pError < first + kKinds - 1 ? static_cast<int>(pError - first) : kKinds - 1;
}

// The words Mesa's GLU has for the codes glGetError can give (gluErrorString
// knows no others of them), so that the plugin needs no GLU for a table.
const char* describe(GLenum pError)
{
    switch (pError) {
    case GL_INVALID_ENUM: return "invalid enumerant";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_STACK_OVERFLOW: return "stack overflow";
    case GL_STACK_UNDERFLOW: return "stack underflow";
    case GL_OUT_OF_MEMORY: return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    case GL_TABLE_TOO_LARGE: return "table too large";
    default: return "unknown error";
    }
}

const char* nameOf(ffgl::Code pCall)
{
    return pCall == ffgl::Code::ProcessOpenGL ? "process OpenGL" : "instantiate GL";
}

// One flag per call and kind. A chain of effects is several copies of the
// library, each with statics of its own, and each sees the error the host
// left: the flags are shared by every copy loaded (platform::
// processSharedObject), so the first copy, or instance, to find an error is
// the one that notes it. A host that unloads every copy and loads one again
// is told again.
struct HostErrorNotes {
    std::atomic<bool> mNoted[2][kKinds] = {};
};

void* makeHostErrorNotes() { return new (std::nothrow) HostErrorNotes; }

void releaseHostErrorNotes(void* pNotes) { delete static_cast<HostErrorNotes*>(pNotes); }

// This copy's own flags, where there was no memory for the process's.
HostErrorNotes sOwnNotes;

HostErrorNotes& hostErrorNotes()
{
    void* shared = platform::processSharedObject(platform::SharedKind::HostGLErrorNotes, makeHostErrorNotes,
                                                 releaseHostErrorNotes);
    return shared != nullptr ? *static_cast<HostErrorNotes*>(shared) : sOwnNotes;
}

}  // namespace

void CheckGLErrors()
{
    // No count limit: an implementation keeps at most one flag per error
    // code, and reading a flag clears it.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        platform::alert(describe(error), "OpenGL Error");
}

void noteHostGLErrors(ffgl::Code pCall, const char* pPluginName, GLenum pFirst)
{
    const int call = pCall == ffgl::Code::ProcessOpenGL ? 0 : 1;
    HostErrorNotes& notes = hostErrorNotes();
    for (GLenum error = pFirst; error != GL_NO_ERROR; error = glGetError()) {
        if (notes.mNoted[call][kindOf(error)].exchange(true)) continue;
        char line[400];
        std::snprintf(line, sizeof line,
                      "%s: OpenGL error \"%s\" (0x%04X) was already queued when the host's code %u (%s) "
                      "reached the plugin; it is the host's, so it was cleared without an alert "
                      "(noted once while the library is loaded)",
                      pPluginName, describe(error), error, static_cast<unsigned>(pCall), nameOf(pCall));
        platform::writeDiagnostic(line);
    }
}

void FrameGLErrors::report(GLenum pFirst)
{
    bool repeated = false;
    for (GLenum error = pFirst; error != GL_NO_ERROR; error = glGetError()) {
        const int kind = kindOf(error);
        if (!mAlerted[kind]) {
            mAlerted[kind] = true;
            platform::alert(describe(error), "OpenGL Error");
        } else {
            ++mUnwrittenRepeats[kind];
            repeated = true;
        }
    }
    // The clock is read only when a frame repeated an error.
    if (!repeated) return;
    const auto now = std::chrono::steady_clock::now();
    // Counts held back here are not lost: they stay in mUnwrittenRepeats until a later repeat or
    // the destructor writes them.
    if (now - mRepeatsWritten < kRepeatInterval) return;
    mRepeatsWritten = now;
    writeRepeats();
}

void FrameGLErrors::writeRepeats()
{
    for (int kind = 0; kind < kKinds; ++kind) {
        if (mUnwrittenRepeats[kind] == 0) continue;
        char line[300];
        // The last slot mixes different codes, so it has no single text to look up.
        std::snprintf(line, sizeof line,
                      "%s: OpenGL Error \"%s\" again, %llu more time(s) in this instance's frames "
                      "(alerted once, at its first)",
                      mPluginName, kind < kKinds - 1 ? describe(0x0500 + kind) : "other errors",
                      static_cast<unsigned long long>(mUnwrittenRepeats[kind]));
        platform::writeDiagnostic(line);
        mUnwrittenRepeats[kind] = 0;
    }
}

// Writes the repeats that the interval was still holding back.
FrameGLErrors::~FrameGLErrors() { writeRepeats(); }

}  // namespace shader_plugin
