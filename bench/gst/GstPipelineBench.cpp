// Frames per second of a 1280x720 videotestsrc through ffgl-invert to
// fakesink (sync=false), against the same pipeline with GStreamer's own
// glshader running Invert's fragment shader (written for glshader's
// inputs), and with ffgl-invert upright=false, which hands the plugin
// GStreamer's texture as it is. The pipelines run in turn, the order
// swapped every round; each is timed from its 20th buffer at the sink to
// its last, so that building contexts and shaders is not counted. Prints
// docs/performance.md's rows: the median fps of each side and the median of the
// rounds' ratios.
//
//   shadeweaver_gst_bench [ROUNDS [BUFFERS]]   (10 rounds of 320 buffers)
//
// Run it from the project's root, where the pack's copies find ./shaders/.
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 20;

// Invert's fragment shader (shaders/glsl/invert.frag) with glshader's names
// for the texture, its coordinate and its size, and a vertex shader that
// passes the coordinate on as Invert's quad does: Mesa links stages of one
// GLSL version only, and glshader's own vertex shader has another.
constexpr const char* kQuadForGlshader =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texcoord;\n"
    "varying vec2 v_texcoord;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = a_position;\n"
    "    v_texcoord = a_texcoord;\n"
    "}\n";
constexpr const char* kInvertForGlshader =
    "varying vec2 v_texcoord;\n"
    "uniform sampler2D tex;\n"
    "uniform float width;\n"
    "uniform float height;\n"
    "void main()\n"
    "{\n"
    "    vec2 halfTexel = 0.5 / vec2(width, height);\n"
    "    vec2 inside = clamp(v_texcoord, halfTexel, 1.0 - halfTexel);\n"
    "    vec4 colour = texture2D(tex, inside);\n"
    "    gl_FragColor = vec4(1.0 - colour.rgb, colour.a);\n"
    "}\n";

struct Timing {
    int mBuffers = 0;
    Clock::time_point mFirst;
    Clock::time_point mLast;
};

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer pTiming)
{
    auto* timing = static_cast<Timing*>(pTiming);
    if (++timing->mBuffers == kWarmUp) timing->mFirst = Clock::now();
    timing->mLast = Clock::now();
    return GST_PAD_PROBE_OK;
}

// Frames a second after the warm-up; negative when the pipeline failed.
double framesPerSecond(const std::string& pEffect, int pBuffers, const char* pShader)
{
    const std::string description = "videotestsrc num-buffers=" + std::to_string(pBuffers) +
                                    " ! video/x-raw,format=RGBA,width=1280,height=720,framerate=30/1 ! glupload ! " +
                                    pEffect + " name=effect ! fakesink name=sink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error != nullptr) {
        std::fprintf(stderr, "%s: %s\n", description.c_str(), error->message);
        g_clear_error(&error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return -1;
    }
    if (pShader != nullptr) {
        GstElement* effect = gst_bin_get_by_name(GST_BIN(pipeline), "effect");
        g_object_set(effect, "vertex", kQuadForGlshader, "fragment", pShader, nullptr);
        gst_object_unref(effect);
    }
    Timing timing;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &timing, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 300 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr && !ok) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        std::fprintf(stderr, "%s: %s\n", pEffect.c_str(), failure->message);
        g_clear_error(&failure);
    }
    if (message != nullptr) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!ok || timing.mBuffers <= kWarmUp) return -1;
    const double seconds = std::chrono::duration<double>(timing.mLast - timing.mFirst).count();
    return (timing.mBuffers - kWarmUp) / seconds;
}

double median(std::vector<double> pValues)
{
    std::sort(pValues.begin(), pValues.end());
    return pValues.empty() ? 0 : pValues[pValues.size() / 2];
}

void setUnlessSet(const char* pName, const char* pValue) { setenv(pName, pValue, 0); }

}  // namespace

int main(int pCount, char** pArguments)
{
    const int rounds = pCount > 1 ? std::atoi(pArguments[1]) : 10;
    const int buffers = pCount > 2 ? std::atoi(pArguments[2]) : 320;
    setUnlessSet("GST_PLUGIN_PATH", GST_PLUGIN_DIR);
    setUnlessSet("FFGL_PATH", PLUGIN_DIR);
    setUnlessSet("GST_REGISTRY", REGISTRY_PATH);
    setUnlessSet("GST_GL_PLATFORM", "egl");
    setUnlessSet("GST_GL_WINDOW", "egl-device");
    setUnlessSet("SHADEWEAVERGL_ALERTS", "stderr");
    gst_init(&pCount, &pArguments);

    struct Side {
        const char* mLabel;
        std::string mEffect;
        const char* mShader;
        std::vector<double> mFps;
    };
    std::vector<Side> sides = {{"glshader", "glshader", kInvertForGlshader, {}},
                               {"ffgl-invert", "ffgl-invert", nullptr, {}},
                               {"ffgl-invert upright=false", "ffgl-invert upright=false", nullptr, {}}};
    std::vector<double> uprightRatios, asItIsRatios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> fps(sides.size());
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t side = round % 2 == 0 ? i : sides.size() - 1 - i;  // swapped every round
            fps[side] = framesPerSecond(sides[side].mEffect, buffers, sides[side].mShader);
            if (fps[side] < 0) return 1;
            sides[side].mFps.push_back(fps[side]);
        }
        uprightRatios.push_back(fps[1] / fps[0]);
        asItIsRatios.push_back(fps[2] / fps[0]);
    }
    const double reference = median(sides[0].mFps);
    std::printf("| videotestsrc 1280x720 ! glupload ! ffgl-invert ! fakesink / the same with glshader running "
                "Invert's shader (%d buffers, %d rounds) | %.1f fps | %.1f fps | %.2f |\n",
                buffers, rounds, median(sides[1].mFps), reference, median(uprightRatios));
    std::printf("| the same with ffgl-invert upright=false (GStreamer's texture as it is, no copy) / glshader "
                "| %.1f fps | %.1f fps | %.2f |\n",
                median(sides[2].mFps), reference, median(asItIsRatios));
    gst_deinit();
    return 0;
}
