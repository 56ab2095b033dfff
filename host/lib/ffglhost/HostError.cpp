/*
 * Gives each error kind its own exit status from 1 to 6; a value outside the enum falls through to
 * 1.
 */
#include "ffglhost/HostError.h"

namespace ffglhost {

int exitStatusFor(ErrorKind pKind)
{
    switch (pKind) {
    case ErrorKind::PluginFailed: return 1;
    case ErrorKind::Usage:        return 2;
    case ErrorKind::PluginFile:   return 3;
    case ErrorKind::Image:        return 4;
    case ErrorKind::Context:      return 5;
    case ErrorKind::HostGL:       return 6;
    }
    return 1;
}

}  // namespace ffglhost
