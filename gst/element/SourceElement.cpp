// A source draws without an input: code 17 with no input textures, into the
// element's framebuffer, at the negotiated size (code 18 again when it
// changes), with the running time of the buffer it fills.
#include "SourceElement.h"

#include <gst/gl/gl.h>

#include "ContextProfile.h"
#include "ElementCommon.h"

namespace ffgl_gst {
namespace {

// A generator's size and rate when downstream leaves them open, as
// ffgl-host render draws one.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFramesPerSecond = 30;

// GObject allocates this by size and runs no C++ constructor, so the state with its C++ members
// sits behind a pointer, made in initInstance() and deleted in finalize(). mParent must stay first
// for the casts to hold.
struct Source {
    GstGLBaseSrc mParent;
    ElementState* mState;
    GstGLFramebuffer* mFramebuffer;  // GL thread only
};

// One per plugin's element type; mData leads an instance to its plugin. mParent must come first
// here too.
struct SourceClass {
    GstGLBaseSrcClass mParent;
    ElementClassData* mData;
};

// Set anew by each type's initClass(), to the same class each time, as the types share one parent.
GstGLBaseSrcClass* sParent = nullptr;

Source* asSource(gpointer pObject) { return reinterpret_cast<Source*>(pObject); }

GstStaticPadTemplate sSourceTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw(" GST_CAPS_FEATURE_MEMORY_GL_MEMORY "), format = (string) RGBA, width = " GST_VIDEO_SIZE_RANGE
                    ", height = " GST_VIDEO_SIZE_RANGE ", framerate = " GST_VIDEO_FPS_RANGE
                    ", texture-target = (string) 2D"));

void setProperty(GObject* pObject, guint pId, const GValue* pValue, GParamSpec*)
{
    // GObject reserves property id 0, so ids start at 1 and parameters at 0: id 3 is parameter 2.
    guarded(pObject, [&] { existing(asSource(pObject)->mState).mParameters.set(pId - 1, pValue); });
}

void getProperty(GObject* pObject, guint pId, GValue* pValue, GParamSpec*)
{
    guarded(pObject, [&] { existing(asSource(pObject)->mState).mParameters.get(pId - 1, pValue); });
}

void finalize(GObject* pObject)
{
    // mState is null if its allocation failed, which delete accepts. The framebuffer is not
    // touched here, as it belongs to the GL thread and glStop() drops it.
    delete asSource(pObject)->mState;
    G_OBJECT_CLASS(sParent)->finalize(pObject);
}

void setContext(GstElement* pElement, GstContext* pContext)
{
    setContextAskingForProfile(GST_ELEMENT_CLASS(sParent), pElement, pContext, &GST_GL_BASE_SRC(pElement)->display);
}

GstStateChangeReturn changeState(GstElement* pElement, GstStateChange pTransition)
{
    return changeStateAskingForProfile(GST_ELEMENT_CLASS(sParent), pElement, pTransition,
                                       &GST_GL_BASE_SRC(pElement)->display);
}

GstCaps* fixate(GstBaseSrc* pSource, GstCaps* pCaps)
{
    // This takes over the reference and may return a copy, so only the returned caps may be used
    // from here on.
    pCaps = gst_caps_make_writable(pCaps);
    GstStructure* structure = gst_caps_get_structure(pCaps, 0);
    // Takes the allowed value nearest to the wish: a width range of 1 to 320 gives 320, and a
    // width that is already fixed stays.
    gst_structure_fixate_field_nearest_int(structure, "width", kWidth);
    gst_structure_fixate_field_nearest_int(structure, "height", kHeight);
    gst_structure_fixate_field_nearest_fraction(structure, "framerate", kFramesPerSecond, 1);
    // The parent settles the fields that are still open.
    return GST_BASE_SRC_CLASS(sParent)->fixate(pSource, pCaps);
}

gboolean glStart(GstGLBaseSrc* pBase)
{
    // The parent starts first, and its refusal ends the start before the plugin is touched.
    if (sParent->gl_start != nullptr && !sParent->gl_start(pBase)) return FALSE;
    // A source's picture is turned always: it has no input to keep as it is.
    return guarded(pBase, FALSE, [&] {
        return static_cast<gboolean>(
            startInContext(GST_ELEMENT(pBase), existing(asSource(pBase)->mState), pBase->context, true));
    });
}

void glStop(GstGLBaseSrc* pBase)
{
    Source* source = asSource(pBase);
    // What was made in the context is released before the parent's gl_stop. The framebuffer is
    // dropped outside the guarded part, as it does not depend on the state.
    guarded(pBase, [&] {
        ElementState& state = existing(source->mState);
        postOutcome(GST_ELEMENT(pBase), state.mInstance.release());
        state.mOutputFlip.release(pBase->context);
    });
    if (source->mFramebuffer != nullptr) gst_object_unref(source->mFramebuffer);
    // Cleared so that a second stop does not drop the reference twice. After a restart, the first
    // frame finds no instance and makes both again.
    source->mFramebuffer = nullptr;
    if (sParent->gl_stop != nullptr) sParent->gl_stop(pBase);
}

bool drawSourceFrame(GstGLBaseSrc* pBase, GstGLMemory* pMemory)
{
    Source* source = asSource(pBase);
    ElementState& state = existing(source->mState);
    // Controlled properties take their values for this frame's time here, so it must come before
    // the draw.
    gst_object_sync_values(GST_OBJECT(pBase), pBase->running_time);
    const auto width = static_cast<std::uint32_t>(GST_VIDEO_INFO_WIDTH(&pBase->out_info));
    const auto height = static_cast<std::uint32_t>(GST_VIDEO_INFO_HEIGHT(&pBase->out_info));
    // Instance and framebuffer are made together, so testing the instance covers both: a change
    // from 640x360 to 1280x720 replaces the two, and further frames of that size reuse them.
    if (!state.mInstance.instantiated() || state.mInstance.width() != width || state.mInstance.height() != height) {
        if (!postOutcome(GST_ELEMENT(pBase), state.mInstance.instantiate(width, height))) return false;
        // Set only after success: the new instance has the plugin's defaults, so every parameter
        // must be sent again, not just the changed ones.
        state.mNewInstance = true;
        if (source->mFramebuffer != nullptr) gst_object_unref(source->mFramebuffer);
        source->mFramebuffer = gst_gl_framebuffer_new_with_default_depth(pBase->context, width, height);
        // The flip is applied to one framebuffer, so each new one needs it again.
        if (state.mOutputRows == OutputRows::FlippedFramebuffer)
            flipFramebufferRows(pBase->context, gst_gl_framebuffer_get_id(source->mFramebuffer));
    }
    // running_time counts nanoseconds: 500000000 becomes 0.5 seconds.
    const double seconds = static_cast<double>(pBase->running_time) / GST_SECOND;
    return drawFrame(GST_ELEMENT(pBase), state, pBase->context, source->mFramebuffer, pMemory, seconds, {});
}

gboolean fillGLMemory(GstGLBaseSrc* pBase, GstGLMemory* pMemory)
{
    return guarded(pBase, FALSE, [&] { return static_cast<gboolean>(drawSourceFrame(pBase, pMemory)); });
}

void initInstance(GTypeInstance* pInstance, gpointer pClass)
{
    Source* source = asSource(pInstance);
    // Without memory for its state the element fails its first use, not here.
    source->mState = guarded(pInstance, static_cast<ElementState*>(nullptr), [&] {
        return new ElementState(*reinterpret_cast<SourceClass*>(pClass)->mData->mPlugin);
    });
    source->mFramebuffer = nullptr;
}

// Runs once for each element type, with the description given at registration as pData. The class
// keeps that pointer, so the description must live as long as the type.
void initClass(gpointer pClass, gpointer pData)
{
    const auto* plugin = static_cast<const PluginDescription*>(pData);
    auto* sourceClass = static_cast<SourceClass*>(pClass);
    sourceClass->mData = new ElementClassData{plugin, {}};
    sParent = static_cast<GstGLBaseSrcClass*>(g_type_class_peek_parent(pClass));

    GObjectClass* objectClass = G_OBJECT_CLASS(pClass);
    objectClass->set_property = setProperty;
    objectClass->get_property = getProperty;
    objectClass->finalize = finalize;

    GstElementClass* elementClass = GST_ELEMENT_CLASS(pClass);
    elementClass->set_context = setContext;
    elementClass->change_state = changeState;
    setElementMetadata(elementClass, *plugin, "Source/Video");
    gst_element_class_add_static_pad_template(elementClass, &sSourceTemplate);

    GST_BASE_SRC_CLASS(pClass)->fixate = fixate;

    GstGLBaseSrcClass* baseSourceClass = GST_GL_BASE_SRC_CLASS(pClass);
    baseSourceClass->supported_gl_api = static_cast<GstGLAPI>(GST_GL_API_OPENGL | GST_GL_API_OPENGL3);
    baseSourceClass->gl_start = glStart;
    baseSourceClass->gl_stop = glStop;
    baseSourceClass->fill_gl_memory = fillGLMemory;

    // Comes after set_property and get_property are in place, because GObject refuses to install a
    // writable or readable property without them.
    installClassProperties(objectClass, *sourceClass->mData);
}

}  // namespace

GType sourceElementType(const PluginDescription& pPlugin)
{
    // GObject allocates class and instance by these sizes, so they must be those of the structs
    // that initClass() and initInstance() cast to.
    return registerElementType(GST_TYPE_GL_BASE_SRC, pPlugin, sizeof(SourceClass), sizeof(Source), initClass,
                               initInstance);
}

}  // namespace ffgl_gst
