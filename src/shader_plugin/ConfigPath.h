// Where a copy of the library finds its configuration: every copy of the
// same file, under another name, is a plugin of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/ModulePath.h"

namespace shader_plugin {

// "." pSeparator "shaders" pSeparator, then the library's file name without
// its directory and cut before its first full stop, then ".ini". The result
// is relative on purpose: it is resolved against the host's current
// directory when the file is opened, not against the library's folder. The
// directory is removed first, so a full stop in a folder name does not count.
//
//     /opt/Effects.Pack/Glow.Blur.so     ->  ./shaders/Glow.ini
//     C:\Hosts\ShadeWeaverGL.dll  ('\')  ->  .\shaders\ShadeWeaverGL.ini
std::string deriveConfigPath(std::string_view pModulePath, char pSeparator = platform::kPathSeparator);

}  // namespace shader_plugin
