/*
 * Turns the words of a render command line into a checked RenderOptions, and later deals the
 * --param settings out to the plugins of a chain. Parsing runs in three steps: -p is rewritten
 * into forms the option parser knows, the parser fills pOptions directly or through local texts
 * and numbers, and those locals are then converted and checked against each other. What the user
 * left out stays an unset optional, so that renderOnce can choose a default from the first input.
 * Dealing out the settings has to wait until the plugins are loaded, because it needs their
 * parameter names. Wrong usage ends in a HostError of kind Usage whose text says what to give
 * instead.
 */
#include "RenderOptions.h"

#include <cmath>
#include <filesystem>
#include <regex>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

using ffglhost::ErrorKind;
using ffglhost::HostError;

namespace {

constexpr const char* kSummary =
    "Runs the plugin, or a chain of plugins each drawing into the next one's input, on images,\n"
    "numbered sequences, videos or standard input, and writes what it draws: PNG or JPEG files,\n"
    "a video, or Y4M or raw RGBA frames on standard output. The output's name chooses the format:\n"
    "out.png (numbered out-0001.png... for several frames, or a pattern such as out-%03d.png),\n"
    "out.jpg, out.mp4, out.mkv, out.mov, out.y4m, out.rgba, or - for standard output (Y4M, or raw\n"
    "RGBA with --format rgba). Inputs: a.png, 'frames/%04d.png', a folder, a video, or - (Y4M, or\n"
    "raw RGBA with --input-size); a transition takes its second input with --input2.\n"
    "Plugins: PLUGIN... or -p PLUGIN, in chain order; -p NAME=VALUE is a --param.";

// "-p X" names a plugin of the chain, except that a NAME=VALUE which is no
// file is a parameter, as -p meant before chains were offered.
Arguments rewritePluginShortOption(const Arguments& pArguments)
{
    Arguments result;
    for (std::size_t i = 0; i < pArguments.size(); ++i) {
        const std::string& argument = pArguments[i];
        std::string value;
        // Takes the following argument whatever it looks like, and steps over it. A -p that ends
        // the line has no value and is too short for the attached form below, so it goes on to the
        // parser unchanged. The attached form turns "-pSepia.so" into "Sepia.so"; "--param" does
        // not match it, since its second character is a dash.
        if (argument == "-p" && i + 1 < pArguments.size())
            value = pArguments[++i];
        else if (argument.size() > 2 && argument.rfind("-p", 0) == 0)
            value = argument.substr(2);
        else {
            result.push_back(argument);
            continue;
        }
        // With an error code, exists() returns false for a path it cannot look up instead of
        // throwing, so such a NAME=VALUE still counts as a parameter.
        std::error_code error;
        if (value.find('=') != std::string::npos && !std::filesystem::exists(value, error)) {
            result.push_back("--param");
            result.push_back(value);
        } else {
            result.push_back(value);  // an operand, in its place among the plugins given bare
        }
    }
    return result;
}

}  // namespace

ffglhost::FrameRate parseFrameRate(const std::string& pText)
{
    // Neither number can start with 0, so the denominator is at least 1, and seven digits at most
    // keep std::stoi within an int.
    static const std::regex kFraction("([1-9][0-9]{0,6})/([1-9][0-9]{0,6})");
    // Three decimals at most make the value times 1000 a whole number, and six digits before the
    // point keep that product below 1000000000, which fits an int.
    static const std::regex kDecimal("[0-9]{1,6}(\\.[0-9]{1,3})?");
    std::smatch match;
    if (std::regex_match(pText, match, kFraction))
        return ffglhost::FrameRate{std::stoi(match[1]), std::stoi(match[2])};
    // The pattern also accepts "0" and "0.000"; the comparison sends them to the error below.
    if (std::regex_match(pText, kDecimal) && std::stod(pText) > 0) {
        const double value = std::stod(pText);
        // "30" and "30.0" both give 30/1. "29.97" gives 29970/1000, which is close to 30000/1001
        // but not equal to it; the exact rate has to be given as a fraction. Rounding matters
        // because 29.97 has no exact double, and cutting off the product could lose one.
        if (value == std::floor(value)) return ffglhost::FrameRate{static_cast<int>(value), 1};
        return ffglhost::FrameRate{static_cast<int>(std::lround(value * 1000)), 1000};
    }
    throw HostError(ErrorKind::Usage, "--fps '" + pText + "' is not a frame rate above 0: give 30, 29.97 or 30000/1001");
}

bool parseRenderOptions(const Arguments& pArguments, RenderOptions& pOptions, HostOptions& pHost)
{
    po::options_description options("Options");
    // Texts stay empty and crf and quality stay -1 when their option is absent; 0 cannot mean
    // that, as it is a valid crf.
    std::string sizeText, inputSizeText, fpsText, formatText;
    int crf = -1, quality = -1;
    std::uint64_t frames = 0;
    options.add_options()
        ("input,i", po::value(&pOptions.mInputs)->value_name("IN"),
         "an image, a numbered sequence ('frames/%04d.png') or folder, a video, or - for standard input; "
         "repeat to play several one after the other")
        ("input2", po::value(&pOptions.mSecondInput)->value_name("IN2"),
         "the first plugin's second input (a transition's endImage), of the same kinds: its frame i goes with "
         "frame i of --input, and it starts again while --input has more")
        ("output,o", po::value(&pOptions.mOutput)->value_name("OUT"), "where to write; its name chooses the format")
        ("format", po::value(&formatText)->value_name("NAME"), "png, jpg, mp4, mkv, mov, y4m or rgba, whatever the name")
        ("size", po::value(&sizeText)->value_name("WxH"), "viewport and output size (default: the first input's, or 640x360 for a source without one)")
        ("input-size", po::value(&inputSizeText)->value_name("WxH"),
         "standard input carries raw RGBA frames of this size (default: Y4M)")
        ("frames", po::value(&frames)->value_name("N"),
         "frames to render (default: every frame of the inputs once); more cycle through them")
        ("fps", po::value(&fpsText)->value_name("RATE"),
         "frame rate of the output and of the time given to the plugin (code 20); default: the first "
         "input's, or 30 for images. Given, frames are retimed to it")
        ("pot", po::bool_switch(&pOptions.mPot), "allocate input textures at power-of-two sizes, as many hosts do")
        ("param", po::value(&pOptions.mParameters)->value_name("NAME=VALUE"),
         "set a parameter (by name or number) before the first frame, in the units the plugin shows it in and "
         "within the range it shows (a switch: on, off, true, false, 1 or 0); NAME=FROM:TO moves it in a straight "
         "line from FROM at the first frame to TO at the last; N:NAME=VALUE sets it on the chain's Nth plugin, "
         "counted from 1")
        ("codec", po::value(&pOptions.mCodec)->value_name("NAME"), "FFmpeg video encoder (default: libx264)")
        ("crf", po::value(&crf)->value_name("N"), "the video encoder's constant rate factor (libx264: 0..51, 23)")
        ("quality", po::value(&quality)->value_name("N"), "JPEG quality 1..100 (90); for video, a fixed quantiser")
        ("threads", po::value(&pOptions.mThreads)->value_name("N"),
         "image writers (default: every core, at most 8; fewer for large frames), or the video encoder's threads "
         "(default: its own choice)")
        ("codec-option", po::value(&pOptions.mCodecOptions)->value_name("NAME=VALUE"),
         "an option of the video encoder, as ffmpeg takes it (libx264: rc-lookahead=10, preset=faster, "
         "x264-params=...); repeat for several")
        ("quiet,q", po::bool_switch(&pOptions.mQuiet), "no progress line")
        ("watch", po::bool_switch(&pOptions.mWatch),
         "render again after every save of the plugin's INI, of a shader it lists or of its ISF file");
    pHost.addTo(options);
    po::variables_map values;
    if (!parseArguments("render", kSummary, rewritePluginShortOption(pArguments), options, pOptions.mPlugins, values))
        return false;

    // The checks start after the return for --help, so help can be asked for without an --output.
    if (pOptions.mOutput.empty())
        throw HostError(ErrorKind::Usage, "no --output given: ffgl-host render PLUGIN -i in.png -o out.png");
    pOptions.mFormat = ffglhost::chooseOutputFormat(pOptions.mOutput, formatText);
    // Needs the format settled above: "-" together with --format png gets this far as an image
    // format.
    if (pOptions.mOutput == "-" && ffglhost::isImageFormat(pOptions.mFormat))
        throw HostError(ErrorKind::Usage, "standard output takes y4m or rgba frames, not image files: give -o out.png");
    if (!sizeText.empty()) pOptions.mSize = parseSize(sizeText, "size");
    if (!inputSizeText.empty()) pOptions.mRawInputSize = parseSize(inputSizeText, "input-size");
    if (!fpsText.empty()) pOptions.mFps = parseFrameRate(fpsText);
    // Asks the parser whether --frames was given, since the variable is 0 both without the option
    // and with "--frames 0", and the latter is an error.
    if (values.count("frames")) {
        if (frames == 0) throw HostError(ErrorKind::Usage, "--frames must be at least 1");
        pOptions.mFrames = frames;
    }
    // front() is reached when an '=' was found, so the setting is not empty there. "preset="
    // passes with an empty value; "=faster" does not.
    for (const std::string& setting : pOptions.mCodecOptions)
        if (setting.find('=') == std::string::npos || setting.front() == '=')
            throw HostError(ErrorKind::Usage, "--codec-option '" + setting + "' is not NAME=VALUE: give rc-lookahead=10");
    if (crf >= 0) pOptions.mCrf = crf;
    if (quality >= 0) pOptions.mQuality = quality;
    // Counts "-" over both options: "-i - -i -" and "-i - --input2 -" each give 2 and are refused.
    if (std::count(pOptions.mInputs.begin(), pOptions.mInputs.end(), "-") + (pOptions.mSecondInput == "-" ? 1 : 0) > 1)
        throw HostError(ErrorKind::Usage, "standard input can be read once: give - only once, to -i or to --input2");
    // renderOnce opens the second input when there is a first one, so without this check a lone
    // --input2 would be silently ignored.
    if (!pOptions.mSecondInput.empty() && pOptions.mInputs.empty())
        throw HostError(ErrorKind::Usage, "--input2 is a second input beside the first: give the first with --input");
    return true;
}

// instantiateChain calls this once for each link with the same full list, and each call picks out
// one link's share in the order given. A prefix naming no link therefore throws as early as the
// call for the first link.
std::vector<std::string> parametersForLink(const std::vector<std::string>& pParameters, std::size_t pLink,
                                           const std::vector<std::string>& pLabels,
                                           const std::vector<std::vector<std::string>>& pParameterNames)
{
    // Digits and a colon before the '=': a parameter's number is followed by
    // the '=' itself, and a value's colons come after it.
    static const std::regex kLinkPrefix("([0-9]{1,9}):([^=].*)");
    // "2:Amount=0.5" matches as link 2 and "Amount=0.5". "3=0:1" does not, because '=' follows the
    // digits, so it stays parameter 3 moving from 0 to 1. Nine digits at most keep std::stoul from
    // overflowing.
    const std::size_t links = pLabels.size();
    std::vector<std::string> mine;
    for (const std::string& setting : pParameters) {
        std::smatch match;
        if (std::regex_match(setting, match, kLinkPrefix)) {
            const std::size_t link = std::stoul(match[1]);
            if (link == 0 || link > links) {
                std::string chain;
                for (std::size_t i = 0; i < links; ++i)
                    chain += (i == 0 ? "" : ", ") + std::to_string(i + 1) + " " + pLabels[i];
                throw HostError(ErrorKind::Usage,
                                "--param " + setting + ": N counts the chain's plugins from 1, and the chain has " +
                                    std::to_string(links) + (links == 1 ? " plugin: " : " plugins: ") + chain);
            }
            // N counts from 1 and pLink from 0, so "2:Amount=0.5" belongs to pLink 1. The prefix
            // is dropped, leaving a plain NAME=VALUE. A setting for another link is skipped too,
            // and never reaches the search by name.
            if (link == pLink + 1) mine.push_back(match[2]);
            continue;
        }
        // Without an '=' the whole setting is taken as the name.
        const std::string name = setting.substr(0, setting.find('='));
        // Stays 0 when no name matches, which is also how a setting by number such as "3=0.5"
        // normally reaches the first plugin; a later plugin's parameter needs "2:3=0.5".
        std::size_t owner = 0;
        for (std::size_t link = 0; link < pParameterNames.size(); ++link)
            if (std::find(pParameterNames[link].begin(), pParameterNames[link].end(), name) !=
                pParameterNames[link].end()) {
                owner = link;
                // The earliest link wins when several plugins share a name, so a later one can be
                // set by that name only with its prefix.
                break;
            }
        // The owner does not depend on pLink, so over the calls for a whole chain a setting
        // without a prefix is handed out exactly once.
        if (owner == pLink) mine.push_back(setting);
    }
    return mine;
}

}  // namespace ffgl_host_tool
