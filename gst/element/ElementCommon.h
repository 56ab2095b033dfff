// What the effect and the source elements share: the class data a type is
// registered with, its properties, the state of one element and its frame.
#pragma once

#include <gst/gl/gl.h>
#include <gst/gst.h>

#include <exception>
#include <string>
#include <vector>

#include "FlipPass.h"
#include "ParameterStore.h"
#include "PluginDescription.h"
#include "PluginInstance.h"

GST_DEBUG_CATEGORY_EXTERN(gst_ffgl_debug);

namespace ffgl_gst {

// Kept for the life of the process, as the type's class data.
struct ElementClassData {
    const PluginDescription* mPlugin;
    std::vector<std::string> mPropertyNames;  // one per parameter, in order
};

// The element's long name, class, description and author, from the
// plugin's records.
void setElementMetadata(GstElementClass* pClass, const PluginDescription& pPlugin, const char* pKlass);

// The GType of an element for pPlugin, registered below pParent at the first
// call (a class of pClassSize bytes, instances of pInstanceSize) and found by
// its name afterwards.
GType registerElementType(GType pParent, const PluginDescription& pPlugin, guint16 pClassSize, guint16 pInstanceSize,
                          GClassInitFunc pInitClass, GInstanceInitFunc pInitInstance);

// An element's set_context and change_state, once its parent class's have
// run: the display the element has then (*pDisplay, from a neighbour or the
// application, or found at READY) is asked for a compatibility profile, so
// that a context a GL element of the pipeline makes later is one the plugin
// can draw in.
void setContextAskingForProfile(GstElementClass* pParent, GstElement* pElement, GstContext* pContext,
                                GstGLDisplay** pDisplay);
GstStateChangeReturn changeStateAskingForProfile(GstElementClass* pParent, GstElement* pElement,
                                                 GstStateChange pTransition, GstGLDisplay** pDisplay);

// One property per parameter, ids 1 and up in parameter order, controllable
// and mutable while playing. Names avoid those the class has already. A
// class that cannot have them all (no memory) has those made before, and
// the registry's log says so.
void installClassProperties(GObjectClass* pClass, ElementClassData& pData) noexcept;

// How the plugin's output reaches GStreamer's memory, top row first.
enum class OutputRows {
    FlippedFramebuffer,  // the framebuffer stores its rows the other way up (GL_MESA_framebuffer_flip_y)
    FlipPass,            // drawn into a texture of the element's own, then upside down into the output
    AsTheyAre,           // the plugin draws into the output as it is: its input was not turned either
};

struct ElementState;

// pState, which an element without the memory for it lacks: such an
// element fails (through guarded(), below) wherever it is used.
ElementState& existing(ElementState* pState);

// One element's instance of its plugin and everything its frames need.
struct ElementState {
    explicit ElementState(const PluginDescription& pPlugin) : mInstance(pPlugin), mParameters(pPlugin) {}

    PluginInstance mInstance;
    ParameterStore mParameters;
    FlipPass mInputFlip;   // the input turned the right way up for the plugin
    FlipPass mOutputFlip;  // the plugin's output turned back, where framebuffers cannot flip
    OutputRows mOutputRows = OutputRows::FlipPass;
    bool mUpright = true;  // the effect's property: turn the input the right way up
    bool mNewInstance = true;  // every parameter is sent before its first frame
    double mPendingSeconds = -1;  // the running time of the buffer being drawn
};

// The pipeline's context checked, how the output's rows are turned chosen
// (pTurned: whether the plugin's picture is turned at all) and the plugin
// loaded, at gl_start; false after posting the element's error.
bool startInContext(GstElement* pElement, ElementState& pState, GstGLContext* pContext, bool pTurned);

// One frame in the GL thread: time, parameter changes, then the plugin's
// code 17 with pInputs into pOutput, its rows as pState.mOutputRows says.
// pFramebuffer is the element's, of pOutput's size (its rows flipped for
// OutputRows::FlippedFramebuffer). False after posting the element's error.
bool drawFrame(GstElement* pElement, ElementState& pState, GstGLContext* pContext, GstGLFramebuffer* pFramebuffer,
               GstGLMemory* pOutput, double pSeconds, const std::vector<ffgl::TextureStruct>& pInputs);

// Posts pOutcome's message as the element's error (false) or its warnings.
bool postOutcome(GstElement* pElement, const Outcome& pOutcome);

// The running time of pTime in pSegment in seconds; negative when unknown.
double secondsOf(const GstSegment& pSegment, GstClockTime pTime);

// Runs pBody, the whole of a GObject or GStreamer callback: an exception
// (no memory, a capture that cannot redirect standard error) becomes the
// element's error and pFailure, and never leaves into GStreamer.
template <class Result, class Body>
Result guarded(gpointer pElement, Result pFailure, Body&& pBody) noexcept
{
    try {
        return pBody();
    } catch (const std::exception& error) {
        GST_ELEMENT_ERROR(pElement, LIBRARY, FAILED, ("%s", error.what()), (nullptr));
    } catch (...) {
        GST_ELEMENT_ERROR(pElement, LIBRARY, FAILED, ("the element failed"), (nullptr));
    }
    return pFailure;
}

template <class Body>
void guarded(gpointer pElement, Body&& pBody) noexcept
{
    guarded(pElement, 0, [&] {
        pBody();
        return 0;
    });
}

}  // namespace ffgl_gst
