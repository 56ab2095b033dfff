// Where a copy of the library finds its configuration: every copy of the
// same file, under another name, is a plugin of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/ModulePath.h"

namespace pack {

// "." pSeparator "shaders" pSeparator, then the library's file name without
// its directory and cut before its first full stop, then ".ini". The result
// is relative on purpose: it is resolved against the host's current
// directory when the file is opened, not against the library's folder. The
// directory is removed first, so a full stop in a folder name does not count.
//
//     /opt/Effects.Pack/Glow.Blur.so     ->  ./shaders/Glow.ini
//     C:\Hosts\ShadeWeaverGL.dll  ('\')  ->  .\shaders\ShadeWeaverGL.ini
std::string deriveConfigPath(std::string_view pModulePath, char pSeparator = platform::kPathSeparator);

// The copy's own name, as a user sees it in the plugin folder: the file name
// without its directory and its last extension. Alerts and notes call the
// plugin by it while the configuration gives no name. Empty when the module
// path names no file.
//
//     /usr/lib/ffgl/Glow.so              ->  Glow
//     C:\Hosts\Glow.Blur.dll     ('\')  ->  Glow.Blur
std::string deriveCopyName(std::string_view pModulePath, char pSeparator = platform::kPathSeparator);

// The folder that holds the library, exactly as the module path spells it:
// symbolic links on the way stay links, so a plugin folder that is a link
// shows up in alerts under the name the host used. Empty when the module
// path has no folder.
//
//     /home/vj/.ffgl/Glow.Blur.so        ->  /home/vj/.ffgl
//     /Glow.so                           ->  /
std::string deriveLibraryFolder(std::string_view pModulePath, char pSeparator = platform::kPathSeparator);

// The same INI name as deriveConfigPath, in the shaders folder beside the
// library instead of below the current directory; empty without a folder.
//
//     /usr/lib/ffgl/Invert.so            ->  /usr/lib/ffgl/shaders/Invert.ini
std::string deriveConfigPathBesideLibrary(std::string_view pModulePath,
                                          char pSeparator = platform::kPathSeparator);

// A shader path of an INI found beside the library, as the plugin opens it:
// a relative one is taken from pFolder, so that an INI that names
// "shaders/glsl/invert.frag" works below the current directory and beside
// the library alike; an absolute one is kept. On Windows ('\') a path that
// starts with either slash or a drive ("C:") counts as absolute.
std::string resolveAgainstFolder(std::string_view pFolder, std::string_view pPath,
                                 char pSeparator = platform::kPathSeparator);

}  // namespace pack
