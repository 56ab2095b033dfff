// The names a FreeFrame GL plugin and its parameters get as a GStreamer
// element and its properties, and which plugins can be one. Pure text: the
// element (gst/element/) registers with these, and ffgl-host info tells the
// element's name with the same rules, so that the two never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ffgl_gst {

// "ffgl-" and the plugin name lower-cased, every run of characters outside
// [a-z0-9] one '-', none at either end ("Sobel Edges" gives
// "ffgl-sobel-edges"); GStreamer allows no other characters in a factory
// name. A name with nothing left (all punctuation, or letters outside ASCII)
// takes the unique id's characters instead; empty when those leave nothing
// either.
std::string elementNameFor(std::string_view pPluginName, std::string_view pUniqueId);

// A valid GObject property name for a parameter, by the same reduction
// ("Tint r" gives "tint-r"; "2nd pass" gives "p-2nd-pass", since a property
// name starts with a letter; nothing left gives "parameter-N"). A name in
// pTaken (the base class's properties, and the parameters before it) gets
// "-N" after it, N the parameter's number, so that every property is found.
std::string propertyNameFor(std::string_view pParameterName, std::uint32_t pIndex,
                            const std::vector<std::string>& pTaken);

// What the element of a plugin is, from its records: an effect taking one
// input (a filter), a source taking none, or nothing, with the reason.
enum class ElementKind { Effect, Source, None };

struct ElementChoice {
    ElementKind mKind;
    std::string mReason;  // why there is no element; empty otherwise
};

// pType from code 0, pOpenGL the reply of code 10 for OpenGL processing, the
// input counts from code 10 (capabilities 10 and 11).
ElementChoice elementKindFor(std::uint32_t pType, std::uint32_t pOpenGL, std::uint32_t pMinimumInputs);

}  // namespace ffgl_gst
