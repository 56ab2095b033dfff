// The names plugins and parameters get as elements and properties, which
// plugins become elements, and where they are looked for.
#include <glib-object.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "../../host/tool/PluginSearch.h"
#include "PluginFolders.h"
#include "ffgl_gst/ElementNames.h"

namespace gst_test {
namespace {

using ffgl_gst::ElementKind;

// A plugin's name and unique id with the element name expected from them. An empty mElement means
// that neither yields a usable name.
struct NameCase {
    const char* mPlugin;
    const char* mId;
    const char* mElement;
};

TEST(ElementNamesTest, ReducesPluginNamesToGStreamersCharacters)
{
    // Letters are lowered, each run of other characters becomes one hyphen, and hyphens at the
    // ends are dropped: "Bad TV  (v2)" gives bad-tv-v2. Letters outside ASCII count as other
    // characters, so "Ünïcode" keeps only n-code.
    const NameCase cases[] = {
        {"Sepia", "SWSe", "ffgl-sepia"},
        {"SobelEdges", "SWSo", "ffgl-sobeledges"},
        {"Bad TV  (v2)", "BdTV", "ffgl-bad-tv-v2"},
        {"--Glow_Blur.", "GlBl", "ffgl-glow-blur"},
        {"Ünïcode", "UNIC", "ffgl-n-code"},
        {"ÜÏ", "UNIC", "ffgl-unic"},  // nothing of the name is left: the unique id
        {"!!!", "$$$$", ""},
    };
    for (const NameCase& pCase : cases)
        EXPECT_EQ(ffgl_gst::elementNameFor(pCase.mPlugin, pCase.mId), pCase.mElement) << pCase.mPlugin;
}

TEST(ElementNamesTest, GivesEveryParameterAValidPropertyName)
{
    // Names that a parameter may not take. The 7 passed below is the parameter's index, appended
    // on a clash: "Name" reduces to "name", which is taken, and becomes name-7. It also numbers a
    // parameter whose name leaves nothing, such as "***".
    const std::vector<std::string> taken = {"name", "parent", "qos", "upright"};
    struct Case {
        const char* mParameter;
        const char* mProperty;
    };
    const Case cases[] = {
        {"Tint r", "tint-r"}, {"amount", "amount"}, {"2nd pass", "p-2nd-pass"},
        {"***", "parameter-7"}, {"Name", "name-7"}, {"Upright", "upright-7"},
    };
    for (const Case& pCase : cases) {
        const std::string property = ffgl_gst::propertyNameFor(pCase.mParameter, 7, taken);
        EXPECT_EQ(property, pCase.mProperty) << pCase.mParameter;
        // GLib itself judges the result. It wants a letter first, hence the p- before "2nd-pass".
        EXPECT_TRUE(g_param_spec_is_valid_name(property.c_str())) << property;
    }
}

TEST(ElementNamesTest, MakesFiltersOfOneInputEffectsAndSourcesOfSources)
{
    struct Case {
        std::uint32_t mType, mOpenGL, mInputs;
        ElementKind mKind;
    };
    // Type 0 becomes an effect with no input or one, but not with two. Type 1 becomes a source.
    // Without OpenGL, or with another type, there is no element.
    const Case cases[] = {
        {0, 1, 1, ElementKind::Effect}, {0, 1, 0, ElementKind::Effect}, {1, 1, 0, ElementKind::Source},
        {0, 1, 2, ElementKind::None},   {0, 0, 1, ElementKind::None},   {2, 1, 1, ElementKind::None},
    };
    for (const Case& pCase : cases) {
        const ffgl_gst::ElementChoice choice = ffgl_gst::elementKindFor(pCase.mType, pCase.mOpenGL, pCase.mInputs);
        EXPECT_EQ(choice.mKind, pCase.mKind) << pCase.mType << " " << pCase.mOpenGL << " " << pCase.mInputs;
        // A reason is given exactly when the plugin is turned down.
        EXPECT_EQ(choice.mReason.empty(), pCase.mKind != ElementKind::None) << choice.mReason;
    }
}

// The element and ffgl-host must find the same file for a name.
TEST(PluginFoldersTest, AreFfglHostsFoldersInItsOrder)
{
    // The variables belong to the whole process and are put back at the end. The optional keeps an
    // unset FFGL_PATH apart from an empty one, and the copy is needed because setenv may
    // invalidate what getenv returned.
    const std::optional<std::string> savedPath =
        std::getenv("FFGL_PATH") ? std::optional<std::string>(std::getenv("FFGL_PATH")) : std::nullopt;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Covers empty entries at the start, in the middle and at the end of the list, an empty list,
    // and a single folder.
    for (const char* path : {"/a:/b", ":/a::/b:", "", "/only"}) {
        setenv("FFGL_PATH", path, 1);
        for (const char* home : {"/home/vj", ""}) {
            setenv("HOME", home, 1);
            // No list is spelled out: the two searches only have to agree, in order as well as in
            // content.
            EXPECT_EQ(ffgl_gst::pluginFolders(), ffgl_host_tool::pluginSearchFolders())
                << "FFGL_PATH=" << path << " HOME=" << home;
        }
    }
    // Unset is a different case from empty. HOME is still the empty string from the last round of
    // the loop.
    unsetenv("FFGL_PATH");
    EXPECT_EQ(ffgl_gst::pluginFolders(), ffgl_host_tool::pluginSearchFolders());
    if (savedPath) setenv("FFGL_PATH", savedPath->c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace gst_test
