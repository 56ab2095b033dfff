// What the registry keeps of a scan reads back as it was written.
#include <gtest/gtest.h>

#include "CacheData.h"

namespace gst_test {
namespace {

using ffgl_gst::ParameterDescription;
using ffgl_gst::PluginDescription;
using ffgl_gst::PropertyKind;

// Two plugins whose fields are awkward to store as text: a path with a space, a description with
// quotes, each property kind, and a range that runs downwards from 8 to -8.
std::vector<PluginDescription> samplePlugins()
{
    PluginDescription effect;
    effect.mPath = "/usr/lib/ffgl/Wave Warp.so";
    effect.mElementName = "ffgl-wave-warp";
    effect.mPluginName = "Wave Warp";
    effect.mUniqueId = "SWWw";
    effect.mKind = ffgl_gst::ElementKind::Effect;
    effect.mDescription = "Waves \"across\" the picture";
    effect.mParameters = {
        ParameterDescription{0, "amplitude", 10, PropertyKind::Number, 0.2, "", true, 0.0, 0.1},
        ParameterDescription{1, "flash", 1, PropertyKind::Event, 0.0, "", false, 0.0, 1.0},
        ParameterDescription{2, "caption", 100, PropertyKind::Text, 0.0, "hello", false, 0.0, 1.0},
        ParameterDescription{3, "falling", 10, PropertyKind::Number, 0.5, "", true, 8.0, -8.0},
    };
    // This one sets no description and no parameters, so empty strings and an empty list have to
    // survive the trip as well.
    PluginDescription source;
    source.mPath = "/opt/Plasma.so";
    source.mElementName = "ffgl-plasma";
    source.mPluginName = "Plasma";
    source.mUniqueId = "SWPl";
    source.mKind = ffgl_gst::ElementKind::Source;
    return {effect, source};
}

// Compares field by field. A field added to ParameterDescription needs a line here, or its loss in
// the cache goes unnoticed. The doubles are allowed a few units in the last place.
void expectSame(const ParameterDescription& pRead, const ParameterDescription& pWritten)
{
    EXPECT_EQ(pRead.mIndex, pWritten.mIndex);
    EXPECT_EQ(pRead.mName, pWritten.mName);
    EXPECT_EQ(pRead.mType, pWritten.mType);
    EXPECT_EQ(pRead.mKind, pWritten.mKind);
    EXPECT_DOUBLE_EQ(pRead.mNormalisedDefault, pWritten.mNormalisedDefault);
    EXPECT_EQ(pRead.mTextDefault, pWritten.mTextDefault);
    EXPECT_EQ(pRead.mShown, pWritten.mShown);
    EXPECT_DOUBLE_EQ(pRead.mLow, pWritten.mLow);
    EXPECT_DOUBLE_EQ(pRead.mHigh, pWritten.mHigh);
}

TEST(CacheDataTest, ReadsBackEveryPluginAsWritten)
{
    const std::vector<PluginDescription> written = samplePlugins();
    // The structure belongs to the caller, as do the text and the second structure made from it;
    // all three are freed at the end of the test.
    GstStructure* cache = ffgl_gst::cacheDataFor(written);
    // Through its text, as the registry file holds it.
    gchar* text = gst_structure_to_string(cache);
    // Parsing gives null when the text is malformed, so this is checked before anything is read
    // from it, and the text is printed on failure.
    GstStructure* again = gst_structure_from_string(text, nullptr);
    ASSERT_NE(again, nullptr) << text;
    std::vector<PluginDescription> read;
    ASSERT_TRUE(ffgl_gst::readCacheData(again, read)) << text;
    // This has to be an assertion that stops the test: the loop indexes both vectors by the size
    // of the one read. The same holds for the parameter counts further down.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].mPath, written[i].mPath);
        EXPECT_EQ(read[i].mElementName, written[i].mElementName);
        EXPECT_EQ(read[i].mPluginName, written[i].mPluginName);
        EXPECT_EQ(read[i].mUniqueId, written[i].mUniqueId);
        EXPECT_EQ(read[i].mKind, written[i].mKind);
        EXPECT_EQ(read[i].mDescription, written[i].mDescription);
        EXPECT_EQ(read[i].mAbout, written[i].mAbout);
        ASSERT_EQ(read[i].mParameters.size(), written[i].mParameters.size());
        for (std::size_t j = 0; j < read[i].mParameters.size(); ++j)
            expectSame(read[i].mParameters[j], written[i].mParameters[j]);
    }
    g_free(text);
    gst_structure_free(again);
    gst_structure_free(cache);
}

TEST(CacheDataTest, RefusesALayoutItDoesNotKnow)
{
    GstStructure* cache = ffgl_gst::cacheDataFor(samplePlugins());
    // Only the layout number of an otherwise valid structure is replaced, so a refusal can have no
    // other cause.
    gst_structure_set(cache, "layout", G_TYPE_INT, 999, nullptr);
    // Starts with one element, so that a list left alone can be told from one that was cleared or
    // filled before the refusal.
    std::vector<PluginDescription> read = {PluginDescription{}};
    EXPECT_FALSE(ffgl_gst::readCacheData(cache, read));
    EXPECT_EQ(read.size(), 1u) << "nothing is read from a refused structure";
    gst_structure_free(cache);
}

TEST(ParameterUnitsTest, MapShownValuesOntoTheNormalisedRangeAndBack)
{
    // Three scales: rising, falling, and one with mShown false, whose values are already
    // normalised and pass through unchanged.
    const ParameterDescription rising{0, "waves", 10, PropertyKind::Number, 0.0, "", true, 0.5, 20.0};
    const ParameterDescription falling{0, "drop", 10, PropertyKind::Number, 0.0, "", true, 8.0, -8.0};
    const ParameterDescription normalised{0, "levels", 10, PropertyKind::Number, 0.0, "", false, 0.0, 1.0};
    struct Case {
        const ParameterDescription* mParameter;
        double mShown, mNormalised;
    };
    // The mapping is (shown - low) / (high - low), whichever way the range runs. Rising, 10.25
    // gives 9.75 / 19.5 = 0.5; falling, 0 gives -8 / -16 = 0.5. 40 would give about 2.03 and is
    // held at 1.
    const Case cases[] = {
        {&rising, 0.5, 0.0},  {&rising, 20.0, 1.0},  {&rising, 10.25, 0.5}, {&rising, 40.0, 1.0},
        {&falling, 8.0, 0.0}, {&falling, 0.0, 0.5},  {&falling, -8.0, 1.0}, {&normalised, 0.25, 0.25},
    };
    for (const Case& pCase : cases) {
        EXPECT_DOUBLE_EQ(pCase.mParameter->normalisedFor(pCase.mShown), pCase.mNormalised) << pCase.mShown;
        if (pCase.mShown != 40.0) {  // clamped: it does not come back
            // The way back is low + normalised x (high - low): 0.5 + 0.5 x 19.5 = 10.25. For 40 it
            // would give 20, the top of the range.
            EXPECT_DOUBLE_EQ(pCase.mParameter->shownFor(pCase.mNormalised), pCase.mShown) << pCase.mNormalised;
        }
    }
}

}  // namespace
}  // namespace gst_test
