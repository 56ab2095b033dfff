// ffgl-host bench: how fast the plugin's frames are, held against the host
// drawing the same textured quad itself through a pass-through program, in
// the same run, context and framebuffer. Every frame ends with glFinish, so
// both numbers are whole frames, not queued commands.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "CommonOptions.h"
#include "InputCount.h"
#include "ParameterSettings.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PassThroughDraw.h"

namespace ffgl_host_tool {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds that pFrames calls of pFrame take, after pWarmup untimed ones.
template <class TFrame>
double timeFrames(std::uint32_t pWarmup, std::uint32_t pFrames, TFrame pFrame)
{
    // pFrame has to end with its own glFinish: the clock is read right after the last call, and
    // work still queued then would go uncounted.
    for (std::uint32_t i = 0; i < pWarmup; ++i) pFrame();
    // Drains whatever is still queued before the clock starts, which matters most when pWarmup is
    // 0 and the set-up work has not been waited for.
    glFinish();
    const Clock::time_point start = Clock::now();
    for (std::uint32_t i = 0; i < pFrames; ++i) pFrame();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void printRate(const char* pLabel, std::uint32_t pFrames, double pSeconds)
{
    // Both figures divide, so neither argument may be 0; runBench refuses a frame count of 0
    // beforehand. 200 frames in 0.5 seconds print as 400.0 fps and 2.500 ms per frame.
    std::printf("%-24s %10.1f fps  (%.3f ms per frame)\n", pLabel, pFrames / pSeconds, 1000.0 * pSeconds / pFrames);
}

}  // namespace

// Times the plugin's frames first and the host's own draw second, with the same renderer, texture
// and frame counts, so that the two times can be compared. The figures are printed only after both
// measurements, so a HostError thrown on the way leaves no partial result.
int runBench(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string sizeText = "1280x720";
    std::string input;
    std::vector<std::string> parameters;
    std::uint32_t frames = 200;
    std::uint32_t warmup = 10;
    bool pot = false;
    double fps = 0.0;
    options.add_options()
        ("size", po::value(&sizeText)->value_name("WxH")->default_value(sizeText), "viewport and input size")
        ("frames", po::value(&frames)->default_value(frames), "timed frames of each kind")
        ("warmup", po::value(&warmup)->default_value(warmup), "untimed frames before each measurement")
        ("input,i", po::value(&input)->value_name("IMG"), "input image (default: a test pattern of --size)")
        ("pot", po::bool_switch(&pot), "allocate the input texture at a power-of-two size")
        ("param,p", po::value(&parameters)->value_name("NAME=VALUE"), "set a parameter, as for render")
        ("fps", po::value(&fps)->value_name("N"), "send the time frame / N (code 20) before every plugin frame, "
                                                 "so that animated effects move as they would");
    HostOptions host(std::cerr);
    host.addTo(options);
    std::string path;
    po::variables_map values;
    if (!parseArguments("bench", "Measures frames per second of process OpenGL (code 17), and of the same\n"
                                 "textured quad drawn by the host itself through a pass-through program, in the\n"
                                 "same run; prints both and their ratio.",
                        pArguments, options, path, values))
        return 0;
    const Size size = parseSize(sizeText, "size");
    if (frames == 0) throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "--frames must be at least 1");
    if (fps < 0) throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "--fps must be above 0");
    // Only the test pattern is made from --size; loadImage is not told of it, so input and
    // viewport may differ in size, and the report prints both.
    const ffglhost::Image image = input.empty() ? ffglhost::makeTestPattern(size.mWidth, size.mHeight)
                                                : ffglhost::loadImage(input);

    // Declared before the renderer and the pass-through draw, which are built on its context:
    // locals are destroyed in reverse order, so the session outlives them.
    ffglhost::HostSession session(path, host.sessionOptions(path));
    const ffgl::Word handle = session.instantiate(size.mWidth, size.mHeight);
    applyParameters(session.plugin(), handle, parameters);
    ffglhost::FrameRenderer renderer(session.context(), size.mWidth, size.mHeight);
    renderer.leaveErrorBeforeFrames(host.leaveGLError());
    const ffglhost::InputTexture texture =
        pot ? ffglhost::InputTexture::withPowerOfTwoSize(image) : ffglhost::InputTexture(image);
    ffglhost::PassThroughDraw passThrough(session.context());
    // A transition gets the one input as both of its own: what it costs is
    // the same.
    const std::vector<const ffglhost::InputTexture*> inputs(std::max(1u, inputCountOf(session).mMinimum), &texture);

    std::uint32_t failed = 0;
    // Counts on through the warm-up, so that time does not jump back when timing starts: with
    // --fps 60 and 10 warm-up frames, the first timed frame is sent 10 / 60, about 0.167 seconds.
    // Without --fps it stays 0 and no time is sent.
    std::uint32_t frame = 0;
    const double pluginSeconds = timeFrames(warmup, frames, [&] {
        if (fps > 0) session.plugin().setTime(handle, frame++ / fps);
        // A failed frame is counted and the loop goes on, so the error can tell how many there
        // were. Warm-up frames count too: a single failure there also ends the run without
        // figures.
        if (!renderer.renderFrame(session.plugin(), handle, inputs)) ++failed;
        glFinish();
    });
    if (failed > 0)
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                  session.pluginLabel() + " answered FF_FAIL to process OpenGL (code 17) in " +
                                      std::to_string(failed) + " frames: see its alerts; the numbers would mean nothing");
    const double hostSeconds = timeFrames(warmup, frames, [&] {
        renderer.beginFrame();
        passThrough.draw(texture);
        glFinish();
    });

    std::printf("bench %s\n  on %s\n  viewport %ux%u, input %ux%u in %ux%u texels, %u frames after %u warm-up frames\n",
                session.pluginLabel().c_str(), session.context().description().c_str(), size.mWidth, size.mHeight,
                texture.record().Width, texture.record().Height, texture.record().HardwareWidth,
                texture.record().HardwareHeight, frames, warmup);
    printRate("plugin process OpenGL", frames, pluginSeconds);
    printRate("host pass-through draw", frames, hostSeconds);
    // Both times cover the same number of frames, so that number cancels out and the fps ratio is
    // the inverse of the ratio of times. With 0.5 seconds for the plugin and 0.1 for the host this
    // prints 0.20 and 5.00x.
    std::printf("%-24s %10.2f  (plugin fps / host fps; its frame takes %.2fx the host's draw)\n", "ratio",
                hostSeconds / pluginSeconds, pluginSeconds / hostSeconds);
    return 0;
}

}  // namespace ffgl_host_tool
