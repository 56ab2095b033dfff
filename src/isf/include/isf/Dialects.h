// Shaders written for other programs, and the INI's own, turned into the
// text the plugin compiles: the uniforms each dialect promises declared
// where the file uses them without declaring them, and the map from every
// generated line back to the file's (of several files, which one). Pure
// text: the plugin sets the uniforms, binds the images and reports the
// compile log through the map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isf/LineMap.h"

namespace isf {

struct DialectSource {
    std::string mText;
    LineMap mLines;  // empty when mText is the file's own text unchanged
};

// A uniform the plugin sets, as a dialect declares it.
struct PreludeUniform {
    const char* mName;
    const char* mDeclaration;  // the whole line
};

// The INI's own shaders: the built-ins of the plugin (TIME, RENDERSIZE,
// iResolution, ...) that pText uses and does not declare itself, declared
// after its leading #version and #extension lines (at the top without
// them). A text that needs none is given back unchanged.
DialectSource declareBuiltIns(std::string_view pText);
// The same, or nothing for a text that needs none: no copy of it is made.
std::optional<DialectSource> declareMissingBuiltIns(std::string_view pText);

// A Shadertoy image shader: pParts (a common part, then the image code)
// concatenated in order, its mainImage called by a main of the plugin's
// with fragCoord in pixels of the viewport, compiled as GLSL 3.30 of the
// compatibility profile. The site's uniforms that no part declares are
// declared.
DialectSource translateShadertoy(const std::vector<std::string_view>& pParts);

// A glslViewer fragment shader: its u_ uniforms that it does not declare
// itself declared, GL_ES left undefined and PLATFORM_LINUX (PLATFORM_WINDOWS
// in the Windows build) defined, its main called by the plugin's, which
// makes gl_FragCoord relative to the viewport. A file without #version is
// compiled as GLSL 1.20, or 4.00 of the compatibility profile when it uses
// what only later versions have.
DialectSource translateGlslViewer(std::string_view pText);

// Whether a Shadertoy shader samples iChannel pChannel, and a glslViewer
// one u_tex pChannel: one that reads neither iChannel0 nor u_tex0 takes no
// input, and is a source.
bool shadertoyReadsChannel(const std::vector<std::string_view>& pParts, int pChannel);
bool glslViewerReadsTexture(std::string_view pText, int pTexture);

// The names each dialect's prelude may declare, for the check's report.
const std::vector<PreludeUniform>& builtInPrelude();
const std::vector<PreludeUniform>& shadertoyPrelude();
const std::vector<PreludeUniform>& glslViewerPrelude();

}  // namespace isf
