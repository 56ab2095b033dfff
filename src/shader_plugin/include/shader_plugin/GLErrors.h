// OpenGL errors change nothing of what the plugin does: the caller goes on,
// and its reply to the host is the same. Who is told depends on whose call
// raised them.
#pragma once

#include <GL/glew.h>

#include <chrono>
#include <cstdint>

#include "ffgl/FreeFrame.h"

namespace shader_plugin {

// Empties the current context's error queue, one "OpenGL Error" alert per
// error in the order OpenGL reports them, in GLU's words for it.
// Used where the plugin's own calls raised the errors, while it builds an
// instance. Needs the host's context current.
void CheckGLErrors();

// Kinds of error told apart: GL_INVALID_ENUM (0x0500) to GL_CONTEXT_LOST
// (0x0507), then any other.
inline constexpr int kGLErrorKinds = 9;

// Empties the queue on entry to a host call (code 17 or 18), before the plugin's own OpenGL
// work. What is found there the host left behind (some hosts leave an error
// at every start): no alert, which would block the host's frame and blame
// the effect, but one line on the diagnostic stream per error and call, once
// per process. Needs the host's context current.
// Inline, since frames call it: an empty queue costs one glGetError.
void noteHostGLErrors(ffgl::Code pCall, const char* pPluginName, GLenum pFirst);
inline void drainHostGLErrors(ffgl::Code pCall, const char* pPluginName)
{
    const GLenum first = glGetError();
    if (first != GL_NO_ERROR) noteHostGLErrors(pCall, pPluginName, first);
}

// The checks between a frame's steps, for one instance. The first error of
// each kind is alerted; its repeats, which a host passing the same bad
// texture or a shader failing the same way would raise at every frame, are
// counted and written on the diagnostic stream at most once a second, so
// the show goes on. Needs the host's context current for check().
class FrameGLErrors {
public:
    explicit FrameGLErrors(const char* pPluginName) : mPluginName(pPluginName) {}
    ~FrameGLErrors();  // writes the repeats not written yet
    FrameGLErrors(const FrameGLErrors&) = delete;
    FrameGLErrors& operator=(const FrameGLErrors&) = delete;

    // Inline, since a frame checks four times: an empty queue costs one
    // glGetError.
    void check()
    {
        const GLenum first = glGetError();
        if (first != GL_NO_ERROR) report(first);
    }

    const char* pluginName() const { return mPluginName; }

    // drainHostGLErrors for a call to this instance.
    void drainHostErrors(ffgl::Code pCall) const { drainHostGLErrors(pCall, mPluginName); }

private:
    void report(GLenum pFirst);
    static constexpr std::chrono::seconds kRepeatInterval{1};

    void writeRepeats();

    const char* mPluginName;
    bool mAlerted[kGLErrorKinds] = {};
    std::uint64_t mUnwrittenRepeats[kGLErrorKinds] = {};
    std::chrono::steady_clock::time_point mRepeatsWritten{};
};

}  // namespace shader_plugin
