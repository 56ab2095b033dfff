// What the plugin tells the user when a shader file cannot be taken; the
// limits and the reasons are the pack format's (pack/TextFiles.h).
#pragma once

#include <string>

#include "pack/TextFiles.h"
#include "platform/FileRead.h"

namespace shader_plugin {

// The "Can't open shader file" alert for pPath, read with pStatus.
void alertUnreadableShader(const std::string& pPath, platform::FileReadStatus pStatus);

}  // namespace shader_plugin
