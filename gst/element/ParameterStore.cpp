/*
 * Holds the current parameter values between the code that sets and reads properties and the code
 * that draws frames. set() stores a value and marks it; takeChanges() turns the marks into a list
 * for one frame and clears them. One lock covers set(), get() and takeChanges(), so they may run
 * in different threads. Values are found by position in mPlugin.mParameters, while the changes
 * sent out carry the parameter's mIndex.
 */
#include "ParameterStore.h"

namespace ffgl_gst {

ParameterStore::ParameterStore(const PluginDescription& pPlugin) : mPlugin(pPlugin)
{
    for (const ParameterDescription& parameter : pPlugin.mParameters) {
        Value value;
        value.mNumber = parameter.shownFor(parameter.mNormalisedDefault);
        value.mBoolean = parameter.mKind == PropertyKind::Boolean && parameter.mNormalisedDefault > 0.5;
        value.mText = parameter.mTextDefault;
        mValues.push_back(value);
    }
}

void ParameterStore::set(std::size_t pParameter, const GValue* pValue)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // at() throws for a position out of range, which also protects the unchecked index on the next
    // line.
    Value& value = mValues.at(pParameter);
    switch (mPlugin.mParameters[pParameter].mKind) {
    case PropertyKind::Number: value.mNumber = g_value_get_double(pValue); break;
    case PropertyKind::Boolean: value.mBoolean = g_value_get_boolean(pValue); break;
    case PropertyKind::Event:
        // Setting false does not call back an event that is still waiting to fire.
        if (g_value_get_boolean(pValue)) value.mFire = true;
        break;
    case PropertyKind::Text: {
        const gchar* text = g_value_get_string(pValue);
        value.mText = text != nullptr ? text : "";
        break;
    }
    }
    // Marked even when the new value equals the old one, so it is sent again.
    value.mChanged = true;
}

void ParameterStore::get(std::size_t pParameter, GValue* pValue) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    const Value& value = mValues.at(pParameter);
    switch (mPlugin.mParameters[pParameter].mKind) {
    case PropertyKind::Number: g_value_set_double(pValue, value.mNumber); break;
    case PropertyKind::Boolean: g_value_set_boolean(pValue, value.mBoolean); break;
    case PropertyKind::Event: g_value_set_boolean(pValue, value.mFire); break;  // true until it fired
    case PropertyKind::Text: g_value_set_string(pValue, value.mText.c_str()); break;
    }
}

std::vector<ParameterChange> ParameterStore::takeChanges(bool pEverything)
{
    const std::lock_guard<std::mutex> lock(mLock);
    std::vector<ParameterChange> changes;
    for (std::size_t i = 0; i < mValues.size(); ++i) {
        const ParameterDescription& parameter = mPlugin.mParameters[i];
        Value& value = mValues[i];
        const bool send = pEverything || value.mChanged;
        // Cleared when everything is sent too, or the next frame would repeat the values.
        value.mChanged = false;
        switch (parameter.mKind) {
        case PropertyKind::Number:
            if (send)
                changes.push_back({parameter.mIndex, static_cast<float>(parameter.normalisedFor(value.mNumber)), false, {}});
            break;
        case PropertyKind::Boolean:
            if (send) changes.push_back({parameter.mIndex, value.mBoolean ? 1.0f : 0.0f, false, {}});
            break;
        case PropertyKind::Event:
            // An event lasts one frame: after set(true) the first call sends 1.0, the second 0.0,
            // the third nothing. Fired again before the second call, it sends 1.0 once more and
            // the 0.0 moves to the third. pEverything plays no part, so a new instance fires
            // nothing by itself.
            if (value.mFire) {
                changes.push_back({parameter.mIndex, 1.0f, false, {}});
                value.mFire = false;
                value.mRelease = true;
            } else if (value.mRelease) {
                changes.push_back({parameter.mIndex, 0.0f, false, {}});
                value.mRelease = false;
            }
            break;
        case PropertyKind::Text:
            if (send) changes.push_back({parameter.mIndex, 0.0f, true, value.mText});
            break;
        }
    }
    return changes;
}

}  // namespace ffgl_gst
