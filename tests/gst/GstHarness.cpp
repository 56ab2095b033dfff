/*
 * Plays GStreamer pipelines for the tests and turns their output into Image values that can be
 * compared. runPipeline plays a description to its end while an appsink callback gathers frames on
 * the streaming thread; SteppedPipeline pushes one buffer and polls for its result before it
 * returns. Both go through the same parsing, frame copying and error reading, so failures and
 * pixels come out alike. The picture functions at the end build, compare and invert images without
 * touching GStreamer.
 */
#include "GstHarness.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <gtest/gtest.h>

namespace gst_test {
namespace {

// Long enough for llvmpipe on a loaded machine to compile and draw; a
// pipeline that takes longer has hung.
constexpr GstClockTime kPatience = 120 * GST_SECOND;

// Copies row by row, because GStreamer may pad a row to a stride wider than width * 4 while Image
// is tightly packed. Expects four bytes a pixel in plane 0, as RGBA has. Gives an empty image when
// the caps are not raw video or the buffer cannot be mapped.
Image imageOf(GstSample* pSample)
{
    Image image;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(pSample))) return image;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(pSample), GST_MAP_READ)) return image;
    image.mWidth = static_cast<std::uint32_t>(GST_VIDEO_INFO_WIDTH(&info));
    image.mHeight = static_cast<std::uint32_t>(GST_VIDEO_INFO_HEIGHT(&info));
    image.mPixels.resize(std::size_t{image.mWidth} * image.mHeight * 4);
    const auto* data = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    for (std::uint32_t y = 0; y < image.mHeight; ++y)
        std::memcpy(&image.mPixels[std::size_t{y} * image.mWidth * 4], data + std::size_t(y) * stride, image.mWidth * 4);
    gst_video_frame_unmap(&frame);
    return image;
}

// gst_message_parse_error hands over the error and the debug text, so both are freed once BusError
// holds its own strings. The debug text may be null, which becomes an empty string.
BusError errorOf(GstMessage* pMessage)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(pMessage, &error, &debug);
    BusError found{GST_MESSAGE_SRC_NAME(pMessage), error != nullptr ? error->message : "", debug != nullptr ? debug : ""};
    g_clear_error(&error);
    g_free(debug);
    return found;
}

// Null, with a failure, for a description that does not parse whole.
GstElement* parse(const std::string& pDescription)
{
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(pDescription.c_str(), &error);
    if (error == nullptr) return pipeline;
    ADD_FAILURE() << pDescription << ": " << error->message;
    g_clear_error(&error);
    // gst_parse_launch can return a partly built pipeline along with an error, so a non-null
    // result is no proof of success and has to be released here.
    if (pipeline != nullptr) gst_object_unref(pipeline);
    return nullptr;
}

// Shared by the streaming thread, which runs onSample, and the test's thread in runPipeline; mLock
// guards mFrames while the pipeline plays.
struct Collected {
    std::mutex mLock;
    std::vector<Image> mFrames;
};

// The pixels are copied out before the lock is taken, so the lock covers only the push_back.
GstFlowReturn onSample(GstAppSink* pSink, gpointer pCollected)
{
    auto* collected = static_cast<Collected*>(pCollected);
    GstSample* sample = gst_app_sink_pull_sample(pSink);
    if (sample == nullptr) return GST_FLOW_EOS;
    Image image = imageOf(sample);
    gst_sample_unref(sample);
    const std::lock_guard<std::mutex> lock(collected->mLock);
    collected->mFrames.push_back(std::move(image));
    return GST_FLOW_OK;
}

std::uint8_t inverse(std::uint8_t pLevel) { return static_cast<std::uint8_t>(255 - pLevel); }

}  // namespace

PipelineRun runPipeline(const std::string& pDescription, const std::function<void(GstElement*)>& pBeforePlay)
{
    PipelineRun run;
    GstElement* pipeline = parse(pDescription);
    if (pipeline == nullptr) {
        run.mError = BusError{"(the test)", "the pipeline does not parse", pDescription};
        return run;
    }
    Collected collected;
    // The sink is optional: without an element named out the pipeline still plays, and mFrames
    // stays empty.
    if (GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out")) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &collected, nullptr);
        gst_object_unref(sink);
    }
    if (pBeforePlay) pBeforePlay(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, kPatience, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message == nullptr)
        run.mError = BusError{"(the test)", "no end of stream or error within the time allowed", pDescription};
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        run.mError = errorOf(message);
    if (message != nullptr) gst_message_unref(message);
    gst_object_unref(bus);
    // Going to NULL stops the streaming threads, so onSample cannot run after it. Only then may
    // mFrames be moved without the lock and collected go out of scope.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    run.mFrames = std::move(collected.mFrames);
    return run;
}

// mPipeline has to be initialised first, as both lookups read it. If either element is missing the
// pipeline is never set to playing, and process returns empty images.
SteppedPipeline::SteppedPipeline(const std::string& pDescription)
    : mPipeline(parse(pDescription)),
      mSource(mPipeline != nullptr ? gst_bin_get_by_name(GST_BIN(mPipeline), "in") : nullptr),
      mSink(mPipeline != nullptr ? gst_bin_get_by_name(GST_BIN(mPipeline), "out") : nullptr)
{
    if (mSource == nullptr || mSink == nullptr) {
        ADD_FAILURE() << "the pipeline needs an appsrc named in and an appsink named out: " << pDescription;
        return;
    }
    // appsrc counts in bytes by default; the timestamps process puts on its buffers need a time
    // segment.
    g_object_set(mSource, "format", GST_FORMAT_TIME, nullptr);
    gst_element_set_state(mPipeline, GST_STATE_PLAYING);
}

// An element must be in the NULL state before its last reference goes. mSource and mSink hold
// references of their own from gst_bin_get_by_name, apart from the pipeline's.
SteppedPipeline::~SteppedPipeline()
{
    if (mPipeline == nullptr) return;
    gst_element_set_state(mPipeline, GST_STATE_NULL);
    if (mSource != nullptr) gst_object_unref(mSource);
    if (mSink != nullptr) gst_object_unref(mSink);
    gst_object_unref(mPipeline);
}

GstElement* SteppedPipeline::element(const char* pName) const
{
    return gst_bin_get_by_name(GST_BIN(mPipeline), pName);
}

// Once an error is stored, each later call returns an empty image at once. Caps are set for the
// first frame, since the stored size starts at 0 x 0, and again whenever the size changes.
Image SteppedPipeline::process(const Image& pFrame, int pIndex)
{
    if (mSource == nullptr || mSink == nullptr || mError.any()) return {};
    if (pFrame.mWidth != mWidth || pFrame.mHeight != mHeight) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width", G_TYPE_INT,
                                            static_cast<int>(pFrame.mWidth), "height", G_TYPE_INT,
                                            static_cast<int>(pFrame.mHeight), "framerate", GST_TYPE_FRACTION, 30, 1,
                                            nullptr);
        gst_app_src_set_caps(GST_APP_SRC(mSource), caps);
        gst_caps_unref(caps);
        mWidth = pFrame.mWidth;
        mHeight = pFrame.mHeight;
    }
    GstBuffer* buffer = gst_buffer_new_memdup(pFrame.mPixels.data(), pFrame.mPixels.size());
    // Scaling the index itself keeps rounding from adding up: frame 15 is at exactly 500000000 ns,
    // where 15 steps of 33333333 ns would fall 5 ns short.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(static_cast<guint64>(pIndex), GST_SECOND, 30);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, 30);
    // The push takes over the buffer's reference, so there is no unref here.
    gst_app_src_push_buffer(GST_APP_SRC(mSource), buffer);

    // A sample, or an error on the bus, whichever comes first.
    GstBus* bus = gst_element_get_bus(mPipeline);
    Image result;
    // Neither wait can watch both the sink and the bus, so they are polled in turns of up to a
    // tenth of a second, at most 1200 rounds. The sink is asked first, so a frame wins over an
    // error posted in the same round.
    for (GstClockTime waited = 0; waited < kPatience && result.mPixels.empty(); waited += GST_SECOND / 10) {
        if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(mSink), GST_SECOND / 10)) {
            result = imageOf(sample);
            gst_sample_unref(sample);
        } else if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            mError = errorOf(message);
            gst_message_unref(message);
            break;
        }
    }
    gst_object_unref(bus);
    // A timeout is kept as an error too, so that the next call fails at once instead of waiting
    // again.
    if (result.mPixels.empty() && !mError.any()) mError = BusError{"(the test)", "no frame came out in time", ""};
    return result;
}

// At 16 x 16, rows 0 and 1 are grey, rows 2 to 7 red then green, and rows 8 to 15 blue then white,
// changing at column 8. Below 8 rows, pHeight / 8 is 0 and there is no band.
Image asymmetricFrame(std::uint32_t pWidth, std::uint32_t pHeight)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x) {
            const bool right = x >= pWidth / 2, bottom = y >= pHeight / 2;
            Rgba colour = !bottom ? (right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255})
                                  : (right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255});
            if (y < pHeight / 8) colour = Rgba{128, 128, 128, 255};
            image.set(x, y, colour);
        }
    return image;
}

// 256 is one more than two channels can differ by, so an empty image from a failed run cannot pass
// a tolerance check against a real frame.
int maxDifference(const Image& pA, const Image& pB)
{
    if (pA.mWidth != pB.mWidth || pA.mHeight != pB.mHeight) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < pA.mPixels.size(); ++i)
        largest = std::max(largest, std::abs(int(pA.mPixels[i]) - int(pB.mPixels[i])));
    return largest;
}

Image inverted(const Image& pImage)
{
    Image result = pImage;
    for (std::size_t i = 0; i < result.mPixels.size(); ++i)
        if (i % 4 != 3) result.mPixels[i] = inverse(result.mPixels[i]);
    return result;
}

}  // namespace gst_test
