/*
 * Builds small ISF effects as text and writes each as a pair of files, an ini and the shader it
 * names, through the current BenchEnvironment. An effect's text is a JSON header in a comment
 * followed by GLSL. The three-pass and one-pass effects share one program, and their headers alone
 * decide whether blurH and blurV are pass targets or image inputs. The buffer effect is put
 * together from a row of text fragments chosen by its kind. The files have to be written before
 * the plugin that reads them is made.
 */
#include "IsfPassEffects.h"

#include "BenchEnvironment.h"

namespace shadeweaver_bench {
namespace {

// The three-pass effect's program, shared by the one-pass variant. The
// taps step by one pixel of the pass's own size.
constexpr const char* kBlurProgram = R"(
const float weights[5] = float[5](0.2270, 0.1946, 0.1216, 0.0541, 0.0162);

void main()
{
    vec2 place = isf_FragNormCoord;
    if (PASSINDEX == 0) {
        vec2 step = vec2(1.0 / RENDERSIZE.x, 0.0);
        vec4 sum = IMG_NORM_PIXEL(inputImage, place) * weights[0];
        for (int i = 1; i < 5; ++i)
            sum += (IMG_NORM_PIXEL(inputImage, place + step * float(i)) +
                    IMG_NORM_PIXEL(inputImage, place - step * float(i))) * weights[i];
        gl_FragColor = sum;
    } else if (PASSINDEX == 1) {
        vec2 step = vec2(0.0, 1.0 / RENDERSIZE.y);
        vec4 sum = IMG_NORM_PIXEL(blurH, place) * weights[0];
        for (int i = 1; i < 5; ++i)
            sum += (IMG_NORM_PIXEL(blurH, place + step * float(i)) +
                    IMG_NORM_PIXEL(blurH, place - step * float(i))) * weights[i];
        gl_FragColor = sum;
    } else {
        gl_FragColor = mix(IMG_THIS_PIXEL(inputImage), IMG_NORM_PIXEL(blurV, place), mixture);
    }
}
)";

// One entry of INPUTS, with no comma of its own: both headers put it last in the list, after an
// entry that ends in one.
constexpr const char* kMixtureInput =
    R"({"NAME": "mixture", "LABEL": "Mixture", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0})";

// pName is the ini's stem, the shader's directory and stem, and the plugin's name, so a caller
// finds the effect again by that one string. ThreePasses gives shaders/ThreePasses.ini, which
// points to shaders/isf/ThreePasses/ThreePasses.fs.
void writeIsfEffect(const std::string& pName, const std::string& pId, const std::string& pText)
{
    const BenchEnvironment& environment = BenchEnvironment::current();
    const std::string file = "shaders/isf/" + pName + "/" + pName + ".fs";
    environment.writeFile("shaders/" + pName + ".ini",
                          "plugin.id = " + pId + "\nplugin.name = " + pName + "\nshader.isf = " + file + "\n");
    environment.writeFile(file, pText);
}

}  // namespace

void writeThreePassesEffect()
{
    // The order of PASSES has to match the program's PASSINDEX branches: 0 fills blurH, 1 reads it
    // and fills blurV, and the empty third entry, with no target, takes the else branch that
    // mixes. In a frame 640 pixels wide blurH is 320 wide, so a tap steps 1/320, which is two
    // pixels of the input.
    const std::string header = std::string("/*{\n"
                                           "    \"DESCRIPTION\": \"A 9-tap blur across, then down, at half size, "
                                           "mixed with the input\",\n"
                                           "    \"ISFVSN\": \"2\",\n"
                                           "    \"INPUTS\": [\n"
                                           "        {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
                                           "        ") +
                               kMixtureInput +
                               "\n    ],\n"
                               "    \"PASSES\": [\n"
                               "        {\"TARGET\": \"blurH\", \"WIDTH\": \"$WIDTH/2\", \"HEIGHT\": \"$HEIGHT/2\"},\n"
                               "        {\"TARGET\": \"blurV\", \"WIDTH\": \"$WIDTH/2\", \"HEIGHT\": \"$HEIGHT/2\"},\n"
                               "        {}\n"
                               "    ]\n"
                               "}*/\n";
    writeIsfEffect(kThreePassesEffect, "SWB3", header + kBlurProgram);
}

void writeOnePassEffect()
{
    // The program names blurH and blurV in its later branches, so they must be declared here for
    // it to compile, although no pass draws them. Without PASSES there is one pass, with PASSINDEX
    // 0, and the shader runs its first branch.
    const std::string header = std::string("/*{\n"
                                           "    \"DESCRIPTION\": \"The three passes' program in one pass, "
                                           "with blurH and blurV as inputs\",\n"
                                           "    \"ISFVSN\": \"2\",\n"
                                           "    \"INPUTS\": [\n"
                                           "        {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
                                           "        {\"NAME\": \"blurH\", \"TYPE\": \"image\"},\n"
                                           "        {\"NAME\": \"blurV\", \"TYPE\": \"image\"},\n"
                                           "        ") +
                               kMixtureInput + "\n    ]\n}*/\n";
    writeIsfEffect(kOnePassEffect, "SWB1", header + kBlurProgram);
}

// Each kind has its own name and id, so the three effects can lie side by side in the scratch
// directory. The name returned is the one the files were written under.
std::string writeBufferEffect(BufferKind pKind)
{
    // Text to splice into the effect. mFlags is either empty or ends in a comma and a space,
    // because WIDTH follows it directly in the pass's JSON object; mScale continues the expression
    // begun by $WIDTH or $HEIGHT.
    struct Kind {
        const char* mName;
        const char* mId;
        const char* mFlags;
        const char* mScale;
        const char* mFirstPass;
    };
    // A persistent buffer mixes in what it held, which needs its second
    // texture; a temporary one is drawn afresh.
    constexpr const char* kMixedIn = "mix(IMG_NORM_PIXEL(trail, place), IMG_NORM_PIXEL(inputImage, place), 0.25)";
    // HalfSize8Bit leaves the switch for the return below it, so the lambda gives a value on every
    // path. kMixedIn needs no capture, being a constant read by value.
    const Kind kind = [pKind] {
        switch (pKind) {
        case BufferKind::Persistent8Bit:
            return Kind{"PersistentBuffer", "SWBp", "\"PERSISTENT\": true, ", " * max($full, 0.003)", kMixedIn};
        case BufferKind::PersistentFloat:
            return Kind{"FloatBuffer", "SWBf", "\"PERSISTENT\": true, \"FLOAT\": true, ", " * max($full, 0.003)",
                        kMixedIn};
        case BufferKind::HalfSize8Bit: break;
        }
        return Kind{"HalfBuffer", "SWBh", "", " / 2 * max($full, 0.003)", "IMG_NORM_PIXEL(inputImage, place)"};
    }();
    // With full on, max gives 1 and the size is kept or halved. With it off, a width of 1920 comes
    // to 1920 * 0.003 = 5.76 for the persistent kinds and 1920 / 2 * 0.003 = 2.88 for the
    // half-size one, before any rounding.
    const std::string scale = kind.mScale;
    // The first pass draws into trail and the empty second one shows it; the nested conditional at
    // the end of the program tells them apart, and full matters only in the second. A persistent
    // trail keeps three quarters of what it held: from 0, under a steady input of 1, it goes to
    // 0.25 and then to about 0.44.
    writeIsfEffect(kind.mName, kind.mId,
                   "/*{\n"
                   "    \"DESCRIPTION\": \"One buffer drawn, then shown\",\n"
                   "    \"ISFVSN\": \"2\",\n"
                   "    \"INPUTS\": [\n"
                   "        {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
                   "        {\"NAME\": \"full\", \"LABEL\": \"Full size\", \"TYPE\": \"bool\", \"DEFAULT\": false}\n"
                   "    ],\n"
                   "    \"PASSES\": [\n"
                   "        {\"TARGET\": \"trail\", " +
                       std::string(kind.mFlags) + "\"WIDTH\": \"$WIDTH" + scale + "\", \"HEIGHT\": \"$HEIGHT" + scale +
                       "\"},\n"
                       "        {}\n"
                       "    ]\n"
                       "}*/\n"
                       "void main()\n"
                       "{\n"
                       "    vec2 place = isf_FragNormCoord;\n"
                       "    vec4 shown = IMG_NORM_PIXEL(trail, place);\n"
                       "    gl_FragColor = PASSINDEX == 0 ? " +
                       kind.mFirstPass + " : full ? shown : shown.bgra;\n}\n");
    return kind.mName;
}

}  // namespace shadeweaver_bench
