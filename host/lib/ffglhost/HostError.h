// The one exception type of the host library. Its message is meant for the
// user as it stands: what failed, on which file, and what to do about it.
#pragma once

#include <stdexcept>
#include <string>

namespace ffglhost {

// What went wrong, so that a tool can pick an exit status without parsing
// messages.
enum class ErrorKind {
    PluginFailed,  // the plugin answered FF_FAIL, or refused what the host needs
    Usage,         // a bad command line or argument given by the user
    PluginFile,    // missing file, not a loadable library, or no plugMain
    Image,         // an image that cannot be read or written
    Context,       // no OpenGL context could be created or made current
    HostGL,        // an OpenGL error caused by the host itself: a host bug
};

class HostError : public std::runtime_error {
public:
    HostError(ErrorKind pKind, const std::string& pMessage)
        : std::runtime_error(pMessage), mKind(pKind) {}

    ErrorKind kind() const { return mKind; }

private:
    ErrorKind mKind;
};

// The process exit status that ffgl-host uses for each kind (0 is success).
int exitStatusFor(ErrorKind pKind);

}  // namespace ffglhost
