// FreeFrame GL 1.5 plugins draw in immediate mode, which only a
// compatibility-profile context has; GStreamer's GL library on Mesa makes a
// core-profile context unless asked for desktop OpenGL without a profile.
#pragma once

#include <gst/gl/gl.h>

#include <string>

namespace ffgl_gst {

// Limits pDisplay's contexts to desktop OpenGL without a core profile
// (GST_GL_API_OPENGL): what GST_GL_API=opengl asks from outside. The
// display is the pipeline's, shared by its GL elements, so a context that
// any of them makes later is one the plugins can draw in. A GST_GL_API of
// the user's other than opengl is left to decide, and a core context it
// gives is refused at the start. Nothing for a null display.
void askForCompatibilityProfile(GstGLDisplay* pDisplay);

// The same for pElement's display (*pDisplay, its base class's), found
// first when it has none yet, as the base class would find it later: in a
// pipeline whose downstream GL element makes its context when asked for
// one, later is too late.
void findDisplayAndAskForCompatibilityProfile(GstElement* pElement, GstGLDisplay** pDisplay);

// Why the plugins cannot draw in pContext, with the fix; empty when they
// can. A context made before the request above (by the application, or by
// an element of another pipeline sharing the display) may be core.
std::string compatibilityRefusal(GstGLContext* pContext);

// Whether the framebuffer objects of pContext can store their rows the
// other way up (GL_MESA_framebuffer_flip_y), which spares the output its
// copy; never with SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS=no in the environment.
bool canFlipFramebuffers(GstGLContext* pContext);

// Stores the rows of pFramebuffer (bound or not) the other way up: the
// plugin draws as in any host, its first row the picture's bottom, and the
// texture holds it top row first, as GStreamer's memory does.
void flipFramebufferRows(GstGLContext* pContext, guint pFramebuffer);

}  // namespace ffgl_gst
