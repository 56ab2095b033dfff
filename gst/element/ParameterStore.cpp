#include "ParameterStore.h"

namespace ffgl_gst {

ParameterStore::ParameterStore(const PluginDescription& pPlugin) : mPlugin(pPlugin)
{
    for (const ParameterDescription& parameter : pPlugin.parameters) {
        Value value;
        value.number = parameter.shownFor(parameter.normalisedDefault);
        value.boolean = parameter.kind == PropertyKind::Boolean && parameter.normalisedDefault > 0.5;
        value.text = parameter.textDefault;
        mValues.push_back(value);
    }
}

void ParameterStore::set(std::size_t pParameter, const GValue* pValue)
{
    const std::lock_guard<std::mutex> lock(mLock);
    Value& value = mValues.at(pParameter);
    switch (mPlugin.parameters[pParameter].kind) {
    case PropertyKind::Number: value.number = g_value_get_double(pValue); break;
    case PropertyKind::Boolean: value.boolean = g_value_get_boolean(pValue); break;
    case PropertyKind::Event:
        if (g_value_get_boolean(pValue)) value.fire = true;
        break;
    case PropertyKind::Text: {
        const gchar* text = g_value_get_string(pValue);
        value.text = text != nullptr ? text : "";
        break;
    }
    }
    value.changed = true;
}

void ParameterStore::get(std::size_t pParameter, GValue* pValue) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    const Value& value = mValues.at(pParameter);
    switch (mPlugin.parameters[pParameter].kind) {
    case PropertyKind::Number: g_value_set_double(pValue, value.number); break;
    case PropertyKind::Boolean: g_value_set_boolean(pValue, value.boolean); break;
    case PropertyKind::Event: g_value_set_boolean(pValue, value.fire); break;  // true until it fired
    case PropertyKind::Text: g_value_set_string(pValue, value.text.c_str()); break;
    }
}

std::vector<ParameterChange> ParameterStore::takeChanges(bool pEverything)
{
    const std::lock_guard<std::mutex> lock(mLock);
    std::vector<ParameterChange> changes;
    for (std::size_t i = 0; i < mValues.size(); ++i) {
        const ParameterDescription& parameter = mPlugin.parameters[i];
        Value& value = mValues[i];
        const bool send = pEverything || value.changed;
        value.changed = false;
        switch (parameter.kind) {
        case PropertyKind::Number:
            if (send)
                changes.push_back({parameter.index, static_cast<float>(parameter.normalisedFor(value.number)), false, {}});
            break;
        case PropertyKind::Boolean:
            if (send) changes.push_back({parameter.index, value.boolean ? 1.0f : 0.0f, false, {}});
            break;
        case PropertyKind::Event:
            if (value.fire) {
                changes.push_back({parameter.index, 1.0f, false, {}});
                value.fire = false;
                value.release = true;
            } else if (value.release) {
                changes.push_back({parameter.index, 0.0f, false, {}});
                value.release = false;
            }
            break;
        case PropertyKind::Text:
            if (send) changes.push_back({parameter.index, 0.0f, true, value.text});
            break;
        }
    }
    return changes;
}

}  // namespace ffgl_gst
