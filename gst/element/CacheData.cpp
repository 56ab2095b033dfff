/*
 * Turns the plugin descriptions into one nested GstStructure and back again. Writing goes down
 * from cacheDataFor through pluginStructure to parameterStructure, and each level's finished
 * structures are moved into a value array held by the level above. Reading walks the same tree,
 * and a wrong layout number, kind or container at any level fails the whole read. Field names and
 * their GTypes are spelled out separately on the two sides, so a change to one needs the same
 * change to the other, and a new kLayout.
 */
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
    // The getter gives null for a field that is absent or not a string, so missing text reads as
    // empty and does not fail the read; a caller that needs the text has to test for empty.
    const gchar* text = gst_structure_get_string(pStructure, pField);
    return text != nullptr ? text : "";
}

GstStructure* parameterStructure(const ParameterDescription& pParameter)
{
    // The arguments are variadic and are read according to the GType before each, so every value
    // must have exactly that C type; hence the cast of the enum to int. The final nullptr ends the
    // list.
    GstStructure* structure = gst_structure_new("parameter", "index", G_TYPE_UINT, pParameter.mIndex, "type",
                                                G_TYPE_UINT, pParameter.mType, "kind", G_TYPE_INT,
                                                static_cast<int>(pParameter.mKind), "default", G_TYPE_DOUBLE,
                                                pParameter.mNormalisedDefault, "shown", G_TYPE_BOOLEAN,
                                                pParameter.mShown, "low", G_TYPE_DOUBLE, pParameter.mLow, "high",
                                                G_TYPE_DOUBLE, pParameter.mHigh, nullptr);
    setText(structure, "name", pParameter.mName);
    setText(structure, "text-default", pParameter.mTextDefault);
    return structure;
}

bool readParameter(const GstStructure* pStructure, ParameterDescription& pParameter)
{
    int kind = 0;
    gboolean shown = FALSE;
    // One missing or differently typed field fails the whole call, possibly after earlier fields
    // were filled in, so pParameter means nothing after false. The kind and the flag go through
    // locals because the call writes a full int and a full gboolean through the pointers.
    if (!gst_structure_get(pStructure, "index", G_TYPE_UINT, &pParameter.mIndex, "type", G_TYPE_UINT,
                           &pParameter.mType, "kind", G_TYPE_INT, &kind, "default", G_TYPE_DOUBLE,
                           &pParameter.mNormalisedDefault, "shown", G_TYPE_BOOLEAN, &shown, "low", G_TYPE_DOUBLE,
                           &pParameter.mLow, "high", G_TYPE_DOUBLE, &pParameter.mHigh, nullptr))
        return false;
    // Checked before the cast, so that no number outside the enum becomes a PropertyKind. Text is
    // the upper bound: a kind numbered above it would be refused here.
    if (kind < 0 || kind > static_cast<int>(PropertyKind::Text)) return false;
    pParameter.mKind = static_cast<PropertyKind>(kind);
    pParameter.mShown = shown;
    pParameter.mName = textOf(pStructure, "name");
    pParameter.mTextDefault = textOf(pStructure, "text-default");
    return true;
}

void appendStructure(GValue* pArray, GstStructure* pStructure)
{
    GValue item = G_VALUE_INIT;
    g_value_init(&item, GST_TYPE_STRUCTURE);
    // Ownership moves twice without a copy: the value takes the structure, then the array takes
    // the value. Neither may be freed or unset here, and the caller must not use pStructure
    // afterwards.
    g_value_take_boxed(&item, pStructure);
    gst_value_array_append_and_take_value(pArray, &item);
}

GstStructure* pluginStructure(const PluginDescription& pPlugin)
{
    GstStructure* structure = gst_structure_new("plugin", "kind", G_TYPE_INT, static_cast<int>(pPlugin.mKind), nullptr);
    setText(structure, "path", pPlugin.mPath);
    setText(structure, "element", pPlugin.mElementName);
    setText(structure, "name", pPlugin.mPluginName);
    setText(structure, "unique-id", pPlugin.mUniqueId);
    setText(structure, "description", pPlugin.mDescription);
    setText(structure, "about", pPlugin.mAbout);
    GValue parameters = G_VALUE_INIT;
    // The size only reserves room; the array still starts empty and grows by appending. A plugin
    // without parameters stores an empty array, which readPlugin accepts, while it refuses a
    // missing one.
    gst_value_array_init(&parameters, static_cast<guint>(pPlugin.mParameters.size()));
    for (const ParameterDescription& parameter : pPlugin.mParameters)
        appendStructure(&parameters, parameterStructure(parameter));
    gst_structure_take_value(structure, "parameters", &parameters);
    return structure;
}

bool readPlugin(const GstStructure* pStructure, PluginDescription& pPlugin)
{
    int kind = -1;
    // The kinds are compared one by one, so a new ElementKind has to be added here too, or a cache
    // holding one such plugin is refused as a whole.
    if (!gst_structure_get_int(pStructure, "kind", &kind) ||
        (kind != static_cast<int>(ElementKind::Effect) && kind != static_cast<int>(ElementKind::Source)))
        return false;
    pPlugin.mKind = static_cast<ElementKind>(kind);
    pPlugin.mPath = textOf(pStructure, "path");
    pPlugin.mElementName = textOf(pStructure, "element");
    pPlugin.mPluginName = textOf(pStructure, "name");
    pPlugin.mUniqueId = textOf(pStructure, "unique-id");
    pPlugin.mDescription = textOf(pStructure, "description");
    pPlugin.mAbout = textOf(pStructure, "about");
    // These two are required, and since textOf gives empty text for a missing field, one test
    // covers both absent and empty. The other texts may be empty.
    if (pPlugin.mPath.empty() || pPlugin.mElementName.empty()) return false;
    const GValue* parameters = gst_structure_get_value(pStructure, "parameters");
    if (parameters == nullptr || !GST_VALUE_HOLDS_ARRAY(parameters)) return false;
    // The array's order becomes the order of mParameters, and the elements' property ids are
    // counted from positions in that list, so it must survive the round trip.
    for (guint i = 0; i < gst_value_array_get_size(parameters); ++i) {
        const GValue* item = gst_value_array_get_value(parameters, i);
        ParameterDescription parameter;
        if (!GST_VALUE_HOLDS_STRUCTURE(item) || !readParameter(gst_value_get_structure(item), parameter))
            return false;
        pPlugin.mParameters.push_back(parameter);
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
    // Tested before anything else is read, because the other fields have their expected meaning
    // only under this layout.
    if (!gst_structure_get_int(pCache, "layout", &layout) || layout != kLayout) return false;
    const GValue* plugins = gst_structure_get_value(pCache, "plugins");
    if (plugins == nullptr || !GST_VALUE_HOLDS_ARRAY(plugins)) return false;
    // Filled apart and moved out at the end, so that on false pPlugins keeps what it held, even
    // when, say, the third of five plugins is the damaged one.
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
