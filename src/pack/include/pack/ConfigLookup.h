// Which configuration file a copy of the library reads. Below the host's
// current directory first, as every setup before this one expects; beside
// the library only when that file is not there, so that a host started from
// a desktop menu, in the home folder or in /, still finds the INI that was
// installed with the plugin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/ConfigFile.h"

namespace pack {

// Why no INI was looked for beside the library.
enum class BesideLibrary {
    Looked,            // it was, after the current directory's
    SomethingHere,     // something is at the current directory's path: that is what to fix
    FolderIsCurrent,   // the library's folder is the current directory
    FolderUnknown,     // the library's path was not known whole
};

struct FoundConfiguration {
    // What the file taken gives; CannotOpen when no place gave a file.
    ConfigurationResult mResult;
    // Every INI path looked at, in order; the last one is the file taken.
    std::vector<std::string> mTried;
    BesideLibrary mBeside = BesideLibrary::Looked;
    std::string mLibraryFolder;  // as the library's path spells it; empty when not known
};

// ./shaders/<name>.ini when anything is at that path (a file that then
// cannot be opened is reported as such, not passed over); otherwise
// shaders/<name>.ini in the library's own folder, unless that folder is the
// current directory itself or is not known (pModulePathIsWhole false). The
// shader paths of a file found beside the library are resolved against the
// library's folder (resolveAgainstFolder); those of ./shaders/ stay as
// written, relative to the current directory.
FoundConfiguration findConfiguration(std::string_view pModulePath, bool pModulePathIsWhole);

// The text of the "Can't open ini file" alert: the path looked at first, as
// it has always been, then every other one and where the INI may go. A path
// with something unusable at it stands alone: that thing is what to fix.
std::string describeUnopenedConfiguration(const FoundConfiguration& pFound);

}  // namespace pack
