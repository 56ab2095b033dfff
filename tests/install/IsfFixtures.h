// Small ISF files of the project's own, written by the tests that import
// them: a filter with a float and a long, generators with and without a
// vertex shader, a filter with a persistent buffer, a transition, and two
// that the import refuses.
#pragma once

#include <string>
#include <vector>

namespace install_test {

struct IsfFixture {
    const char* mFile;  // the file name, as the import is given it
    std::string mText;
};

// Scales the input by amount (0.5), or inverts it when mode is 1.
inline const IsfFixture kScaleFilter{"Levels Tint.fs", R"(/*{
    "DESCRIPTION": "Scales the input, or inverts it",
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "amount", "LABEL": "Amount", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "mode", "LABEL": "Mode", "TYPE": "long", "VALUES": [0, 1], "LABELS": ["scale", "invert"], "DEFAULT": 0}
    ]
}*/
void main()
{
    vec4 colour = IMG_THIS_PIXEL(inputImage);
    vec3 shown = mode == 1 ? 1.0 - colour.rgb : colour.rgb * amount;
    gl_FragColor = vec4(shown, colour.a);
}
)"};

// pLevel in red, everywhere.
inline std::string solidText(const std::string& pLevel)
{
    return R"(/*{
    "INPUTS": [
        {"NAME": "level", "TYPE": "float", "DEFAULT": )" + pLevel + R"(}
    ]
}*/
void main()
{
    gl_FragColor = vec4(level, 0.0, 0.0, 1.0);
}
)";
}

inline const IsfFixture kSolidGenerator{"Solid.fs", solidText("0.25")};

// Green only where the vertex shader beside it set fromVertex: without it
// the program would not link.
inline const IsfFixture kVertexGenerator{"Shifted.fs", R"(/*{
    "INPUTS": []
}*/
varying float fromVertex;
void main()
{
    gl_FragColor = vec4(0.0, fromVertex, 0.0, 1.0);
}
)"};
inline const IsfFixture kVertexShader{"Shifted.vs", R"(varying float fromVertex;
void main()
{
    isf_vertShaderInit();
    fromVertex = 1.0;
}
)"};

// A comma before the closing bracket.
inline const IsfFixture kMalformed{"Broken.fs", R"(/*{
    "INPUTS": [
        {"NAME": "level", "TYPE": "float"},
    ]
}*/
void main() { gl_FragColor = vec4(level); }
)"};

// A buffer kept from frame to frame, drawn into and never sampled.
inline const IsfFixture kPersistent{"Trails.fs", R"(/*{
    "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}],
    "PASSES": [{"TARGET": "trail", "PERSISTENT": true}, {}]
}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }
)"};

// A pass draws into a buffer named like an input: no plan runs it.
inline const IsfFixture kTargetClash{"Clash.fs", R"(/*{
    "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "level", "TYPE": "float"}],
    "PASSES": [{"TARGET": "level"}, {}]
}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) * level; }
)"};

// The host's first input, then its second, as progress goes from 0 to 1.
inline const IsfFixture kTransition{"Mix.fs", R"(/*{
    "INPUTS": [
        {"NAME": "startImage", "TYPE": "image"},
        {"NAME": "endImage", "TYPE": "image"},
        {"NAME": "progress", "TYPE": "float", "DEFAULT": 0.0}
    ]
}*/
void main()
{
    gl_FragColor = mix(IMG_THIS_PIXEL(startImage), IMG_THIS_PIXEL(endImage), progress);
}
)"};

inline const std::vector<IsfFixture> kAllFixtures = {kScaleFilter, kSolidGenerator, kVertexGenerator, kVertexShader,
                                                     kMalformed,   kPersistent,     kTargetClash};

}  // namespace install_test
