// ffgl-host render: runs the plugin on images, frame by frame as a host
// does, and writes what it draws as PNG files.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <regex>
#include <vector>

#include "CommonOptions.h"
#include "ParameterSettings.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"

namespace ffgl_host_tool {
namespace {

using Clock = std::chrono::steady_clock;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// The file of frame pIndex (from 1): pOutput itself for a single frame; a
// printf pattern such as out-%03d.png when pOutput has one; otherwise
// "-0001" inserted before the extension.
std::string outputName(const std::string& pOutput, std::uint32_t pIndex, std::uint32_t pCount)
{
    if (pCount == 1) return pOutput;
    // Only one %d or %0Nd is taken as a pattern: the name is a format string.
    static const std::regex kPattern("%0?[0-9]{0,2}d");
    std::smatch match;
    if (std::count(pOutput.begin(), pOutput.end(), '%') == 1 && std::regex_search(pOutput, match, kPattern)) {
        char number[32];
        std::snprintf(number, sizeof number, match.str().c_str(), static_cast<int>(pIndex));
        return match.prefix().str() + number + match.suffix().str();
    }
    const std::size_t slash = pOutput.rfind('/');
    std::size_t dot = pOutput.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = pOutput.size();
    char number[16];
    std::snprintf(number, sizeof number, "-%0*u", pCount >= 10000 ? 8 : 4, pIndex);
    return pOutput.substr(0, dot) + number + pOutput.substr(dot);
}

// A line on standard error once a second after the first second, so that
// only long runs show one; on a terminal it rewrites itself.
class Progress {
public:
    explicit Progress(std::uint32_t pTotal) : mTotal(pTotal), mStart(Clock::now()), mLast(mStart),
                                              mTerminal(isatty(STDERR_FILENO) != 0) {}

    void frameDone(std::uint32_t pDone)
    {
        const Clock::time_point now = Clock::now();
        if (now - mLast < std::chrono::seconds(1) && !(mShown && pDone == mTotal)) return;
        mLast = now;
        mShown = true;
        const double seconds = std::chrono::duration<double>(now - mStart).count();
        std::fprintf(stderr, "%srender: frame %u of %u (%.1f fps)%s", mTerminal ? "\r" : "", pDone, mTotal,
                     pDone / seconds, mTerminal && pDone != mTotal ? "" : "\n");
        std::fflush(stderr);
    }

private:
    std::uint32_t mTotal;
    Clock::time_point mStart;
    Clock::time_point mLast;
    bool mTerminal;
    bool mShown = false;
};

std::string hexList(const std::vector<GLenum>& pErrors)
{
    std::string list;
    for (GLenum error : pErrors) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%s0x%04X", list.empty() ? "" : ", ", error);
        list += hex;
    }
    return list;
}

}  // namespace

int runRender(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::vector<std::string> inputs;
    std::vector<std::string> parameters;
    std::string output;
    std::string sizeText;
    std::uint32_t frames = 0;
    double fps = 30.0;
    bool pot = false;
    options.add_options()
        ("input,i", po::value(&inputs)->value_name("IMG"), "input image; repeat for a sequence")
        ("output,o", po::value(&output)->value_name("IMG"), "output PNG; numbered for several frames")
        ("size", po::value(&sizeText)->value_name("WxH"), "viewport and output size (default: the first input's)")
        ("frames", po::value(&frames)->value_name("N"), "frames to render (default: one per input), "
                                                        "cycling through the inputs")
        ("fps", po::value(&fps)->default_value(fps), "frame rate for the time given to the plugin (code 20)")
        ("pot", po::bool_switch(&pot), "allocate input textures at power-of-two sizes, as many hosts do")
        ("param,p", po::value(&parameters)->value_name("NAME=VALUE"),
         "set a parameter (by name or number) before the first frame, in the units the plugin shows it in");
    HostOptions host(std::cerr);
    host.addTo(options);
    std::string path;
    po::variables_map values;
    if (!parseArguments("render", "Runs the plugin on the input images and writes each frame it draws as PNG.\n"
                                  "Several inputs or --frames give a numbered sequence: out.png becomes\n"
                                  "out-0001.png, out-0002.png...; a pattern such as out-%03d.png is used as given.",
                        pArguments, options, path, values))
        return 0;
    if (output.empty()) throw HostError(ErrorKind::Usage, "no --output given: ffgl-host render PLUGIN -i in.png -o out.png");
    if (fps <= 0) throw HostError(ErrorKind::Usage, "--fps must be above 0");

    // Images first: a typo in a file name should not wait for a context.
    std::vector<ffglhost::Image> images;
    for (const std::string& input : inputs) images.push_back(ffglhost::loadImage(input));
    Size size{0, 0};
    if (!sizeText.empty())
        size = parseSize(sizeText, "size");
    else if (!images.empty())
        size = Size{images.front().width, images.front().height};
    if (frames == 0) frames = images.empty() ? 1 : static_cast<std::uint32_t>(images.size());

    ffglhost::HostSession session(path, host.sessionOptions(path));
    if (images.empty() && session.info().PluginType != ffgl::FF_SOURCE)
        throw HostError(ErrorKind::Usage, session.pluginLabel() + " is an effect: give it an image with --input");
    if (size.width == 0) throw HostError(ErrorKind::Usage, "a source plugin needs --size WxH");

    const ffgl::Word handle = session.instantiate(size.width, size.height);
    applyParameters(session.plugin(), handle, parameters);
    const bool takesTime = session.plugin().getPluginCaps(ffgl::Capability::SetTime) == 1;

    ffglhost::FrameRenderer renderer(session.context(), size.width, size.height);
    renderer.leaveErrorBeforeFrames(host.leaveGLError());
    std::vector<ffglhost::InputTexture> textures;
    for (const ffglhost::Image& image : images)
        textures.push_back(pot ? ffglhost::InputTexture::withPowerOfTwoSize(image) : ffglhost::InputTexture(image));

    Progress progress(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        if (takesTime) session.plugin().setTime(handle, frame / fps);
        bool drawn;
        if (textures.empty())
            drawn = renderer.renderFrame(session.plugin(), handle, std::span<const ffglhost::InputTexture* const>{});
        else
            drawn = renderer.renderFrame(session.plugin(), handle, textures[frame % textures.size()]);
        if (!drawn)
            throw HostError(ErrorKind::PluginFailed, session.pluginLabel() +
                                                         " answered FF_FAIL to process OpenGL (code 17) on frame " +
                                                         std::to_string(frame + 1) + ": see its alerts above");
        if (!renderer.pluginGLErrors().empty())
            std::cerr << "render: frame " << frame + 1 << ": the plugin left OpenGL errors queued: "
                      << hexList(renderer.pluginGLErrors()) << "\n";
        const std::string name = outputName(output, frame + 1, frames);
        ffglhost::savePng(renderer.readPixels(), name);
        if (frames == 1) std::cout << "wrote " << name << " (" << size.width << "x" << size.height << ")\n";
        progress.frameDone(frame + 1);
    }
    if (frames > 1)
        std::cout << "wrote " << frames << " frames of " << size.width << "x" << size.height << ": "
                  << outputName(output, 1, frames) << " to " << outputName(output, frames, frames) << "\n";
    return 0;
}

}  // namespace ffgl_host_tool
