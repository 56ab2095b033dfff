// ffgl-host: runs a FreeFrame GL plugin without a VJ application.
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "Commands.h"
#include "CommonOptions.h"
#include "ffglhost/HostError.h"

namespace {

using namespace ffgl_host_tool;

// One row of the command table. mRun gets the arguments after the command's name and returns the
// exit status of the process.
struct Command {
    const char* mName;
    int (*mRun)(const Arguments&);
    const char* mSummary;
};

// The table drives the usage, the full help and the lookup in main, so a new row appears in all
// three, in this order.
const Command kCommands[] = {
    {"info", runInfo, "show the plugin's records, capabilities and parameters"},
    {"render", runRender, "run the plugin, or a chain, on images or video and write what it draws"},
    {"preview", runPreview, "show the plugin in a window, rebuilt on every save of its INI, shaders or ISF file"},
    {"check", runCheck, "instantiate the plugin and report every alert (for CI)"},
    {"bench", runBench, "frames per second of the plugin against the host's own draw"},
    {"new", runNew, "make a new effect (library copy, INI, shader) in a plugin folder"},
    {"import-isf", runImportIsf, "make a plugin of each ISF file (library copy, INI, the file) in a plugin folder"},
};

void printUsage(std::ostream& pOut)
{
    pOut << "Usage: ffgl-host COMMAND PLUGIN [options]\n"
            "  or:  ffgl-host new NAME [options]\n"
            "  or:  ffgl-host import-isf PATH... [options]\n"
            "  or:  ffgl-host --version | --help | --help-all\n\nCommands:\n";
    for (const Command& command : kCommands) {
        const std::string name = command.mName;
        // Pads the name to 12 columns so that the summaries line up: "info" gets 8 spaces,
        // "import-isf" 2. A name of 12 characters or more still gets one space.
        pOut << "  " << name << std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') << command.mSummary << "\n";
    }
    pOut << "\nffgl-host COMMAND --help shows a command's options, ffgl-host --help-all every\n"
            "command's, ffgl-host --version the version. A PLUGIN given by name alone\n"
            "(Invert) is looked for in $FFGL_PATH, ~/.ffgl, /usr/local/lib/ffgl and /usr/lib/ffgl.\n"
            "Exit status: 0 success, 1 the plugin failed, 2 bad usage, 3 plugin file unusable,\n"
            "4 image unreadable or unwritable, 5 no OpenGL context, 6 host fault.\n";
}

// Standard output goes into pInto while it lives.
class CapturedOutput {
public:
    // rdbuf installs the new buffer and returns the old one, which is kept for the destructor.
    // pInto must outlive this object, since std::cout writes straight into its buffer.
    explicit CapturedOutput(std::ostream& pInto) : mSaved(std::cout.rdbuf(pInto.rdbuf())) {}
    // Restoring here also covers a command that leaves by an exception.
    ~CapturedOutput() { std::cout.rdbuf(mSaved); }
    // A copy would put the saved buffer back a second time, possibly in the middle of a later
    // capture.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    std::streambuf* mSaved;
};

// The usage, then every command's --help under a heading of its own: what
// the manual page is made of. help2man takes a line that ends in ':' above
// an indented one for a sub-section, and a line "Options:" for the start of
// its OPTIONS section, so each command's usage becomes its heading, its
// text is indented below it and its options are captioned with its name.
int printEveryHelp()
{
    printUsage(std::cout);
    for (const Command& command : kCommands) {
        std::ostringstream help;
        {
            // The inner block ends the capture before the loop below prints; otherwise the
            // reworked lines would land in help instead of on the terminal.
            const CapturedOutput captured(help);
            command.mRun({"--help"});
        }

        std::istringstream lines(help.str());
        bool inText = false;
        for (std::string line; std::getline(lines, line);) {
            // Drops the 7 characters of "Usage: " and adds a colon, so "Usage: ffgl-host info
            // PLUGIN" becomes the heading "ffgl-host info PLUGIN:". The lines after it are
            // indented until the first empty one.
            if (line.rfind("Usage: ", 0) == 0) {
                std::cout << "\n" << line.substr(7) << ":\n";
                inText = true;
                continue;
            }
            if (line.empty()) inText = false;
            // Tested after the indent is settled, so a caption that follows an empty line starts
            // at the left margin, as in "Options of render:".
            if (line == "Options:") line = std::string("Options of ") + command.mName + ":";
            std::cout << (inText ? "  " : "") << line << "\n";
        }
    }
    return 0;
}

}  // namespace

int main(int pArgc, char** pArgv)
{
    // Usage that nobody asked for goes to standard error with a failing status; the same text on
    // request goes to standard output with 0. Past this check pArgv[1] exists.
    if (pArgc < 2) {
        printUsage(std::cerr);
        return ffglhost::exitStatusFor(ffglhost::ErrorKind::Usage);
    }
    const std::string name = pArgv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(std::cout);
        return 0;
    }
    if (name == "--help-all") return printEveryHelp();
    if (name == "--version") {
        std::cout << versionLine() << "\n";
        return 0;
    }
    for (const Command& command : kCommands) {
        if (name != command.mName) continue;
        try {
            // Skips the program's and the command's names. With pArgc at least 2 the range is
            // valid, and it is empty when nothing follows the command.
            return command.mRun(Arguments(pArgv + 2, pArgv + pArgc));
        } catch (const ffglhost::HostError& error) {
            std::cerr << "ffgl-host " << name << ": " << error.what() << "\n";
            // The error's kind picks the status, so scripts can tell one failure from another.
            return ffglhost::exitStatusFor(error.kind());
        } catch (const std::exception& error) {
            std::cerr << "ffgl-host " << name << ": unexpected failure: " << error.what() << "\n";
            // Other standard exceptions carry no kind and are all reported as HostGL.
            return ffglhost::exitStatusFor(ffglhost::ErrorKind::HostGL);
        }
    }
    std::cerr << "ffgl-host: unknown command '" << name << "'\n";
    printUsage(std::cerr);
    return ffglhost::exitStatusFor(ffglhost::ErrorKind::Usage);
}
