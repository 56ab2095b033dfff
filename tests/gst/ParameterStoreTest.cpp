// What the properties send to the plugin before a frame (code 8): values
// in the plugin's units normalised, every value once for a new instance,
// and an event fired for one frame.
#include <gtest/gtest.h>

#include "ParameterStore.h"

namespace gst_test {
namespace {

using ffgl_gst::ParameterChange;
using ffgl_gst::ParameterDescription;
using ffgl_gst::PluginDescription;
using ffgl_gst::PropertyKind;

// One parameter of each kind: number, boolean, event and text. Only waves has a range other than 0
// to 1, and its default of 0.5 is already normalised: the first send gives 0=0.5, not 0.025.
PluginDescription plugin()
{
    PluginDescription description;
    description.mParameters = {
        ParameterDescription{0, "waves", 10, PropertyKind::Number, 0.5, "", true, 0.0, 20.0},
        ParameterDescription{1, "vertical", 0, PropertyKind::Boolean, 1.0, "", false, 0.0, 1.0},
        ParameterDescription{2, "flash", 1, PropertyKind::Event, 0.0, "", false, 0.0, 1.0},
        ParameterDescription{3, "caption", 100, PropertyKind::Text, 0.0, "hello", false, 0.0, 1.0},
    };
    return description;
}

// Wraps pValue in a GValue, the form in which GObject hands over properties. pType has to match T:
// G_TYPE_DOUBLE for double, G_TYPE_BOOLEAN for bool, G_TYPE_STRING for the rest.
template <class T>
void set(ffgl_gst::ParameterStore& pStore, std::size_t pIndex, GType pType, T pValue)
{
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pType);
    // Has to be if constexpr: with a plain if the branches not taken would be compiled too, and a
    // string does not convert to double.
    if constexpr (std::is_same_v<T, double>)
        g_value_set_double(&value, pValue);
    else if constexpr (std::is_same_v<T, bool>)
        g_value_set_boolean(&value, pValue);
    else
        g_value_set_string(&value, pValue);
    pStore.set(pIndex, &value);
    g_value_unset(&value);
}

// index=value, in order, for comparing whole lists.
std::string listed(const std::vector<ParameterChange>& pChanges)
{
    std::string text;
    for (const ParameterChange& change : pChanges) {
        char number[32];
        // %g drops trailing zeros, so 1.0 reads 1 and 0.25 stays 0.25.
        std::snprintf(number, sizeof number, "%g", change.mValue);
        text += (text.empty() ? "" : " ") + std::to_string(change.mIndex) + "=" + (change.mIsText ? change.mText : number);
    }
    return text;
}

// Passing true asks for the full list, as a new instance needs it, and false for what changed
// since the last call. The event is missing from the full lists because it has not been fired.
TEST(ParameterStoreTest, SendsEveryValueOnceForANewInstanceThenOnlyChanges)
{
    const PluginDescription description = plugin();
    ffgl_gst::ParameterStore store(description);
    EXPECT_EQ(listed(store.takeChanges(true)), "0=0.5 1=1 3=hello");
    EXPECT_EQ(listed(store.takeChanges(false)), "");
    set(store, 0, G_TYPE_DOUBLE, 5.0);  // in the plugin's units: a quarter of 0 to 20
    set(store, 3, G_TYPE_STRING, "bye");
    EXPECT_EQ(listed(store.takeChanges(false)), "0=0.25 3=bye");
    // A new instance gets the current values, not the defaults, even those that already went out.
    EXPECT_EQ(listed(store.takeChanges(true)), "0=0.25 1=1 3=bye");
}

// Setting the event once yields two sends: 1 at the next call, 0 at the one after, then nothing.
// Reading it in between shows that takeChanges, not get, resets it.
TEST(ParameterStoreTest, FiresAnEventForOneFrame)
{
    const PluginDescription description = plugin();
    ffgl_gst::ParameterStore store(description);
    // Uses up the initial values, so that the lists below hold nothing but the event.
    store.takeChanges(true);
    set(store, 2, G_TYPE_BOOLEAN, true);
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_BOOLEAN);
    store.get(2, &value);
    EXPECT_TRUE(g_value_get_boolean(&value)) << "true until it went out";
    EXPECT_EQ(listed(store.takeChanges(false)), "2=1");
    store.get(2, &value);
    EXPECT_FALSE(g_value_get_boolean(&value));
    EXPECT_EQ(listed(store.takeChanges(false)), "2=0") << "released at the next frame";
    EXPECT_EQ(listed(store.takeChanges(false)), "");
    set(store, 2, G_TYPE_BOOLEAN, false);
    EXPECT_EQ(listed(store.takeChanges(false)), "") << "false fires nothing";
}

}  // namespace
}  // namespace gst_test
