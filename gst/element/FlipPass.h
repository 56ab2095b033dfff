// GStreamer's GL memory holds a picture top row first, from texture row 0
// up; a FreeFrame GL host gives a plugin its input the other way, the
// picture's bottom row at texture coordinate 0, as OpenGL counts, and reads
// the plugin's output the same way. The pass draws a texture upside down
// into another, once a frame, so that plugins see and draw pictures the
// right way up: a keystone narrows the top, a generator's text reads.
// GL thread only; it keeps its objects until release().
#pragma once

#include <gst/gl/gl.h>

namespace ffgl_gst {

class FlipPass {
public:
    FlipPass() = default;
    ~FlipPass();  // release() must have run in the GL thread

    FlipPass(const FlipPass&) = delete;
    FlipPass& operator=(const FlipPass&) = delete;

    // Draws pSource upside down into pTarget, both pWidth x pHeight. False,
    // with pError set, when the pass cannot be built.
    bool draw(GstGLContext* pContext, guint pSource, guint pTarget, gint pWidth, gint pHeight, GError** pError);

    // A texture of the pass's own, pWidth x pHeight RGBA, made again when
    // the size changes: where an input is turned the right way up.
    guint ownTexture(GstGLContext* pContext, gint pWidth, gint pHeight);

    // Binds the pass's framebuffer with pTexture attached and sets the
    // viewport to pWidth x pHeight, for a plugin to draw into; the caller
    // binds back what it had. Gives the framebuffer's name.
    guint bindTarget(GstGLContext* pContext, guint pTexture, gint pWidth, gint pHeight);

    void release(GstGLContext* pContext);

private:
    bool build(GstGLContext* pContext, GError** pError);

    GstGLShader* mShader = nullptr;
    guint mFramebuffer = 0;
    guint mTexture = 0;
    gint mTextureWidth = 0;
    gint mTextureHeight = 0;
};

}  // namespace ffgl_gst
