// The element of an effect plugin: a GstGLFilter, RGBA 2D textures in GL
// memory in and out, one type per plugin file.
#pragma once

#include <gst/gst.h>

#include "PluginDescription.h"

namespace ffgl_gst {

// The type of pPlugin's element, registered on the first call; pPlugin
// must live as long as the process.
GType effectElementType(const PluginDescription& pPlugin);

}  // namespace ffgl_gst
