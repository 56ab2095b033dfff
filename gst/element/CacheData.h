// The scan's findings as the registry keeps them (gst_plugin_set_cache_data),
// as GStreamer's LADSPA wrapper keeps its own: the registry scans again only
// when a watched file or variable changed, and every other process that
// loads this plugin registers its elements from here without loading a
// plugin file.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "PluginDescription.h"

namespace ffgl_gst {

// A new structure, for gst_plugin_set_cache_data (which takes it).
GstStructure* cacheDataFor(const std::vector<PluginDescription>& pPlugins);

// The descriptions the structure holds, into pPlugins; false for a
// structure that another version of this plugin wrote, or a damaged one,
// which the caller replaces with a new scan.
bool readCacheData(const GstStructure* pCache, std::vector<PluginDescription>& pPlugins);

}  // namespace ffgl_gst
