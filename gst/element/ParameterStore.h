// The values of an element's properties, one per parameter of its plugin:
// set from any thread (gst-launch, g_object_set, a GstController), sent to
// the plugin instance (code 8) in the GL thread before the next frame.
#pragma once

#include <glib-object.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PluginDescription.h"

namespace ffgl_gst {

// One code 8 to send: the normalised value, or the text of a text parameter.
struct ParameterChange {
    std::uint32_t mIndex;
    float mValue;
    bool mIsText;
    std::string mText;
};

class ParameterStore {
public:
    explicit ParameterStore(const PluginDescription& pPlugin);

    // pValue holds the property's type: a double in the property's units,
    // a boolean, or a string.
    void set(std::size_t pParameter, const GValue* pValue);
    void get(std::size_t pParameter, GValue* pValue) const;

    // What to send before the next frame: every value once after a new
    // instance (pEverything), which starts at the plugin's defaults, else
    // the values set since the last call. An event set to true fires once:
    // 1 at the next frame, 0 (released) at the one after.
    std::vector<ParameterChange> takeChanges(bool pEverything);

private:
    struct Value {
        double mNumber = 0;  // the property's units
        bool mBoolean = false;
        std::string mText;
        bool mChanged = false;
        bool mFire = false;     // an event set to true, not sent yet
        bool mRelease = false;  // an event sent as 1, to send as 0
    };

    const PluginDescription& mPlugin;
    mutable std::mutex mLock;
    std::vector<Value> mValues;
};

}  // namespace ffgl_gst
