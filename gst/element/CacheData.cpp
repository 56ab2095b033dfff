#include "CacheData.h"

namespace ffgl_gst {
namespace {

// Raised when the layout below changes, so that a registry written by an
// older build is scanned again rather than misread.
constexpr int kLayout = 1;

void setText(GstStructure* pStructure, const char* pField, const std::string& pText)
{
    gst_structure_set(pStructure, pField, G_TYPE_STRING, pText.c_str(), nullptr);
}

std::string textOf(const GstStructure* pStructure, const char* pField)
{
    const gchar* text = gst_structure_get_string(pStructure, pField);
    return text != nullptr ? text : "";
}

GstStructure* parameterStructure(const ParameterDescription& pParameter)
{
    GstStructure* structure = gst_structure_new("parameter", "index", G_TYPE_UINT, pParameter.index, "type",
                                                G_TYPE_UINT, pParameter.type, "kind", G_TYPE_INT,
                                                static_cast<int>(pParameter.kind), "default", G_TYPE_DOUBLE,
                                                pParameter.normalisedDefault, "shown", G_TYPE_BOOLEAN,
                                                pParameter.shown, "low", G_TYPE_DOUBLE, pParameter.low, "high",
                                                G_TYPE_DOUBLE, pParameter.high, nullptr);
    setText(structure, "name", pParameter.name);
    setText(structure, "text-default", pParameter.textDefault);
    return structure;
}

bool readParameter(const GstStructure* pStructure, ParameterDescription& pParameter)
{
    int kind = 0;
    gboolean shown = FALSE;
    if (!gst_structure_get(pStructure, "index", G_TYPE_UINT, &pParameter.index, "type", G_TYPE_UINT,
                           &pParameter.type, "kind", G_TYPE_INT, &kind, "default", G_TYPE_DOUBLE,
                           &pParameter.normalisedDefault, "shown", G_TYPE_BOOLEAN, &shown, "low", G_TYPE_DOUBLE,
                           &pParameter.low, "high", G_TYPE_DOUBLE, &pParameter.high, nullptr))
        return false;
    if (kind < 0 || kind > static_cast<int>(PropertyKind::Text)) return false;
    pParameter.kind = static_cast<PropertyKind>(kind);
    pParameter.shown = shown;
    pParameter.name = textOf(pStructure, "name");
    pParameter.textDefault = textOf(pStructure, "text-default");
    return true;
}

void appendStructure(GValue* pArray, GstStructure* pStructure)
{
    GValue item = G_VALUE_INIT;
    g_value_init(&item, GST_TYPE_STRUCTURE);
    g_value_take_boxed(&item, pStructure);
    gst_value_array_append_and_take_value(pArray, &item);
}

GstStructure* pluginStructure(const PluginDescription& pPlugin)
{
    GstStructure* structure = gst_structure_new("plugin", "kind", G_TYPE_INT, static_cast<int>(pPlugin.kind), nullptr);
    setText(structure, "path", pPlugin.path);
    setText(structure, "element", pPlugin.elementName);
    setText(structure, "name", pPlugin.pluginName);
    setText(structure, "unique-id", pPlugin.uniqueId);
    setText(structure, "description", pPlugin.description);
    setText(structure, "about", pPlugin.about);
    GValue parameters = G_VALUE_INIT;
    gst_value_array_init(&parameters, static_cast<guint>(pPlugin.parameters.size()));
    for (const ParameterDescription& parameter : pPlugin.parameters)
        appendStructure(&parameters, parameterStructure(parameter));
    gst_structure_take_value(structure, "parameters", &parameters);
    return structure;
}

bool readPlugin(const GstStructure* pStructure, PluginDescription& pPlugin)
{
    int kind = -1;
    if (!gst_structure_get_int(pStructure, "kind", &kind) ||
        (kind != static_cast<int>(ElementKind::Effect) && kind != static_cast<int>(ElementKind::Source)))
        return false;
    pPlugin.kind = static_cast<ElementKind>(kind);
    pPlugin.path = textOf(pStructure, "path");
    pPlugin.elementName = textOf(pStructure, "element");
    pPlugin.pluginName = textOf(pStructure, "name");
    pPlugin.uniqueId = textOf(pStructure, "unique-id");
    pPlugin.description = textOf(pStructure, "description");
    pPlugin.about = textOf(pStructure, "about");
    if (pPlugin.path.empty() || pPlugin.elementName.empty()) return false;
    const GValue* parameters = gst_structure_get_value(pStructure, "parameters");
    if (parameters == nullptr || !GST_VALUE_HOLDS_ARRAY(parameters)) return false;
    for (guint i = 0; i < gst_value_array_get_size(parameters); ++i) {
        const GValue* item = gst_value_array_get_value(parameters, i);
        ParameterDescription parameter;
        if (!GST_VALUE_HOLDS_STRUCTURE(item) || !readParameter(gst_value_get_structure(item), parameter))
            return false;
        pPlugin.parameters.push_back(parameter);
    }
    return true;
}

}  // namespace

GstStructure* cacheDataFor(const std::vector<PluginDescription>& pPlugins)
{
    GstStructure* cache = gst_structure_new("ffgl-plugins", "layout", G_TYPE_INT, kLayout, nullptr);
    GValue plugins = G_VALUE_INIT;
    gst_value_array_init(&plugins, static_cast<guint>(pPlugins.size()));
    for (const PluginDescription& plugin : pPlugins) appendStructure(&plugins, pluginStructure(plugin));
    gst_structure_take_value(cache, "plugins", &plugins);
    return cache;
}

bool readCacheData(const GstStructure* pCache, std::vector<PluginDescription>& pPlugins)
{
    int layout = 0;
    if (!gst_structure_get_int(pCache, "layout", &layout) || layout != kLayout) return false;
    const GValue* plugins = gst_structure_get_value(pCache, "plugins");
    if (plugins == nullptr || !GST_VALUE_HOLDS_ARRAY(plugins)) return false;
    std::vector<PluginDescription> found;
    for (guint i = 0; i < gst_value_array_get_size(plugins); ++i) {
        const GValue* item = gst_value_array_get_value(plugins, i);
        PluginDescription plugin;
        if (!GST_VALUE_HOLDS_STRUCTURE(item) || !readPlugin(gst_value_get_structure(item), plugin)) return false;
        found.push_back(std::move(plugin));
    }
    pPlugins = std::move(found);
    return true;
}

}  // namespace ffgl_gst
