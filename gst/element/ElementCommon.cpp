/*
 * Takes a plugin's description into GObject, then its frames into GStreamer. At class setup it
 * fills in a type's metadata and gives it one property per parameter; once an element runs, it
 * checks the GL context, chooses how the output's rows are turned, and draws. startInContext has
 * to succeed before drawFrame, since it sets mOutputRows and starts the instance that drawFrame
 * uses. Each frame takes the changes waiting in the parameter store, passes them to the plugin
 * instance with a framebuffer, and ends in postOutcome, which turns the Outcome into messages on
 * the element's bus.
 */
#include "ElementCommon.h"

#include <gst/gl/gstglfuncs.h>

#include <algorithm>
#include <stdexcept>

#include "ContextProfile.h"
#include "ffgl_gst/ParameterTypeNames.h"

GST_DEBUG_CATEGORY(gst_ffgl_debug);

namespace ffgl_gst {
namespace {

// A type FreeFrame does not know is taken as a standard parameter.
const char* kindName(std::uint32_t pType)
{
    const char* name = parameterTypeName(pType);
    return name != nullptr ? name : "standard";
}

// What gst-inspect shows under the property's name.
std::string blurbFor(const ParameterDescription& pParameter)
{
    std::string blurb = "FreeFrame parameter " + std::to_string(pParameter.mIndex) + ", \"" + pParameter.mName + "\" (" +
                        kindName(pParameter.mType) + ")";
    switch (pParameter.mKind) {
    case PropertyKind::Number:
        return blurb + (pParameter.mShown ? ", in the plugin's own units" : ", normalised");
    case PropertyKind::Event: return blurb + ": set to true to fire it for one frame";
    default: return blurb;
    }
}

GParamSpec* specFor(const ParameterDescription& pParameter, const std::string& pName)
{
    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_CONTROLLABLE | GST_PARAM_MUTABLE_PLAYING);
    const std::string blurb = blurbFor(pParameter);
    switch (pParameter.mKind) {
    case PropertyKind::Number: {
        // The ends are sorted because shownFor may fall as its argument rises: a parameter shown
        // as 10 at 0.0 and 2 at 1.0 gets the range 2 to 10. The default is clamped into that
        // range, as g_param_spec_double gives no spec for a default outside it.
        const double low = std::min(pParameter.shownFor(0.0), pParameter.shownFor(1.0));
        const double high = std::max(pParameter.shownFor(0.0), pParameter.shownFor(1.0));
        const double fallback = std::clamp(pParameter.shownFor(pParameter.mNormalisedDefault), low, high);
        return g_param_spec_double(pName.c_str(), pParameter.mName.c_str(), blurb.c_str(), low, high, fallback, flags);
    }
    case PropertyKind::Boolean:
        // The threshold is the one ParameterStore's constructor uses, so the default a property
        // announces and the value it starts with agree; exactly 0.5 counts as false in both.
        return g_param_spec_boolean(pName.c_str(), pParameter.mName.c_str(), blurb.c_str(),
                                    pParameter.mNormalisedDefault > 0.5, flags);
    case PropertyKind::Event:
        return g_param_spec_boolean(pName.c_str(), pParameter.mName.c_str(), blurb.c_str(), FALSE, flags);
    case PropertyKind::Text:
        return g_param_spec_string(pName.c_str(), pParameter.mName.c_str(), blurb.c_str(),
                                   pParameter.mTextDefault.c_str(), flags);
    }
    return nullptr;
}

// What one draw needs, packed behind the single pointer a framebuffer callback receives. mState
// and mInputs are borrowed from drawFrame's arguments, so a frame must not outlive that call.
// mFramebuffer has to be filled in before the draw; mOutcome is how the result comes back.
struct OutputFrame {
    ElementState* mState;
    double mSeconds;
    const std::vector<ffgl::TextureStruct>* mInputs;
    std::vector<ParameterChange> mChanges;
    guint mFramebuffer;
    Outcome mOutcome;
};

// Both paths of drawFrame run the plugin through here, one as GStreamer's callback and one by a
// direct call. drawFrame reads mOutcome afterwards and does not use the returned gboolean.
gboolean drawIntoBoundFramebuffer(gpointer pFrame)
{
    auto* frame = static_cast<OutputFrame*>(pFrame);
    frame->mOutcome = frame->mState->mInstance.frame(frame->mSeconds, frame->mChanges, *frame->mInputs, frame->mFramebuffer);
    return frame->mOutcome.mOk;
}

}  // namespace

ElementState& existing(ElementState* pState)
{
    if (pState == nullptr) throw std::runtime_error("the element had no memory for its state when it was made");
    return *pState;
}

void setElementMetadata(GstElementClass* pClass, const PluginDescription& pPlugin, const char* pKlass)
{
    const std::string longName = pPlugin.mPluginName + " (FreeFrame GL)";
    const std::string description =
        (pPlugin.mDescription.empty() ? pPlugin.mPluginName : pPlugin.mDescription) + " (" + pPlugin.mPath + ")";
    const std::string author = pPlugin.mAbout.empty() ? "unknown" : pPlugin.mAbout;
    gst_element_class_set_metadata(pClass, longName.c_str(), pKlass, description.c_str(), author.c_str());
}

GType registerElementType(GType pParent, const PluginDescription& pPlugin, guint16 pClassSize, guint16 pInstanceSize,
                          GClassInitFunc pInitClass, GInstanceInitFunc pInitInstance)
{
    // Drops the first five characters of the element's name: "12345glow" becomes "GstFFGL-glow". A
    // name shorter than five makes substr throw std::out_of_range.
    const std::string typeName = "GstFFGL-" + pPlugin.mElementName.substr(5);
    if (const GType existing = g_type_from_name(typeName.c_str())) return existing;
    // The address of pPlugin is stored as the class data and reaches pInitClass only when the
    // class is first needed, which can be long after this call returns. The description must
    // therefore stay where it is.
    const GTypeInfo info{pClassSize,    nullptr, nullptr,       pInitClass, nullptr, &pPlugin,
                         pInstanceSize, 0,       pInitInstance, nullptr};
    return g_type_register_static(pParent, typeName.c_str(), &info, static_cast<GTypeFlags>(0));
}

void setContextAskingForProfile(GstElementClass* pParent, GstElement* pElement, GstContext* pContext,
                                GstGLDisplay** pDisplay)
{
    pParent->set_context(pElement, pContext);
    // Read only after the parent has run, because its set_context may just have replaced the
    // display; that is why a pointer to the pointer is taken.
    askForCompatibilityProfile(*pDisplay);
}

GstStateChangeReturn changeStateAskingForProfile(GstElementClass* pParent, GstElement* pElement,
                                                 GstStateChange pTransition, GstGLDisplay** pDisplay)
{
    const GstStateChangeReturn result = pParent->change_state(pElement, pTransition);
    // Other transitions pass straight through, and so does a failed one. The parent's result is
    // returned unchanged, so nothing done here alters the outcome of the state change.
    if (pTransition == GST_STATE_CHANGE_NULL_TO_READY && result != GST_STATE_CHANGE_FAILURE)
        findDisplayAndAskForCompatibilityProfile(pElement, pDisplay);
    return result;
}

void installClassProperties(GObjectClass* pClass, ElementClassData& pData) noexcept
try {
    // Starts with the names the class already has and grows with each property made, so two
    // parameters of the same name are also kept apart.
    std::vector<std::string> taken;
    guint count = 0;
    GParamSpec** existing = g_object_class_list_properties(pClass, &count);
    for (guint i = 0; i < count; ++i) taken.emplace_back(g_param_spec_get_name(existing[i]));
    // Only the array belongs to the caller; the specs in it stay with the class.
    g_free(existing);

    // GObject reserves id 0. The parameter at position i gets id i + 1 and mPropertyNames[i], so
    // the third one has id 3 and index 2.
    guint id = 1;
    for (const ParameterDescription& parameter : pData.mPlugin->mParameters) {
        const std::string name = propertyNameFor(parameter.mName, parameter.mIndex, taken);
        taken.push_back(name);
        pData.mPropertyNames.push_back(name);
        g_object_class_install_property(pClass, id++, specFor(parameter, name));
    }
} catch (const std::exception& error) {
    GST_CAT_ERROR(gst_ffgl_debug, "%s: not every parameter became a property: %s", pData.mPlugin->mPath.c_str(),
                  error.what());
}

bool startInContext(GstElement* pElement, ElementState& pState, GstGLContext* pContext, bool pTurned)
{
    // An empty refusal means the context will do. The check comes before start(), so an unsuitable
    // context is reported before the instance is started in it.
    if (const std::string refusal = compatibilityRefusal(pContext); !refusal.empty()) {
        GST_ELEMENT_ERROR(pElement, RESOURCE, SETTINGS, ("%s", refusal.c_str()), (nullptr));
        return false;
    }
    // For a turned picture the flipping framebuffer is preferred, as it needs no second texture
    // and no extra draw; the flip pass is the fallback.
    pState.mOutputRows = !pTurned                         ? OutputRows::AsTheyAre
                        : canFlipFramebuffers(pContext) ? OutputRows::FlippedFramebuffer
                                                        : OutputRows::FlipPass;
    return postOutcome(pElement, pState.mInstance.start());
}

bool drawFrame(GstElement* pElement, ElementState& pState, GstGLContext* pContext, GstGLFramebuffer* pFramebuffer,
               GstGLMemory* pOutput, double pSeconds, const std::vector<ffgl::TextureStruct>& pInputs)
{
    // Taking the changes clears their marks in the store, so they go out with this frame alone. A
    // new instance knows none of the values yet and is sent them all, whether changed or not.
    OutputFrame frame{&pState, pSeconds, &pInputs, pState.mParameters.takeChanges(pState.mNewInstance), 0, {}};
    pState.mNewInstance = false;
    const gint width = gst_gl_memory_get_texture_width(pOutput);
    const gint height = gst_gl_memory_get_texture_height(pOutput);
    // Flipped and unturned output share this path: any flipping is done by the framebuffer itself,
    // so the drawing steps are the same.
    if (pState.mOutputRows != OutputRows::FlipPass) {
        frame.mFramebuffer = gst_gl_framebuffer_get_id(pFramebuffer);
        gst_gl_framebuffer_draw_to_texture(pFramebuffer, pOutput, drawIntoBoundFramebuffer, &frame);
    } else {
        // The plugin draws into a texture of the element's own, which is
        // then drawn upside down into the output.
        const GstGLFuncs* gl = pContext->gl_vtable;
        // bindTarget changes both the binding and the viewport and leaves them changed, so they
        // are noted here and put back once the plugin has drawn.
        GLint bound = 0;
        GLint viewport[4] = {};
        gl->GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        gl->GetIntegerv(GL_VIEWPORT, viewport);
        const guint drawn = pState.mOutputFlip.ownTexture(pContext, width, height);
        frame.mFramebuffer = pState.mOutputFlip.bindTarget(pContext, drawn, width, height);
        drawIntoBoundFramebuffer(&frame);
        gl->BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        gl->Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        GError* error = nullptr;
        // The turn is skipped when the plugin failed, which keeps the plugin's own message as the
        // error. If the turn fails instead, its Outcome replaces the plugin's.
        if (frame.mOutcome.mOk &&
            !pState.mOutputFlip.draw(pContext, drawn, gst_gl_memory_get_texture_id(pOutput), width, height, &error)) {
            frame.mOutcome = Outcome{false, std::string("the output could not be turned the right way up: ") +
                                               (error != nullptr ? error->message : "unknown error"), {}};
            g_clear_error(&error);
        }
    }
    return postOutcome(pElement, frame.mOutcome);
}

bool postOutcome(GstElement* pElement, const Outcome& pOutcome)
{
    if (!pOutcome.mOk) {
        // The message goes in as an argument to "%s", so a percent sign in it is not taken for a
        // format. On failure the warnings are not posted.
        GST_ELEMENT_ERROR(pElement, LIBRARY, FAILED, ("%s", pOutcome.mMessage.c_str()), (nullptr));
        return false;
    }
    if (!pOutcome.mWarnings.empty())
        GST_ELEMENT_WARNING(pElement, LIBRARY, FAILED, ("%s", pOutcome.mWarnings.c_str()), (nullptr));
    return true;
}

double secondsOf(const GstSegment& pSegment, GstClockTime pTime)
{
    // Two cases give -1: a buffer without a timestamp, and a time outside the segment, for which
    // GStreamer has no running time. In a plain segment that starts at 10 s, a time of 12.5 s
    // gives 2.5.
    if (!GST_CLOCK_TIME_IS_VALID(pTime)) return -1;
    const guint64 running = gst_segment_to_running_time(&pSegment, GST_FORMAT_TIME, pTime);
    return GST_CLOCK_TIME_IS_VALID(running) ? static_cast<double>(running) / GST_SECOND : -1;
}

}  // namespace ffgl_gst
