// libgstffgl.so: every FreeFrame GL plugin of the plugin folders as a video
// element, one element type per plugin file, registered when GStreamer
// loads this plugin, as its frei0r and LADSPA wrappers register theirs.
#include <gst/gst.h>

#include <deque>
#include <exception>
#include <vector>

#include "CacheData.h"
#include "EffectElement.h"
#include "ElementCommon.h"
#include "PluginFolders.h"
#include "PluginScan.h"
#include "SourceElement.h"

#define GST_CAT_DEFAULT gst_ffgl_debug

namespace ffgl_gst {
namespace {

// The registry scans again when a plugin file, or an INI in a shaders/
// folder beside plugins (where installed copies find theirs), changes in a
// plugin folder, or when FFGL_PATH or HOME does.
void watchPluginFolders(GstPlugin* pPlugin)
{
    const WatchedPaths watched = watchedPaths();
    std::vector<const gchar*> variables, folders;
    for (const std::string& variable : watched.mVariables) variables.push_back(variable.c_str());
    for (const std::string& folder : watched.mFolders) folders.push_back(folder.c_str());
    variables.push_back(nullptr);
    folders.push_back(nullptr);
    const gchar* suffixes[] = {".so", ".ini", nullptr};
    gst_plugin_add_dependency(
        pPlugin, variables.data(), folders.data(), suffixes,
        static_cast<GstPluginDependencyFlags>(GST_PLUGIN_DEPENDENCY_FLAG_RECURSE |
                                              GST_PLUGIN_DEPENDENCY_FLAG_FILE_NAME_IS_SUFFIX));
}

// The descriptions live as long as the process, past its static
// destructors too: they are their types' class data.
std::deque<PluginDescription>& registered()
{
    static auto* sPlugins = new std::deque<PluginDescription>;
    return *sPlugins;
}

std::vector<PluginDescription> describePlugins(GstPlugin* pPlugin)
{
    std::vector<PluginDescription> plugins;
    if (const GstStructure* cache = gst_plugin_get_cache_data(pPlugin); cache != nullptr && readCacheData(cache, plugins))
        return plugins;
    const ScanResult scan = scanPlugins(pluginFolders());
    for (const std::string& warning : scan.mWarnings) GST_WARNING("%s", warning.c_str());
    for (const std::string& note : scan.mNotes) GST_INFO("%s", note.c_str());
    gst_plugin_set_cache_data(pPlugin, cacheDataFor(scan.mPlugins));
    return scan.mPlugins;
}

gboolean initialisePlugin(GstPlugin* pPlugin)
{
    GST_DEBUG_CATEGORY_INIT(gst_ffgl_debug, "ffgl", 0, "FreeFrame GL plugins as elements");
    try {
        watchPluginFolders(pPlugin);
        for (PluginDescription& plugin : describePlugins(pPlugin)) {
            const PluginDescription& kept = registered().emplace_back(std::move(plugin));
            const GType type = kept.mKind == ElementKind::Source ? sourceElementType(kept) : effectElementType(kept);
            if (!gst_element_register(pPlugin, kept.mElementName.c_str(), GST_RANK_NONE, type))
                GST_WARNING("%s: the element %s could not be registered", kept.mPath.c_str(), kept.mElementName.c_str());
        }
    } catch (const std::exception& error) {
        // What registered so far stays; nothing leaves into GStreamer.
        GST_ERROR("registering the FreeFrame GL plugins stopped: %s", error.what());
    }
    return TRUE;
}

}  // namespace
}  // namespace ffgl_gst

// GStreamer's name for the project's terms (COPYRIGHT: the MIT licence).
#define PACKAGE "shadeweavergl"

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, ffgl,
                  "FreeFrame GL 1.5 plugins of the plugin folders (FFGL_PATH, ~/.ffgl, /usr/local/lib/ffgl, "
                  "/usr/lib/ffgl) as video elements",
                  ffgl_gst::initialisePlugin, "1.0", "MIT/X11", "ShadeWeaverGL", "https://shadeweaver.invalid/")
