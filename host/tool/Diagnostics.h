// What an alert means in the user's files. Mesa's compile log says where as
// "0:LINE(COLUMN): error: ..."; the alert's caption is the shader's path, so
// the line can be quoted with a caret under the column. A link log names no
// file at all, so the files that were linked are added.
#pragma once

#include <string>
#include <vector>

#include "PluginSources.h"
#include "ffglhost/AlertCapture.h"

namespace ffgl_host_tool {

// The alert's text as lines, each log line that points into the shader
// followed by that source line and a caret; for "Linker Error", a last line
// listing the linked files.
std::vector<std::string> explainedAlertLines(const ffglhost::Alert& pAlert, const PluginSources& pSources);

// The caption, then explainedAlertLines indented, as the terminal shows it.
std::string describeAlert(const ffglhost::Alert& pAlert, const PluginSources& pSources);

}  // namespace ffgl_host_tool
