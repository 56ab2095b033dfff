// The registration's scan: every plugin file of the plugin folders loaded
// (RTLD_LOCAL, through ffglhost::PluginLibrary), asked what a host asks
// before it shows a plugin, and unloaded again.
#pragma once

#include <string>
#include <vector>

#include "PluginDescription.h"

namespace ffgl_gst {

struct ScanResult {
    std::vector<PluginDescription> mPlugins;  // in the order found
    // One line for every file left out and why, and for every plugin that
    // collides with one found before it: the registry's warnings.
    std::vector<std::string> mWarnings;
    // What else is worth knowing (no context for the ranges, alerts).
    std::vector<std::string> mNotes;
};

// Scans pFolders in order, each folder's files by name. A file that is no
// FreeFrame GL plugin, answers FF_FAIL to get info, is neither an effect
// of one input nor a source, or does not process OpenGL is left out. Of
// two plugins with one element name, one unique id, or one file under two
// names (a link), the first found is kept, as a host keeps one and
// ffgl-host check warns.
//
// The queries run as a host runs them: a headless OpenGL context is made
// current first (on a thread of the scan's own, so that the caller's
// current context is left alone), initialise comes before the capability
// queries, and one instance per plugin reads the display of every
// parameter at normalised 0 and 1. Without a context the queries run
// without one and every number is normalised. Never throws.
ScanResult scanPlugins(const std::vector<std::string>& pFolders);

}  // namespace ffgl_gst
