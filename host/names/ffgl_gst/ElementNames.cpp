/*
 * Turns the free text of a plugin's records into names of lower-case ASCII letters, digits and
 * single dashes, and decides from three numbers what kind of element the plugin can be. Both
 * naming functions pass their text through one reduction, then add what their own kind of name
 * needs: a prefix, a fallback or a number. Nothing is kept between calls, so propertyNameFor knows
 * earlier names only from pTaken, which the caller has to extend.
 */
#include "ffgl_gst/ElementNames.h"

#include <algorithm>

namespace ffgl_gst {
namespace {

constexpr std::uint32_t kEffect = 0;
constexpr std::uint32_t kSource = 1;

// pText lower-cased, each run of other characters than [a-z0-9] one '-',
// trimmed of '-' at both ends. Bytes of UTF-8 characters are "other".
std::string reduced(std::string_view pText)
{
    std::string out;
    bool gap = false;
    for (const char c : pText) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            // A dash is written only when the next kept character arrives, which drops trailing
            // ones; the out.empty() test drops leading ones. " A & b!" gives "a-b".
            if (gap && !out.empty()) out += '-';
            out += lower;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

}  // namespace

std::string elementNameFor(std::string_view pPluginName, std::string_view pUniqueId)
{
    std::string name = reduced(pPluginName);
    if (name.empty()) name = reduced(pUniqueId);
    return name.empty() ? std::string() : "ffgl-" + name;
}

std::string propertyNameFor(std::string_view pParameterName, std::uint32_t pIndex,
                            const std::vector<std::string>& pTaken)
{
    std::string name = reduced(pParameterName);
    if (name.empty())
        name = "parameter-" + std::to_string(pIndex);
    else if (name.front() >= '0' && name.front() <= '9')
        name.insert(0, "p-");
    // Appended in two steps: GCC 12 at -O2 takes "-" + to_string(...) for a
    // copy that may overlap itself (-Wrestrict).
    if (std::find(pTaken.begin(), pTaken.end(), name) != pTaken.end()) {
        name += '-';
        name += std::to_string(pIndex);
    }
    return name;
}

ElementChoice elementKindFor(std::uint32_t pType, std::uint32_t pOpenGL, std::uint32_t pMinimumInputs)
{
    if (pType != kEffect && pType != kSource)
        return {ElementKind::None, "its type (" + std::to_string(pType) + ") is neither effect nor source"};
    if (pOpenGL != 1) return {ElementKind::None, "it does not process OpenGL textures (code 10)"};
    // Settled before the input count is looked at, so a source is accepted whatever pMinimumInputs
    // says.
    if (pType == kSource) return {ElementKind::Source, {}};
    if (pMinimumInputs > 1)
        return {ElementKind::None, "it takes " + std::to_string(pMinimumInputs) +
                                       " inputs, and a filter element has one"};
    return {ElementKind::Effect, {}};
}

}  // namespace ffgl_gst
