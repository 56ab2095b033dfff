// The environment every GStreamer test process runs in, set before
// GStreamer is initialised: this build's elements (GST_PLUGIN_PATH), the
// pack's plugins (FFGL_PATH, unless pPluginPath says otherwise), a registry
// of the suite's own, scanned in the process itself (GST_REGISTRY_FORK=no,
// since the sanitizer build's plugin cannot be loaded by the uninstrumented
// gst-plugin-scanner), GStreamer's GL on an EGL device (no display needed),
// and alerts on standard error.
#pragma once

#include <string>

namespace gst_test {

void setTestEnvironment(const std::string& pRegistryName, const std::string& pPluginPath = PLUGIN_DIR);

}  // namespace gst_test
