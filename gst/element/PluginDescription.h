// What the registration learnt of one plugin file, kept for the life of the
// process as its element type's class data: the records of codes 0 and 13,
// the parameters of codes 4 to 6 and 15, and the range each shows through
// code 7. It is also what the registry keeps between scans (CacheData.h), so
// that a process using one element loads no other plugin file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl_gst/ElementNames.h"

namespace ffgl_gst {

// How a parameter is offered as a property.
enum class PropertyKind {
    Number,   // standard, colour and position kinds: a double
    Boolean,  // a boolean
    Event,    // a boolean that fires the event when set to true
    Text,     // a string
};

PropertyKind propertyKindFor(std::uint32_t pFreeFrameType);

struct ParameterDescription {
    std::uint32_t mIndex = 0;
    std::string mName;      // as the plugin names it (code 5)
    std::uint32_t mType = 0;  // FreeFrame type (code 15)
    PropertyKind mKind = PropertyKind::Number;
    double mNormalisedDefault = 0;  // code 6
    std::string mTextDefault;       // code 6 of a text parameter
    // The plugin's own units, where its display (code 7) shows numbers at
    // normalised 0 and 1 that differ; otherwise the property is normalised.
    bool mShown = false;
    double mLow = 0;   // shown at normalised 0
    double mHigh = 1;  // shown at normalised 1

    // The property's value for a normalised one, and back (clamped to 0..1).
    double shownFor(double pNormalised) const { return mShown ? mLow + pNormalised * (mHigh - mLow) : pNormalised; }
    double normalisedFor(double pShown) const;
};

struct PluginDescription {
    std::string mPath;         // the library file
    std::string mElementName;  // ffgl-...
    std::string mPluginName;   // code 0
    std::string mUniqueId;     // code 0
    ElementKind mKind = ElementKind::Effect;
    std::string mDescription;  // code 13, may be empty
    std::string mAbout;        // code 13, may be empty
    std::vector<ParameterDescription> mParameters;
};

}  // namespace ffgl_gst
