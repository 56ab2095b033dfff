// HostProbe.so: a plugin of our own for testing the host, so that a fault
// seen in a host test is the host's. It fills the viewport with the colour
// of its Red, Green, Blue and Alpha parameters, or with "Pass through" set
// draws its input texture unchanged (fixed function, no shaders). Its
// environment makes it show what it was given or misbehave on purpose:
//
//   HOST_PROBE_TRACE=FILE   appends one line per call: the code, whether a
//                           context was current, and the records (and time) it saw
//   HOST_PROBE_FAIL=1,18    answers FF_FAIL to these codes
//   HOST_PROBE_ALERT=18     raises an alert at these codes (on standard
//                           error, when SHADEWEAVERGL_ALERTS=stderr), with
//                           a line of other output before it
//   HOST_PROBE_TYPE=N       reports plugin type N
//   HOST_PROBE_NO_GL=1      denies OpenGL processing (capability 4)
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ffgl/EntryPoint.h"
#include "ffgl/InstanceBase.h"
#include "ffgl/PluginBase.h"
#include "ffgl/FrameQuad.h"

namespace host_probe {
namespace {

using ffgl::FF_FAIL;
using ffgl::Word;

// Implements a plugin that records its calls and can be told from outside to fail. plugMain writes
// a trace line, raises an alert if the code is listed, answers FF_FAIL if it is listed for that,
// and otherwise passes the call on to Plugin. Plugin creates and deletes the Instance objects,
// whose addresses are the handles the host carries, and an Instance draws the frame. The
// environment is read at each use, so a test can change the behaviour of a loaded plugin. The
// parameter numbers double as positions in the parameter table.
enum Param : std::uint32_t { kRed, kGreen, kBlue, kAlpha, kPassThrough, kParamCount };

// Entries must stay in the order of the enum. The first of the three numbers is the default, and
// host tests rely on it: Green's 0.4 is the 102 they expect in a rendered pixel.
const ffgl::ParamInfo kParams[kParamCount] = {
    {kRed, ffgl::FF_TYPE_RED, "Red", nullptr, 0.2f, 0.0f, 1.0f},
    {kGreen, ffgl::FF_TYPE_GREEN, "Green", nullptr, 0.4f, 0.0f, 1.0f},
    {kBlue, ffgl::FF_TYPE_BLUE, "Blue", nullptr, 0.6f, 0.0f, 1.0f},
    {kAlpha, ffgl::FF_TYPE_ALPHA, "Alpha", nullptr, 1.0f, 0.0f, 1.0f},
    {kPassThrough, ffgl::FF_TYPE_BOOLEAN, "Pass through", nullptr, 0.0f, 0.0f, 1.0f},
};

// Host tests compare these texts and the version 2.7 literally.
const ffgl::PluginDefaults kDefaults = {
    "HPRB", "HostProbe", "Fills its viewport or passes its input through", "Test plugin of ffgl-host",
    2, 7, ffgl::FF_EFFECT, 1, 1,
};

// True when the comma-separated list in the variable holds pCode.
bool listed(const char* pVariable, std::uint32_t pCode)
{
    const char* list = std::getenv(pVariable);
    if (list == nullptr) return false;
    const std::string code = std::to_string(pCode);
    std::string item;
    // Runs on to the terminator and treats it like a comma, so the last item is compared too.
    for (const char* c = list;; ++c) {
        if (*c == ',' || *c == '\0') {
            // Whole items are compared: "1,18" holds 1 and 18 but not 8. Spaces are kept, so "1,
            // 18" does not hold 18. An empty list yields one empty item, which equals no number.
            if (item == code) return true;
            item.clear();
            if (*c == '\0') return false;
        } else {
            item += *c;
        }
    }
}

void trace(const std::string& pLine)
{
    const char* path = std::getenv("HOST_PROBE_TRACE");
    if (path == nullptr) return;
    // Opened and closed for each line, so a test can read the trace while the plugin is still
    // loaded. If the file cannot be opened the line is dropped and the call goes on.
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", pLine.c_str());
        std::fclose(file);
    }
}

// Relies on glGetString giving null when no context is current.
bool contextCurrent() { return glGetString(GL_VERSION) != nullptr; }

std::string describeFrame(const ffgl::ProcessOpenGLStruct* pFrame)
{
    if (pFrame == nullptr) return " frame=null";
    // Starts at -1 so that a query that wrote nothing does not look like framebuffer 0.
    GLint framebuffer = -1;
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::string line = " inputs=" + std::to_string(pFrame->numInputTextures) +
                       " hostfbo=" + std::to_string(pFrame->HostFBO) + " bound=" + std::to_string(framebuffer) +
                       " viewport=" + std::to_string(viewport[0]) + "," + std::to_string(viewport[1]) + "," +
                       std::to_string(viewport[2]) + "," + std::to_string(viewport[3]);
    for (std::uint32_t i = 0; i < pFrame->numInputTextures && pFrame->inputTextures; ++i) {
        const ffgl::TextureStruct* t = pFrame->inputTextures[i];
        // A null entry adds no text, though inputs= still counts it.
        if (t == nullptr) continue;
        // Writes the picture's size, then the texture's: a 20x10 picture in a 32x16 texture reads
        // 20x10/32x16. is-texture tells whether the handle names a texture in the current context.
        line += " texture=" + std::to_string(t->Width) + "x" + std::to_string(t->Height) + "/" +
                std::to_string(t->HardwareWidth) + "x" + std::to_string(t->HardwareHeight) +
                " is-texture=" + std::to_string(glIsTexture(t->Handle) ? 1 : 0);
    }
    return line;
}

void traceCall(std::uint32_t pCode, Word pInput, Word pInstance)
{
    std::string line = "code=" + std::to_string(pCode) + " context=" + (contextCurrent() ? "1" : "0");
    if (pCode == 10) line += " capability=" + std::to_string(ffgl::low32(pInput));
    if (pCode == 18) {
        if (const auto* v = ffgl::asAddress<const ffgl::ViewportStruct>(pInput))
            line += " viewport=" + std::to_string(v->x) + "," + std::to_string(v->y) + "," +
                    std::to_string(v->width) + "," + std::to_string(v->height);
    }
    if (pCode == 17) line += describeFrame(ffgl::asAddress<const ffgl::ProcessOpenGLStruct>(pInput));
    if (pCode == 20) {
        if (const auto* seconds = ffgl::asAddress<const double>(pInput)) {
            char time[48];
            // snprintf cuts a very long number off at the buffer's end.
            std::snprintf(time, sizeof time, " time=%.4f", *seconds);
            line += time;
        }
    }
    if (pCode == 19) line += std::string(" input=") + (pInput ? "handle" : "0") + " instance=" + (pInstance ? "handle" : "0");
    trace(line);
}

void raiseAlert(std::uint32_t pCode)
{
    const char* mode = std::getenv("SHADEWEAVERGL_ALERTS");
    // Without the variable nothing is written, which lets a test see whether the host asked for
    // alerts.
    if (mode == nullptr || std::strcmp(mode, "stderr") != 0) return;
    std::fprintf(stderr, "host-probe: other output at code %u\n", pCode);
    std::fprintf(stderr, "==== alert: Probe alert ====\nraised at code %u\nsecond line\n==== end alert ====\n", pCode);
}

class Instance : public ffgl::InstanceBase {
public:
    Instance(ffgl::PluginBase* pPlugin, const Word* pInput) : InstanceBase(pPlugin, pInput) {}

    void processOpenGL(Word* pInput) override
    {
        // The address must be read before the next line overwrites the word with FF_FAIL; each
        // early return then reports failure.
        const auto* frame = ffgl::asAddress<const ffgl::ProcessOpenGLStruct>(*pInput);
        *pInput = FF_FAIL;
        if (frame == nullptr) return;
        if (paramBool(kPassThrough)) {
            if (frame->numInputTextures < 1 || frame->inputTextures == nullptr || frame->inputTextures[0] == nullptr)
                return;
            drawInput(*frame->inputTextures[0]);
        } else {
            glColor4f(paramFloat(kRed), paramFloat(kGreen), paramFloat(kBlue), paramFloat(kAlpha));
            drawQuad(1.0, 1.0);
            // The colour is context state that outlasts this call, so white is put back lest later
            // drawing be tinted.
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        *pInput = ffgl::FF_SUCCESS;
    }

private:
    static void drawQuad(double pS, double pT) { ffgl::drawFrameQuad(GL_QUADS, pS, pT); }

    static void drawInput(const ffgl::TextureStruct& pTexture)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, pTexture.Handle);
        // GL_REPLACE takes the texel as it is, whatever the current colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Draws only the part of the texture that holds the picture: width 20 of 32 gives 0.625.
        // The cast avoids integer division, which would give 0.
        drawQuad(static_cast<double>(pTexture.Width) / pTexture.HardwareWidth,
                 static_cast<double>(pTexture.Height) / pTexture.HardwareHeight);
        // GL_MODULATE is OpenGL's initial mode; this and the next calls undo the set-up for
        // whoever draws next.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
};

class Plugin : public ffgl::PluginBase {
public:
    Plugin() : PluginBase(kDefaults) {}
    static const ffgl::PluginDefaults& builtInDefaults() { return kDefaults; }

    void getInfo(Word* pInput) override
    {
        // Changes the record before the base class hands it out. Text that is not a number gives
        // type 0.
        if (const char* type = std::getenv("HOST_PROBE_TYPE")) mPluginInfo.PluginType = std::strtoul(type, nullptr, 10);
        PluginBase::getInfo(pInput);
    }

    void getPluginCaps(Word* pInput) override
    {
        // Only the variable's presence counts, so "0" denies OpenGL as well.
        const bool deniesGL = std::getenv("HOST_PROBE_NO_GL") != nullptr;
        if (deniesGL && ffgl::low32(*pInput) == static_cast<std::uint32_t>(ffgl::Capability::ProcessOpenGL))
            *pInput = 0;
        else
            PluginBase::getPluginCaps(pInput);
    }

    // The constructor reads the input word before the handle replaces it. The host holds the
    // instance through that handle until deinstantiateGL deletes it.
    void instantiateGL(Word* pInput) override { *pInput = ffgl::fromAddress(new Instance(this, pInput)); }

    void deinstantiateGL(Word* pInput) override
    {
        // Expects the handle in the input word by now, although the host sends it in the instance
        // word.
        delete ffgl::asAddress<Instance>(*pInput);
        *pInput = ffgl::FF_SUCCESS;
    }

    const ffgl::ParamInfo* getParamInfo() const override { return kParams; }
    std::uint32_t getParamCount() const override { return kParamCount; }
};

}  // namespace
}  // namespace host_probe

extern "C" FFGL_EXPORT ffgl::Word plugMain(std::uint32_t pCode, ffgl::Word pInput, ffgl::Word pInstance)
{
    // Traced first, so that calls made to fail are recorded too.
    host_probe::traceCall(pCode, pInput, pInstance);
    // Comes before the failure check, so a code in both lists gives an alert and FF_FAIL.
    if (host_probe::listed("HOST_PROBE_ALERT", pCode)) host_probe::raiseAlert(pCode);
    // Returns before Plugin is reached: with 19 listed, the instance is not deleted.
    if (host_probe::listed("HOST_PROBE_FAIL", pCode)) return ffgl::FF_FAIL;
    return ffgl::callPlugin<host_probe::Plugin>(pCode, pInput, pInstance);
}
