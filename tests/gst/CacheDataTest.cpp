// What the registry keeps of a scan reads back as it was written.
#include <gtest/gtest.h>

#include "CacheData.h"

namespace gst_test {
namespace {

using ffgl_gst::ParameterDescription;
using ffgl_gst::PluginDescription;
using ffgl_gst::PropertyKind;

std::vector<PluginDescription> samplePlugins()
{
    PluginDescription effect;
    effect.path = "/usr/lib/ffgl/Wave Warp.so";
    effect.elementName = "ffgl-wave-warp";
    effect.pluginName = "Wave Warp";
    effect.uniqueId = "SWWw";
    effect.kind = ffgl_gst::ElementKind::Effect;
    effect.description = "Waves \"across\" the picture";
    effect.parameters = {
        ParameterDescription{0, "amplitude", 10, PropertyKind::Number, 0.2, "", true, 0.0, 0.1},
        ParameterDescription{1, "flash", 1, PropertyKind::Event, 0.0, "", false, 0.0, 1.0},
        ParameterDescription{2, "caption", 100, PropertyKind::Text, 0.0, "hello", false, 0.0, 1.0},
        ParameterDescription{3, "falling", 10, PropertyKind::Number, 0.5, "", true, 8.0, -8.0},
    };
    PluginDescription source;
    source.path = "/opt/Plasma.so";
    source.elementName = "ffgl-plasma";
    source.pluginName = "Plasma";
    source.uniqueId = "SWPl";
    source.kind = ffgl_gst::ElementKind::Source;
    return {effect, source};
}

void expectSame(const ParameterDescription& pRead, const ParameterDescription& pWritten)
{
    EXPECT_EQ(pRead.index, pWritten.index);
    EXPECT_EQ(pRead.name, pWritten.name);
    EXPECT_EQ(pRead.type, pWritten.type);
    EXPECT_EQ(pRead.kind, pWritten.kind);
    EXPECT_DOUBLE_EQ(pRead.normalisedDefault, pWritten.normalisedDefault);
    EXPECT_EQ(pRead.textDefault, pWritten.textDefault);
    EXPECT_EQ(pRead.shown, pWritten.shown);
    EXPECT_DOUBLE_EQ(pRead.low, pWritten.low);
    EXPECT_DOUBLE_EQ(pRead.high, pWritten.high);
}

TEST(CacheDataTest, ReadsBackEveryPluginAsWritten)
{
    const std::vector<PluginDescription> written = samplePlugins();
    GstStructure* cache = ffgl_gst::cacheDataFor(written);
    // Through its text, as the registry file holds it.
    gchar* text = gst_structure_to_string(cache);
    GstStructure* again = gst_structure_from_string(text, nullptr);
    ASSERT_NE(again, nullptr) << text;
    std::vector<PluginDescription> read;
    ASSERT_TRUE(ffgl_gst::readCacheData(again, read)) << text;
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].path, written[i].path);
        EXPECT_EQ(read[i].elementName, written[i].elementName);
        EXPECT_EQ(read[i].pluginName, written[i].pluginName);
        EXPECT_EQ(read[i].uniqueId, written[i].uniqueId);
        EXPECT_EQ(read[i].kind, written[i].kind);
        EXPECT_EQ(read[i].description, written[i].description);
        EXPECT_EQ(read[i].about, written[i].about);
        ASSERT_EQ(read[i].parameters.size(), written[i].parameters.size());
        for (std::size_t j = 0; j < read[i].parameters.size(); ++j)
            expectSame(read[i].parameters[j], written[i].parameters[j]);
    }
    g_free(text);
    gst_structure_free(again);
    gst_structure_free(cache);
}

TEST(CacheDataTest, RefusesALayoutItDoesNotKnow)
{
    GstStructure* cache = ffgl_gst::cacheDataFor(samplePlugins());
    gst_structure_set(cache, "layout", G_TYPE_INT, 999, nullptr);
    std::vector<PluginDescription> read = {PluginDescription{}};
    EXPECT_FALSE(ffgl_gst::readCacheData(cache, read));
    EXPECT_EQ(read.size(), 1u) << "nothing is read from a refused structure";
    gst_structure_free(cache);
}

TEST(ParameterUnitsTest, MapShownValuesOntoTheNormalisedRangeAndBack)
{
    const ParameterDescription rising{0, "waves", 10, PropertyKind::Number, 0.0, "", true, 0.5, 20.0};
    const ParameterDescription falling{0, "drop", 10, PropertyKind::Number, 0.0, "", true, 8.0, -8.0};
    const ParameterDescription normalised{0, "levels", 10, PropertyKind::Number, 0.0, "", false, 0.0, 1.0};
    struct Case {
        const ParameterDescription* parameter;
        double shown, normalised;
    };
    const Case cases[] = {
        {&rising, 0.5, 0.0},  {&rising, 20.0, 1.0},  {&rising, 10.25, 0.5}, {&rising, 40.0, 1.0},
        {&falling, 8.0, 0.0}, {&falling, 0.0, 0.5},  {&falling, -8.0, 1.0}, {&normalised, 0.25, 0.25},
    };
    for (const Case& pCase : cases) {
        EXPECT_DOUBLE_EQ(pCase.parameter->normalisedFor(pCase.shown), pCase.normalised) << pCase.shown;
        if (pCase.shown != 40.0) {  // clamped: it does not come back
            EXPECT_DOUBLE_EQ(pCase.parameter->shownFor(pCase.normalised), pCase.shown) << pCase.normalised;
        }
    }
}

}  // namespace
}  // namespace gst_test
