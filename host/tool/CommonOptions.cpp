/*
 * Turns a command line into checked operands, option values and the settings of a host session,
 * and formats alerts as text. The four public parsers all go through parseOperands, which stores
 * the values, answers --help and --version itself, and turns Boost's errors into Usage errors.
 * HostOptions takes part by binding its fields as option targets: addTo has to run before the
 * parse and sessionOptions after it. The callbacks that sessionOptions hands out keep using the
 * HostOptions object, whose alert count runs on across sessions.
 */
#include "CommonOptions.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <regex>

#include "Diagnostics.h"
#include "PluginSearch.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {

using ffglhost::ErrorKind;
using ffglhost::HostError;

std::string versionLine() { return std::string("ffgl-host ") + SHADEWEAVER_VERSION; }

Size parseSize(const std::string& pText, const char* pOption)
{
    // Both numbers run from 1 to 99999, so zero, signs and leading zeros are refused and
    // std::stoul cannot overflow below. The whole text has to match: "640x480" gives 640 and 480,
    // "640x480px" is refused.
    static const std::regex kPattern("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");
    std::smatch match;
    if (!std::regex_match(pText, match, kPattern))
        throw HostError(ErrorKind::Usage, std::string("--") + pOption + " '" + pText +
                                              "' is not a size: give WIDTHxHEIGHT in pixels, for example 640x480");
    return Size{static_cast<std::uint32_t>(std::stoul(match[1])), static_cast<std::uint32_t>(std::stoul(match[2]))};
}

// The stream is held by reference, so it has to outlive this object and the sessions that report
// alerts through it.
HostOptions::HostOptions(std::ostream& pAlertOut, bool pAlwaysCapture)
    : mAlertOut(pAlertOut), mAlwaysCapture(pAlwaysCapture) {}

// The options write straight into this object's fields when the parse notifies, so the object has
// to stay in place until then.
void HostOptions::addTo(po::options_description& pOptions)
{
    po::options_description host("Host options");
    host.add_options()
        ("glx", po::bool_switch(&mGlx), "use a GLX context on an X display instead of surfaceless EGL")
        ("display", po::value(&mDisplay)->value_name("NAME"), "X display for --glx (default: $DISPLAY)")
        ("init-first", po::bool_switch(&mInitFirst), "call initialise (code 1) before get info and capabilities")
        ("init-without-context", po::bool_switch(&mInitWithoutContext),
         "call initialise (code 1) before any OpenGL context exists")
        ("leave-gl-error", po::bool_switch(&mLeaveGLError),
         "leave an OpenGL error (invalid value) queued before every frame, as some hosts do")
        ("trace", po::bool_switch(&mTrace), "print every plugMain call and its reply");
    // Where the option is not offered, mAlerts keeps its initial "capture" and still passes the
    // test in sessionOptions.
    if (!mAlwaysCapture)
        host.add_options()
            ("alerts", po::value(&mAlerts)->value_name("capture|plugin")->default_value("capture"),
             "capture: print the plugin's alerts here; plugin: let it show them its own way");
    // Boost copies the group here, so an option added to it later would not be known to pOptions.
    pOptions.add(host);
}

// Boost accepts any text for --alerts, so its value is checked here, before a session exists.
ffglhost::SessionOptions HostOptions::sessionOptions(const std::string& pPluginPath)
{
    if (mAlerts != "capture" && mAlerts != "plugin")
        throw HostError(ErrorKind::Usage, "--alerts '" + mAlerts + "' is neither capture nor plugin");

    ffglhost::SessionOptions options;
    // Naming a display is enough to choose GLX: "--display :1" works without --glx.
    options.mContext = mGlx || !mDisplay.empty() ? ffglhost::ContextKind::Glx : ffglhost::ContextKind::Egl;
    options.mDisplay = mDisplay;
    options.mInitialiseFirst = mInitFirst;
    options.mInitialiseWithoutContext = mInitWithoutContext;
    options.mCaptureAlerts = mAlwaysCapture || mAlerts == "capture";

    // Only the part after the last slash is shown: "/tmp/a/Blur.so" becomes "Blur.so", and a path
    // without a slash stays whole.
    const std::size_t slash = pPluginPath.rfind('/');
    const std::string file = slash == std::string::npos ? pPluginPath : pPluginPath.substr(slash + 1);
    // The callback captures this, so this object has to outlive the session. The path and file
    // name are captured by value, as the callback runs after this function has returned.
    options.mOnAlert = [this, file, pPluginPath](const ffglhost::Alert& pAlert) {
        ++mAlertCount;
        // The plugin's sources are looked up again for each alert. The flush puts the alert out at
        // once, even if the plugin then brings the process down.
        mAlertOut << "alert " << mAlertCount << " from " << file << ": "
                  << describeAlert(pAlert, findPluginSources(pPluginPath)) << std::flush;
    };
    if (mTrace)
        options.mOnCall = [file](const ffglhost::CallRecord& pCall) {
            std::fprintf(stderr, "trace %s: code %2u %-24s input 0x%" PRIxPTR " instance 0x%" PRIxPTR
                                 " -> 0x%" PRIxPTR "\n",
                         file.c_str(), pCall.mCode, ffglhost::codeName(pCall.mCode), pCall.mInput, pCall.mInstance,
                         pCall.mReply);
        };
    return options;
}

namespace {

// Boost writes its messages by putting the option or value in place of
// %placeholders%, and loops for ever when what it puts in holds one itself
// ("--a%value%"). Arguments with a '%' are therefore explained by parsing a
// copy with every '%' as a control byte they do not hold, which fails the
// same way, and putting the '%' back into the message.
template <class TParse>
std::string describeUsageError(const po::error& pError, const Arguments& pArguments, const TParse& pParse)
{
    // The arguments are only searched for single characters, so joining them without separators
    // loses nothing.
    std::string joined;
    for (const std::string& argument : pArguments) joined += argument;
    if (joined.find('%') == std::string::npos) return pError.what();
    // Looks for a control byte that occurs in no argument, so that turning it back into '%' cannot
    // alter other text. "--a%value%" is parsed as the same word with byte 1 in place of each '%'.
    for (char standIn = '\x01'; standIn < '\x20'; ++standIn) {
        if (joined.find(standIn) != std::string::npos) continue;
        Arguments masked = pArguments;
        for (std::string& argument : masked) std::replace(argument.begin(), argument.end(), '%', standIn);
        try {
            // The repeat parse stores into a map of its own, leaving the caller's alone.
            po::variables_map scratch;
            pParse(masked, scratch);
        } catch (const po::error& pMaskedError) {
            std::string message = pMaskedError.what();
            std::replace(message.begin(), message.end(), standIn, '%');
            return message;
        }
        break;
    }
    // Reached when every control byte tried occurs in the arguments, or when the masked copy
    // parses without an error. Boost's own message is not asked for, as building it might not end.
    return "the command line is not valid";
}

// The operands (positional arguments) of a command, shown in its usage as
// pOperand; at least one.
bool parseOperands(const char* pCommand, const char* pOperand, const char* pSummary, const Arguments& pArguments,
                   po::options_description& pOptions, std::vector<std::string>& pValues, po::variables_map& pMap)
{
    // These go into the caller's description so that the help lists them, and before it is copied
    // into "all", which would otherwise not know them.
    pOptions.add_options()("help,h", "show this help")("version", "show ffgl-host's version");
    po::options_description all;
    all.add(pOptions);
    // The operand option is added to "all" only: the parser needs a name for positional words, but
    // the help printed from pOptions does not show it. The -1 below lets it take any number of
    // them.
    all.add_options()("operand", po::value(&pValues));
    po::positional_options_description positional;
    positional.add("operand", -1);

    const auto parse = [&](const Arguments& pWords, po::variables_map& pInto) {
        po::store(po::command_line_parser(pWords).options(all).positional(positional).run(), pInto);
        // Fills the variables bound to the options, pValues among them; store alone only fills the
        // map.
        po::notify(pInto);
    };
    try {
        parse(pArguments, pMap);
    } catch (const po::error& error) {
        throw HostError(ErrorKind::Usage, describeUsageError(error, pArguments, parse) + "; see ffgl-host " +
                                              pCommand + " --help");
    }
    // Help and version are answered before operands are demanded, so "--help" alone works. An
    // invalid option still fails first, and help wins when both are given.
    if (pMap.count("help")) {
        std::cout << "Usage: ffgl-host " << pCommand << " " << pOperand << " [options]\n" << pSummary << "\n\n"
                  << pOptions;
        return false;
    }
    if (pMap.count("version")) {
        std::cout << versionLine() << "\n";
        return false;
    }
    // An empty first operand, as from an unset shell variable in quotes, counts as none given.
    if (pValues.empty() || pValues.front().empty()) {
        std::string what = pOperand;
        // "PLUGIN" is shown as "no plugin given". The unsigned char parameter matters because
        // std::tolower is undefined for negative values.
        std::transform(what.begin(), what.end(), what.begin(), [](unsigned char pC) { return std::tolower(pC); });
        throw HostError(ErrorKind::Usage, "no " + what + " given: ffgl-host " + pCommand + " " + pOperand +
                                              " [options]; see ffgl-host " + pCommand + " --help");
    }
    return true;
}

}  // namespace

// Collects any number of operands first, so that a surplus is reported with its count. pValue is
// written only on success; front() is valid because parseOperands returns true only with at least
// one operand.
bool parseOneOperand(const char* pCommand, const char* pOperand, const char* pSummary, const Arguments& pArguments,
                     po::options_description& pOptions, std::string& pValue, po::variables_map& pValues)
{
    std::vector<std::string> operands;
    if (!parseOperands(pCommand, pOperand, pSummary, pArguments, pOptions, operands, pValues)) return false;
    if (operands.size() > 1)
        throw HostError(ErrorKind::Usage, std::string("ffgl-host ") + pCommand + " takes one " + pOperand + ", not " +
                                              std::to_string(operands.size()) + "; see ffgl-host " + pCommand +
                                              " --help");
    pValue = operands.front();
    return true;
}

bool parseOperandList(const char* pCommand, const char* pOperand, const char* pSummary, const Arguments& pArguments,
                      po::options_description& pOptions, std::vector<std::string>& pValues, po::variables_map& pMap)
{
    return parseOperands(pCommand, pOperand, pSummary, pArguments, pOptions, pValues, pMap);
}

// The vector argument selects the overload below, which looks up each plugin before the count is
// checked here.
bool parseArguments(const char* pCommand, const char* pSummary, const Arguments& pArguments,
                    po::options_description& pOptions, std::string& pPlugin, po::variables_map& pValues)
{
    std::vector<std::string> plugins;
    if (!parseArguments(pCommand, pSummary, pArguments, pOptions, plugins, pValues)) return false;
    if (plugins.size() > 1)
        throw HostError(ErrorKind::Usage, std::string("ffgl-host ") + pCommand + " takes one plugin, not " +
                                              std::to_string(plugins.size()) + "; see ffgl-host " + pCommand +
                                              " --help");
    pPlugin = plugins.front();
    return true;
}

bool parseArguments(const char* pCommand, const char* pSummary, const Arguments& pArguments,
                    po::options_description& pOptions, std::vector<std::string>& pPlugins,
                    po::variables_map& pValues)
{
    if (!parseOperands(pCommand, "PLUGIN", pSummary, pArguments, pOptions, pPlugins, pValues)) return false;
    // Each name is replaced in place by what findPlugin returns, so callers no longer see what was
    // typed.
    for (std::string& plugin : pPlugins) plugin = findPlugin(plugin, std::cerr);
    return true;
}

// Shows the log as it stands, without the quoted source lines that describeAlert adds.
std::string formatAlert(const ffglhost::Alert& pAlert)
{
    // Info logs end with a newline of their own; it adds no line.
    std::string shown = pAlert.mCaption + "\n";
    // "a\nb\n" gives two lines: start reaches 4, the size, and the loop ends. The test for start
    // == 0 lets an empty text through once, giving one blank indented line.
    std::size_t start = 0;
    while (start < pAlert.mText.size() || start == 0) {
        const std::size_t end = pAlert.mText.find('\n', start);
        shown += "    " + pAlert.mText.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return shown;
}

}  // namespace ffgl_host_tool
