/*
 * Passes 1 as setenv's overwrite flag throughout, so values inherited from the shell that starts
 * the tests give way to the ones set here.
 */
#include "GstEnvironment.h"

#include <stdlib.h>

namespace gst_test {

void setTestEnvironment(const std::string& pRegistryName, const std::string& pPluginPath)
{
    setenv("GST_PLUGIN_PATH", GST_PLUGIN_DIR, 1);
    setenv("FFGL_PATH", pPluginPath.c_str(), 1);
    setenv("GST_REGISTRY", (std::string(REGISTRY_DIR) + "/" + pRegistryName).c_str(), 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    setenv("GST_GL_PLATFORM", "egl", 1);
    setenv("GST_GL_WINDOW", "egl-device", 1);
    setenv("SHADEWEAVERGL_ALERTS", "stderr", 1);
}

}  // namespace gst_test
