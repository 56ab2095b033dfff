// The host's parameters for an ISF file's inputs, in file order: a float, a
// bool, an event and a long one each, a point two (x, y), a colour four (r,
// g, b, a); images none. Named after the input's LABEL, else its NAME, cut
// to the 16 bytes hosts show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "isf/Document.h"
#include "pack/ParameterDeclaration.h"

namespace shader_plugin {

// The nominal render size that the default of a position given in pixels is
// normalised against before an instance knows its own.
inline constexpr float kNominalRenderSize[2] = {640.0f, 360.0f};

// Fills pParameters, or returns why an input cannot be one (its NAME is no
// identifier a shader can use, or one the plugin sets itself).
std::optional<std::string> isfParameters(const isf::Document& pDocument, std::vector<pack::ParameterDeclaration>& pParameters);

}  // namespace shader_plugin
