// The element of a source plugin (an ISF generator, say): a GstGLBaseSrc
// that draws every buffer with its instance, in GL memory.
#pragma once

#include <gst/gst.h>

#include "PluginDescription.h"

namespace ffgl_gst {

// The type of pPlugin's element, registered on the first call; pPlugin
// must live as long as the process.
GType sourceElementType(const PluginDescription& pPlugin);

}  // namespace ffgl_gst
