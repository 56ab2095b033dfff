// How the element drives its instance, in GStreamer's GL thread: code 18
// when the caps are set (again at a new size), per frame code 20 with the
// buffer's running time, code 8 for every property changed, code 17 with
// the input texture and the element's framebuffer; code 19 at stop.
#include "EffectElement.h"

#include <gst/gl/gl.h>

#include "ContextProfile.h"
#include "ElementCommon.h"

namespace ffgl_gst {
namespace {

// The GObject instance. mParent has to stay first, because GObject and asEffect cast between
// pointers to the two. mState is owned: initInstance makes it and finalize deletes it. It may be
// null, so the callbacks reach it through existing().
struct Effect {
    GstGLFilter mParent;
    ElementState* mState;
};

// One class exists for each registered plugin type, and mData is what tells them apart, as the
// functions below are shared by them all. mParent must come first here too.
struct EffectClass {
    GstGLFilterClass mParent;
    ElementClassData* mData;
};

GstGLFilterClass* sParent = nullptr;  // GstGLFilter's class: every effect type has it as parent

Effect* asEffect(gpointer pObject) { return reinterpret_cast<Effect*>(pObject); }

// Ids 1 and up are the parameters'; the element's own come after them.
guint uprightId(GObject* pObject)
{
    // With three parameters, ids 1 to 3 are theirs and "upright" is 4. initClass works out the
    // same number when it installs the property, so the two must change together.
    return static_cast<guint>(reinterpret_cast<EffectClass*>(G_OBJECT_GET_CLASS(pObject))->mData->mPlugin->mParameters.size()) + 1;
}

void setProperty(GObject* pObject, guint pId, const GValue* pValue, GParamSpec*)
{
    guarded(pObject, [&] {
        ElementState& state = existing(asEffect(pObject)->mState);
        if (pId == uprightId(pObject)) {
            // The application may set this from its own thread while glStart reads it in the GL
            // thread; both take the object lock.
            GST_OBJECT_LOCK(pObject);
            state.mUpright = g_value_get_boolean(pValue);
            GST_OBJECT_UNLOCK(pObject);
        } else {
            // Property ids start at 1, as GObject reserves 0, and parameter indexes at 0: id 1 is
            // parameter 0.
            state.mParameters.set(pId - 1, pValue);
        }
    });
}

void getProperty(GObject* pObject, guint pId, GValue* pValue, GParamSpec*)
{
    guarded(pObject, [&] {
        ElementState& state = existing(asEffect(pObject)->mState);
        if (pId == uprightId(pObject)) {
            GST_OBJECT_LOCK(pObject);
            g_value_set_boolean(pValue, state.mUpright);
            GST_OBJECT_UNLOCK(pObject);
        } else {
            state.mParameters.get(pId - 1, pValue);
        }
    });
}

void finalize(GObject* pObject)
{
    // Deleting a null state is harmless. This runs in whichever thread drops the last reference,
    // so work that needs the GL context belongs in glStop. The parent's finalize comes last, as it
    // tears down the object that mState is read from.
    delete asEffect(pObject)->mState;
    G_OBJECT_CLASS(sParent)->finalize(pObject);
}

void setContext(GstElement* pElement, GstContext* pContext)
{
    // The address of the base class's display field is passed, not its value, because the field
    // can be filled in while the call runs.
    setContextAskingForProfile(GST_ELEMENT_CLASS(sParent), pElement, pContext, &GST_GL_BASE_FILTER(pElement)->display);
}

GstStateChangeReturn changeState(GstElement* pElement, GstStateChange pTransition)
{
    return changeStateAskingForProfile(GST_ELEMENT_CLASS(sParent), pElement, pTransition,
                                       &GST_GL_BASE_FILTER(pElement)->display);
}

// Controlled properties take their values at the buffer's stream time.
void beforeTransform(GstBaseTransform* pTransform, GstBuffer* pBuffer)
{
    // A buffer without a timestamp, or one outside the segment, gives no valid stream time; the
    // controlled properties then keep their last values. The base class calls this before the
    // transform, so the new values are there when the frame is drawn.
    const GstClockTime streamTime =
        gst_segment_to_stream_time(&pTransform->segment, GST_FORMAT_TIME, GST_BUFFER_PTS(pBuffer));
    if (GST_CLOCK_TIME_IS_VALID(streamTime)) gst_object_sync_values(GST_OBJECT(pTransform), streamTime);
}

gboolean glStart(GstGLBaseFilter* pBase)
{
    const GstGLBaseFilterClass* parent = GST_GL_BASE_FILTER_CLASS(sParent);
    // The parent starts first, and if it refuses, nothing of this element's has been set up that
    // would need undoing.
    if (parent->gl_start != nullptr && !parent->gl_start(pBase)) return FALSE;
    return guarded(pBase, FALSE, [&] {
        ElementState& state = existing(asEffect(pBase)->mState);
        // The flag is copied so that the lock is free again before startInContext runs: the object
        // lock is not recursive, and posting a message on the element takes it. A start works with
        // this one copy throughout.
        GST_OBJECT_LOCK(pBase);
        const bool upright = state.mUpright;
        GST_OBJECT_UNLOCK(pBase);
        return static_cast<gboolean>(startInContext(GST_ELEMENT(pBase), state, pBase->context, upright));
    });
}

void glStop(GstGLBaseFilter* pBase)
{
    guarded(pBase, [&] {
        ElementState& state = existing(asEffect(pBase)->mState);
        // The plugin's instance goes first, then the textures of the two flips, and the parent's
        // gl_stop last, all while the context is still there. The result of posting is not used,
        // since stopping goes on even when the release reports a failure.
        postOutcome(GST_ELEMENT(pBase), state.mInstance.release());
        state.mInputFlip.release(pBase->context);
        state.mOutputFlip.release(pBase->context);
    });
    if (GST_GL_BASE_FILTER_CLASS(sParent)->gl_stop != nullptr) GST_GL_BASE_FILTER_CLASS(sParent)->gl_stop(pBase);
}

gboolean glSetCaps(GstGLBaseFilter* pBase, GstCaps* pInCaps, GstCaps* pOutCaps)
{
    const GstGLBaseFilterClass* parent = GST_GL_BASE_FILTER_CLASS(sParent);
    // The parent has to run first, because filter->fbo, used below, is made there. A framebuffer
    // made afresh has its rows in the usual order, so the flip is applied again at every change of
    // caps.
    if (parent->gl_set_caps != nullptr && !parent->gl_set_caps(pBase, pInCaps, pOutCaps)) return FALSE;
    return guarded(pBase, FALSE, [&] {
        GstGLFilter* filter = GST_GL_FILTER(pBase);
        ElementState& state = existing(asEffect(pBase)->mState);
        // The parent made the framebuffer for this size afresh.
        if (state.mOutputRows == OutputRows::FlippedFramebuffer)
            flipFramebufferRows(pBase->context, gst_gl_framebuffer_get_id(filter->fbo));
        // The instance gets the output's size, which is the area it draws into; a failure is
        // posted on the bus and also refuses the caps.
        const Outcome made =
            state.mInstance.instantiate(static_cast<std::uint32_t>(GST_VIDEO_INFO_WIDTH(&filter->out_info)),
                                       static_cast<std::uint32_t>(GST_VIDEO_INFO_HEIGHT(&filter->out_info)));
        state.mNewInstance = true;
        return static_cast<gboolean>(postOutcome(GST_ELEMENT(pBase), made));
    });
}

// Carries a frame's arguments to the GL thread and the result back, since the callback there takes
// a single pointer. It lives on the stack of filterTexture, which waits for the callback to end.
struct FrameCall {
    Effect* mEffect;
    GstGLMemory* mInput;
    GstGLMemory* mOutput;
    double mSeconds;
    gboolean mDrawn;
};

// Draws one frame in the GL thread: turns the input over first if the output's rows are to be
// turned as well, describes the resulting texture to the plugin and leaves the drawing to
// drawFrame. When the rows stay as they are, GStreamer's own texture goes to the plugin with its
// full height and no copy.
bool drawEffectFrame(GstGLContext* pContext, FrameCall& pCall)
{
    GstGLFilter* filter = &pCall.mEffect->mParent;
    ElementState& state = existing(pCall.mEffect->mState);
    const auto width = static_cast<std::uint32_t>(GST_VIDEO_INFO_WIDTH(&filter->in_info));
    const auto height = static_cast<std::uint32_t>(GST_VIDEO_INFO_HEIGHT(&filter->in_info));
    // The texture may be wider than the image (its rows padded); the plugin
    // is told, as hosts tell it of a texture larger than its image.
    const auto textureWidth = static_cast<std::uint32_t>(gst_gl_memory_get_texture_width(pCall.mInput));
    auto textureHeight = static_cast<std::uint32_t>(gst_gl_memory_get_texture_height(pCall.mInput));
    guint input = gst_gl_memory_get_texture_id(pCall.mInput);
    if (state.mOutputRows != OutputRows::AsTheyAre) {
        // The image's rows only: turned, rows below it would come first.
        textureHeight = height;
        // The copy keeps the padded width but drops padded rows. For a 1918x1080 image in a
        // 1920x1088 texture it is 1920x1080: turning all 1088 rows would put the 8 padding rows
        // ahead of the picture, whereas padding at the end of each row stays where it was.
        const guint upright = state.mInputFlip.ownTexture(pContext, gint(textureWidth), gint(height));
        GError* error = nullptr;
        // draw has to set the error whenever it returns false, because the message is read from it
        // at once.
        if (!state.mInputFlip.draw(pContext, input, upright, gint(textureWidth), gint(height), &error)) {
            GST_ELEMENT_ERROR(pCall.mEffect, LIBRARY, FAILED,
                              ("the input could not be turned the right way up: %s", error->message), (nullptr));
            g_clear_error(&error);
            return false;
        }
        input = upright;
    }
    // Image size comes before texture size. In the example above the plugin gets 1918, 1080, 1920,
    // 1080, and so samples up to 1918/1920 across and 1 along the height.
    const std::vector<ffgl::TextureStruct> inputs = {
        ffgl::TextureStruct{width, height, textureWidth, textureHeight, input}};
    return drawFrame(GST_ELEMENT(pCall.mEffect), state, pContext, filter->fbo, pCall.mOutput, pCall.mSeconds, inputs);
}

void drawInGLThread(GstGLContext* pContext, gpointer pCall)
{
    auto* call = static_cast<FrameCall*>(pCall);
    // FALSE is the result when the drawing cannot be carried through, so filterTexture reports a
    // frame that was not drawn as failed.
    call->mDrawn = guarded(call->mEffect, FALSE, [&] { return static_cast<gboolean>(drawEffectFrame(pContext, *call)); });
}

gboolean filterTexture(GstGLFilter* pFilter, GstGLMemory* pInput, GstGLMemory* pOutput)
{
    // The running time of the buffer, kept by filter() just before.
    FrameCall call{asEffect(pFilter), pInput, pOutput, -1, FALSE};
    if (!guarded(pFilter, false, [&] {
            // This callback gets GL memories, not buffers, so the timestamp is out of reach here
            // and comes by way of the state.
            call.mSeconds = existing(call.mEffect->mState).mPendingSeconds;
            return true;
        }))
        return FALSE;
    // The call returns only after drawInGLThread has run, which is why a pointer to a local is
    // enough and mDrawn can be read straight after.
    gst_gl_context_thread_add(GST_GL_BASE_FILTER(pFilter)->context, drawInGLThread, &call);
    return call.mDrawn;
}

gboolean filter(GstGLFilter* pFilter, GstBuffer* pInput, GstBuffer* pOutput)
{
    const bool timed = guarded(pFilter, false, [&] {
        // Has to be stored before the call below, which maps both buffers as GL memory and calls
        // filterTexture from within, in this same thread. One frame is handled at a time, so a
        // single field is enough.
        existing(asEffect(pFilter)->mState).mPendingSeconds =
            secondsOf(GST_BASE_TRANSFORM(pFilter)->segment, GST_BUFFER_PTS(pInput));
        return true;
    });
    if (!timed) return FALSE;
    return gst_gl_filter_filter_texture(pFilter, pInput, pOutput);
}

void initInstance(GTypeInstance* pInstance, gpointer pClass)
{
    // Without memory for its state the element fails its first use, not here.
    asEffect(pInstance)->mState = guarded(pInstance, static_cast<ElementState*>(nullptr), [&] {
        // GObject initialises a class before its first instance, so mData is already set. The
        // state is built from the class's own description, which all elements of the type share.
        return new ElementState(*reinterpret_cast<EffectClass*>(pClass)->mData->mPlugin);
    });
}

void initClass(gpointer pClass, gpointer pData)
{
    const auto* plugin = static_cast<const PluginDescription*>(pData);
    auto* effectClass = static_cast<EffectClass*>(pClass);
    // Only the pointer to the description is kept, so the description must live as long as the
    // type does.
    effectClass->mData = new ElementClassData{plugin, {}};
    sParent = static_cast<GstGLFilterClass*>(g_type_class_peek_parent(pClass));

    GObjectClass* objectClass = G_OBJECT_CLASS(pClass);
    // The accessors are set before any property is installed, because GObject refuses to install a
    // readable or writable property on a class without them.
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;

    GstElementClass* elementClass = GST_ELEMENT_CLASS(pClass);
    elementClass->set_context = setContext;
    elementClass->change_state = changeState;
    setElementMetadata(elementClass, *plugin, "Filter/Effect/Video");
    gst_gl_filter_add_rgba_pad_templates(GST_GL_FILTER_CLASS(pClass));

    GST_BASE_TRANSFORM_CLASS(pClass)->before_transform = beforeTransform;

    GstGLBaseFilterClass* baseFilterClass = GST_GL_BASE_FILTER_CLASS(pClass);
    // A core context is let through to gl_start, which refuses it with the
    // fix; the base class would refuse it with its own words.
    baseFilterClass->supported_gl_api = static_cast<GstGLAPI>(GST_GL_API_OPENGL | GST_GL_API_OPENGL3);
    baseFilterClass->gl_start = glStart;
    baseFilterClass->gl_stop = glStop;
    baseFilterClass->gl_set_caps = glSetCaps;

    GstGLFilterClass* filterClass = GST_GL_FILTER_CLASS(pClass);
    // The base class calls filter for each buffer, and filter reaches filter_texture through
    // gst_gl_filter_filter_texture, so the two are needed together.
    filterClass->filter = filter;
    filterClass->filter_texture = filterTexture;

    // Installed first, so that a parameter of the same name gets another.
    g_object_class_install_property(
        objectClass, static_cast<guint>(plugin->mParameters.size()) + 1,
        g_param_spec_boolean("upright", "Upright",
                             "Give the plugin its input the right way up and turn its output back, as FreeFrame GL "
                             "hosts give pictures: one copy of every frame. False gives it GStreamer's texture as it "
                             "is, top row first, and saves the copy: right for effects that treat every row alike "
                             "(colour effects such as Invert or Sepia), upside down for the others",
                             TRUE, static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_READY)));
    // Parameter i must get id i + 1 here, as setProperty and getProperty subtract one to find it.
    installClassProperties(objectClass, *effectClass->mData);
}

}  // namespace

// Every plugin gets a type of its own from the same functions and sizes; the description, handed
// to initClass as its data, makes the difference.
GType effectElementType(const PluginDescription& pPlugin)
{
    return registerElementType(GST_TYPE_GL_FILTER, pPlugin, sizeof(EffectClass), sizeof(Effect), initClass, initInstance);
}

}  // namespace ffgl_gst
