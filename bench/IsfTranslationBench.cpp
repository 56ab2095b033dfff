// Translating ISF files: isf::parseDocument and isf::translate of a file's
// text, what the plugin's build does before it compiles, against compiling
// and linking the translation (BareProgram: glCompileShader of both stages,
// glLinkProgram), in pairs (BenchSupport.h). Both work from memory; the
// program is released after each pair, untimed. Neither side includes the
// machine code that llvmpipe makes at a program's first draw.
//
// Posterize is the pack's; the layers' file, written here, is a bigger one:
// sixteen layers of the input, each with five inputs of its own.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "BareGL.h"
#include "BareIsf.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"

namespace shadeweaver_bench {
namespace {

// A translation takes microseconds: each pair times a block of them.
constexpr int kTranslationsPerBlock = 20;
// Sets the size of the generated file: 16 layers of five inputs, with inputImage, make 81 inputs,
// and there are as many functions and calls as layers.
constexpr int kLayers = 16;

// Each # becomes the layer's number. The text begins with a comma and ends without one, so it can
// follow inputImage or another layer and still leave a valid list when the bracket closes.
constexpr const char* kLayerInputs = R"(,
        {"NAME": "on#", "LABEL": "Layer # on", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "amount#", "LABEL": "Layer # amount", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "offset#", "LABEL": "Layer # offset", "TYPE": "point2D", "DEFAULT": [0.0, 0.0],
         "MIN": [-0.1, -0.1], "MAX": [0.1, 0.1]},
        {"NAME": "tint#", "LABEL": "Layer # tint", "TYPE": "color", "DEFAULT": [1.0, 0.9, 0.8, 1.0]},
        {"NAME": "mode#", "LABEL": "Layer # blend", "TYPE": "long", "DEFAULT": 0, "VALUES": [0, 1, 2],
         "LABELS": ["mix", "add", "multiply"]})";

// Every # is replaced here too, so the template cannot hold a preprocessor directive. A layer that
// is off hands on what it was given; the others change the colour and keep the alpha from below.
// With the default mode 0 and amount 0.5 the result is halfway between below and the tinted input.
constexpr const char* kLayerFunction = R"(
// Layer #: the input shifted and tinted, blended over what lies below.
vec4 layer#(vec4 below)
{
    if (!on#)
        return below;
    vec4 shifted = IMG_NORM_PIXEL(inputImage, isf_FragNormCoord + offset#);
    vec3 tinted = shifted.rgb * tint#.rgb;
    vec3 blended;
    if (mode# == 0)
        blended = mix(below.rgb, tinted, amount#);
    else if (mode# == 1)
        blended = below.rgb + tinted * amount#;
    else
        blended = below.rgb * mix(vec3(1.0), tinted, amount#);
    return vec4(blended, below.a);
}
)";

// Works on its own copy of the template, taken by value, so the shared constants serve for every
// layer.
std::string numbered(std::string pTemplate, int pNumber)
{
    const std::string number = std::to_string(pNumber);
    // The search resumes after the digits just put in. In "on#" with number 12, the # at position
    // 2 becomes two characters and the next search starts at 4.
    for (std::size_t at = pTemplate.find('#'); at != std::string::npos; at = pTemplate.find('#', at + number.size()))
        pTemplate.replace(at, 1, number);
    return pTemplate;
}

std::string layersFileText()
{
    std::string text = "/*{\n"
                       "    \"DESCRIPTION\": \"Layers: shifted, tinted copies of the input blended in turn\",\n"
                       "    \"ISFVSN\": \"2\",\n"
                       "    \"CATEGORIES\": [\"Stylize\"],\n"
                       "    \"INPUTS\": [\n"
                       "        {\"NAME\": \"inputImage\", \"TYPE\": \"image\"}";
    std::string functions;
    std::string calls;
    // One turn adds a layer's inputs, function and call under the same number, which keeps the
    // names in the header and in the code matched. Each call takes the colour the previous one
    // returned, so layer 0 lies lowest.
    for (int layer = 0; layer < kLayers; ++layer) {
        text += numbered(kLayerInputs, layer);
        functions += numbered(kLayerFunction, layer);
        calls += "    colour = layer" + std::to_string(layer) + "(colour);\n";
    }
    // The functions go before main, since GLSL needs them declared before they are called. The
    // colour is clamped once, after the last layer, so adding layers may pass values above 1 to
    // those over them.
    text += "\n    ]\n}*/\n" + functions +
            "\nvoid main()\n{\n    vec4 colour = IMG_THIS_PIXEL(inputImage);\n" + calls +
            "    gl_FragColor = clamp(colour, 0.0, 1.0);\n}\n";
    return text;
}

// The path is relative, so the benchmark has to run from the directory that holds shaders/. A file
// that cannot be opened throws, which ends the benchmark before anything is timed. Binary mode
// keeps the bytes as they are on disk, and file_bytes counts those.
std::string packFileText()
{
    const char* path = "shaders/isf/Posterize/Posterize.fs";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ffglhost::HostError(ffglhost::ErrorKind::Usage, std::string("cannot read ") + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

enum class File { Posterize, Layers };

void translations(benchmark::State& pState, File pFile)
{
    reportingFailures(pState, [&] {
        const ffglhost::GLFunctions& gl = BenchEnvironment::current().context().gl();
        const std::string text = pFile == File::Posterize ? packFileText() : layersFileText();
        const std::string what = pFile == File::Posterize ? "Posterize.fs" : "the layers' file";
        // This translation is made once, outside the timing, to supply the sources that the other
        // side of each pair compiles.
        TranslatedIsf translated = translateIsf(text, std::nullopt, what);
        // The document is moved out of translated, so from here on only sources is used.
        const EffectSources sources{{},
                                    {translated.mTranslation.mVertex.mText},
                                    {translated.mTranslation.mFragment.mText},
                                    std::move(translated.mDocument)};
        // Declared outside the lambdas so that the program outlives the timed one and is released
        // by the third. The pointer is then empty at the next assignment, which keeps the deletion
        // of an old program out of the measured time.
        std::unique_ptr<BareProgram> program;
        timeInPairs(
            pState,
            [&] {
                // Divided by the block's length, this is the mean for one translation, comparable
                // with the single compile on the other side: a block of 1 ms gives 0.05 ms.
                // DoNotOptimize keeps the unused results from being optimised away.
                return millisecondsOf([&] {
                           for (int i = 0; i < kTranslationsPerBlock; ++i)
                               benchmark::DoNotOptimize(translateIsf(text, std::nullopt, what));
                       }) /
                       kTranslationsPerBlock;
            },
            [&] { return millisecondsOf([&] { program = std::make_unique<BareProgram>(gl, sources); }); },
            [&] { program.reset(); });
        pState.counters["file_bytes"] = static_cast<double>(text.size());
        // The size of the translated fragment stage, which is what the compiler is given, beside
        // the size of the ISF file it came from.
        pState.counters["fragment_bytes"] = static_cast<double>(sources.mFragment.front().size());
    });
}

// Only registers: files are read and the environment is looked up when a benchmark runs, since
// this is called while static objects are still being initialised.
bool registerTranslationBenchmarks()
{
    for (const auto& [name, file] : {std::pair{"isf/translate/Posterize", File::Posterize},
                                     std::pair{"isf/translate/16-layers", File::Layers}})
        benchmark::RegisterBenchmark(name, translations, file)
            ->MinTime(0.5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}

// Initialising this constant is what makes the call, before main; its value is not used.
[[maybe_unused]] const bool kRegistered = registerTranslationBenchmarks();

}  // namespace
}  // namespace shadeweaver_bench
