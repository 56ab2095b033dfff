// Real GStreamer pipelines driven from a test: parsed from gst-launch's
// syntax, played until end of stream or an error on the bus, their frames
// taken from an appsink named "out" (after gldownload, RGBA). Every wait is
// for a bus message or a sample, bounded so that a hang fails the test.
#pragma once

#include <gst/gst.h>

#include <functional>
#include <string>
#include <vector>

#include "ffglhost/Image.h"

namespace gst_test {

using ffglhost::Image;
using ffglhost::Rgba;

// The first error message on a bus: who posted it and what it says.
struct BusError {
    std::string mSource;   // the element's name
    std::string mMessage;  // the error's text
    std::string mDebug;    // its debug text
    bool any() const { return !mMessage.empty(); }
};

struct PipelineRun {
    std::vector<Image> mFrames;  // what appsink "out" received, in order
    BusError mError;             // empty when the pipeline reached end of stream
};

// Plays pDescription to the end (a source with num-buffers, or appsrc).
// pBeforePlay runs on the pipeline before it is set to playing.
PipelineRun runPipeline(const std::string& pDescription,
                        const std::function<void(GstElement*)>& pBeforePlay = {});

// A pipeline fed one frame at a time through appsrc "in" (RGBA, caps taken
// from each frame's size), each result pulled from appsink "out" before the
// next frame goes in, so that a property set between two frames is known
// to act from the second on.
class SteppedPipeline {
public:
    explicit SteppedPipeline(const std::string& pDescription);
    ~SteppedPipeline();

    SteppedPipeline(const SteppedPipeline&) = delete;
    SteppedPipeline& operator=(const SteppedPipeline&) = delete;

    // Pushes pFrame at frame time pIndex / 30 s and waits for what comes
    // out; an empty image when the pipeline posted an error instead.
    Image process(const Image& pFrame, int pIndex);
    GstElement* element(const char* pName) const;  // a new reference's worth: unref it
    const BusError& error() const { return mError; }

private:
    GstElement* mPipeline;
    GstElement* mSource;
    GstElement* mSink;
    BusError mError;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
};

// A frame whose every quarter has its own colour, so that a turned or
// mirrored picture cannot pass for the right one: top left red, top right
// green, bottom left blue, bottom right white, and a grey band across the
// top eighth.
Image asymmetricFrame(std::uint32_t pWidth, std::uint32_t pHeight);

// The largest difference of any channel of any pixel; 256 for another size.
int maxDifference(const Image& pA, const Image& pB);

// Every channel but alpha inverted.
Image inverted(const Image& pImage);

}  // namespace gst_test
