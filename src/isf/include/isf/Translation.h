// An ISF file turned into the vertex and fragment shaders OpenGL compiles:
// the declarations the format promises (inputs, TIME, RENDERSIZE,
// isf_FragNormCoord, the IMG_ functions...) before the file's own text, and
// the map from each generated line back to the file's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "isf/Document.h"
#include "isf/LineMap.h"

namespace isf {

struct TranslatedStage {
    std::string mText;
    LineMap mLines;
    bool mFromFile = false;  // false for the default vertex shader
};

struct Translation {
    TranslatedStage mVertex;
    TranslatedStage mFragment;
};

struct TranslationFault {
    bool mInVertexShader = false;
    int mLine = 0;  // of that file
    std::string mReason;
};

// The name of the vertex attribute that carries the quad's corners in a
// stage of a GLSL version without gl_Vertex: bind it to location 0, which
// immediate mode's glVertex sets.
inline constexpr const char* kPositionAttribute = "isf_Position";

// pVertexText is the file's own vertex shader, if it has one. The texture of
// each image is sampled from (0, 0) to its extent, half a texel inside, so
// that a texture allocated larger than its image never shows its padding.
std::optional<TranslationFault> translate(const Document& pDocument, std::string_view pFragmentText,
                                          std::optional<std::string_view> pVertexText, Translation& pTranslation);

}  // namespace isf
