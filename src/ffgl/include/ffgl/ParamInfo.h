// The parameter model: a plugin's constant definition of each parameter and
// one instance's current value of it.
#pragma once

#include <cstdint>

#include "ffgl/FreeFrame.h"

namespace ffgl {

// One parameter definition. A plugin keeps its definitions in one constant
// array with static storage: values link to them by address.
struct ParamInfo {
    std::uint32_t mIndex;         // equals the record's position in the array
    std::uint32_t mType;          // a ParamType number
    const char* mName;
    const char* mDefaultString;   // default of a text parameter; null for numbers
    float mDefault;               // in range units
    float mMin;                   // what the normalised value 0 stands for
    float mMax;                   // what the normalised value 1 stands for

    // The default clamped into the range and mapped to 0..1; 0 for an empty
    // range, and a default that is not a number counts as mMin.
    float normalisedDefault() const;
};

// One instance's current value of one parameter.
class ParamValue {
public:
    static constexpr std::uint32_t kTextSize = 256;  // terminating NUL included

    explicit ParamValue(const ParamInfo& pParam);

    // The value in range units; nothing clamps a value set outside 0..1.
    float asFloat() const;
    bool asBool() const;  // on above 0.5, as every switch of the plugin

    const ParamInfo* mParam;      // never null
    float mValue;                 // normalised; 0 for a text parameter
    char mString[kTextSize];      // text value, or the last display text
};

// Copies at most kTextSize - 1 characters of a NUL-terminated text into a
// value's text, always terminating it.
void copyParamText(char (&pDestination)[ParamValue::kTextSize], const char* pSource);

}  // namespace ffgl
