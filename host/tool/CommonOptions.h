// What the subcommands share: the host options (context, call order,
// alerts, tracing), sizes on the command line, and how alerts and calls are
// shown to the user.
#pragma once

#include <boost/program_options.hpp>

#include <cstdint>
#include <ostream>
#include <string>

#include "Commands.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/HostSession.h"

namespace ffgl_host_tool {

namespace po = boost::program_options;

struct Size {
    std::uint32_t mWidth;
    std::uint32_t mHeight;
};

// "ffgl-host 1.0": the project's version, as --version prints it for the
// tool and for every command.
std::string versionLine();

// "640x480"; throws HostError (Usage) for anything else.
Size parseSize(const std::string& pText, const char* pOption);

// --glx, --display, --init-first, --init-without-context, --leave-gl-error,
// --alerts, --trace.
class HostOptions {
public:
    // Alerts are printed to pAlertOut as they arrive. With pAlwaysCapture
    // the --alerts option is not offered: check always captures.
    explicit HostOptions(std::ostream& pAlertOut, bool pAlwaysCapture = false);

    void addTo(po::options_description& pOptions);
    // The session options after parsing; alerts and traced calls are printed
    // to standard error, prefixed with the plugin's file name.
    ffglhost::SessionOptions sessionOptions(const std::string& pPluginPath);

    int alertCount() const { return mAlertCount; }
    // --leave-gl-error: for the commands that draw frames.
    bool leaveGLError() const { return mLeaveGLError; }

private:
    std::ostream& mAlertOut;
    bool mAlwaysCapture;
    bool mGlx = false;
    std::string mDisplay;
    bool mInitFirst = false;
    bool mInitWithoutContext = false;
    std::string mAlerts = "capture";
    bool mTrace = false;
    bool mLeaveGLError = false;
    int mAlertCount = 0;
};

// Parses pArguments with one positional operand, shown in messages as
// pOperand ("NAME"); prints help and returns false for --help, and the
// version for --version. Throws
// HostError (Usage) for bad or missing arguments.
bool parseOneOperand(const char* pCommand, const char* pOperand, const char* pSummary, const Arguments& pArguments,
                     po::options_description& pOptions, std::string& pValue, po::variables_map& pValues);

// The same with one or more operands, none of them looked up.
bool parseOperandList(const char* pCommand, const char* pOperand, const char* pSummary, const Arguments& pArguments,
                      po::options_description& pOptions, std::vector<std::string>& pValues,
                      po::variables_map& pMap);

// Parses pArguments with one positional PLUGIN, a path or a name found in
// the plugin folders (findPlugin); prints help and returns false for
// --help. Throws HostError (Usage) for bad or missing arguments.
bool parseArguments(const char* pCommand, const char* pSummary, const Arguments& pArguments,
                    po::options_description& pOptions, std::string& pPlugin, po::variables_map& pValues);
// The same for commands that take one or more PLUGIN arguments.
bool parseArguments(const char* pCommand, const char* pSummary, const Arguments& pArguments,
                    po::options_description& pOptions, std::vector<std::string>& pPlugins,
                    po::variables_map& pValues);

// One alert as the user sees it: the caption, then the text indented.
std::string formatAlert(const ffglhost::Alert& pAlert);

}  // namespace ffgl_host_tool
