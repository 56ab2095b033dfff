// ISF text turned into the GLSL that is compiled: the declarations the
// format promises, the IMG_ calls rewritten, the file's #version first, and
// every line of the file where the map says it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isf/Translation.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kFilterHeader =
    "/*{ \"INPUTS\": [\n"
    "    {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
    "    {\"NAME\": \"amount\", \"TYPE\": \"float\"},\n"
    "    {\"NAME\": \"on\", \"TYPE\": \"bool\"},\n"
    "    {\"NAME\": \"hit\", \"TYPE\": \"event\"},\n"
    "    {\"NAME\": \"mode\", \"TYPE\": \"long\", \"VALUES\": [1, 2]},\n"
    "    {\"NAME\": \"where\", \"TYPE\": \"point2D\"},\n"
    "    {\"NAME\": \"tint\", \"TYPE\": \"color\"}\n"
    "  ]\n"
    "}*/\n";  // ten lines

// Parses the header out of pFragment, then translates the same text, with pVertex as the file's
// own vertex shader if one is given. Without one, translate writes a default vertex shader. A
// failure is reported but does not end the test, so the caller may get an empty Translation.
isf::Translation translated(const std::string& pFragment, std::optional<std::string> pVertex = std::nullopt)
{
    const isf::ParsedDocument parsed = isf::parseDocument(pFragment);
    EXPECT_TRUE(parsed.mDocument.has_value()) << parsed.mFault.mReason;
    isf::Translation translation;
    // translate takes the vertex text as a view, so the optional string is turned into an optional
    // view; pVertex owns the characters and outlives the call.
    const auto fault = isf::translate(parsed.mDocument.value_or(isf::Document{}), pFragment,
                                      pVertex ? std::optional<std::string_view>(*pVertex) : std::nullopt, translation);
    EXPECT_FALSE(fault.has_value()) << fault->mReason;
    return translation;
}

// The generated line that holds pText, from 1; 0 when none does.
int lineHolding(const isf::TranslatedStage& pStage, const std::string& pText)
{
    // Takes the first match, so pText must not also occur in the declarations written ahead of the
    // file's own lines.
    const std::size_t at = pStage.mText.find(pText);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(pStage.mText.begin(), pStage.mText.begin() + static_cast<long>(at), '\n'));
}

struct TranslationCase {
    const char* mName;
    std::string mBody;                  // after the ten lines of kFilterHeader
    std::vector<std::string> mFragment;  // what the fragment shader must hold
    std::vector<std::string> mAbsent;    // and must not
};

// Prints a case by its name in test output, rather than by its bytes; GoogleTest looks for it in
// the namespace of TranslationCase.
void PrintTo(const TranslationCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfTranslationTest : public testing::TestWithParam<TranslationCase> {};

TEST_P(IsfTranslationTest, WritesWhatTheFileUses)
{
    const isf::Translation translation = translated(kFilterHeader + GetParam().mBody);
    // Both loops search the whole generated text, declarations and helper functions included, not
    // just the translated body. An absent "IMG_" therefore means that the helpers do not contain
    // it either.
    for (const std::string& text : GetParam().mFragment) EXPECT_THAT(translation.mFragment.mText, HasSubstr(text));
    for (const std::string& text : GetParam().mAbsent) EXPECT_THAT(translation.mFragment.mText, Not(HasSubstr(text)));
}

// BuiltIns uses only TIME and InputsOfEveryKind uses nothing, yet all the uniforms are declared,
// so declarations do not depend on use. An event becomes a bool, a long an int, a point a vec2 and
// a colour a vec4; an image brings two vec2 uniforms besides its sampler. Call names are matched
// as whole words outside comments, which is why MY_IMG_PIXEL stays. From the #version 330 case on,
// varying and texture2D give way to in and texture.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsfTranslationTest,
    testing::Values(
        TranslationCase{"BuiltIns",
                        "void main() { gl_FragColor = vec4(TIME); }\n",
                        {"uniform float TIME;", "uniform float TIMEDELTA;", "uniform int FRAMEINDEX;", "uniform vec4 DATE;",
                         "uniform vec2 RENDERSIZE;", "uniform int PASSINDEX;", "varying vec2 isf_FragNormCoord;",
                         "#define vv_FragNormCoord isf_FragNormCoord"},
                        {}},
        TranslationCase{"InputsOfEveryKind",
                        "void main() {}\n",
                        {"uniform sampler2D inputImage;", "uniform vec2 _inputImage_imgSize;",
                         "uniform vec2 _inputImage_imgExtent;", "uniform float amount;", "uniform bool on;",
                         "uniform bool hit;", "uniform int mode;", "uniform vec2 where;", "uniform vec4 tint;"},
                        {}},
        TranslationCase{"ImageFunctions",
                        "void main() {\n"
                        "  vec4 a = IMG_PIXEL(inputImage, gl_FragCoord.xy);\n"
                        "  vec4 b = IMG_NORM_PIXEL( inputImage , vec2(0.5));\n"
                        "  vec4 c = IMG_THIS_PIXEL(inputImage) + IMG_THIS_NORM_PIXEL(inputImage) + "
                        "IMG_NORM_THIS_PIXEL(inputImage);\n"
                        "  vec2 s = IMG_SIZE(inputImage);\n"
                        "  vec4 d = IMG_NORM_PIXEL(inputImage, vec2(0.5), 2.0);\n"
                        "  gl_FragColor = a + b + c + d + vec4(s, 0.0, 0.0);\n"
                        "}\n",
                        {"isf_pixel(inputImage, _inputImage_imgSize, _inputImage_imgExtent, gl_FragCoord.xy)",
                         "isf_norm_pixel(inputImage, _inputImage_imgSize, _inputImage_imgExtent , vec2(0.5))",
                         "isf_this_pixel(inputImage, _inputImage_imgSize, _inputImage_imgExtent)",
                         "isf_size(_inputImage_imgSize)",
                         "isf_norm_pixel(inputImage, _inputImage_imgSize, _inputImage_imgExtent, vec2(0.5), 2.0)",
                         // A lookup with a bias exists in a fragment shader.
                         "vec2 isf_coord, float isf_bias)",
                         // The padding of a larger texture is never reached.
                         "clamp(isf_coord * isf_extent, isf_half, isf_extent - isf_half)"},
                        {"IMG_"}},
        TranslationCase{"CommentsAndLongerNamesStay",
                        "// IMG_PIXEL(inputImage, x) in a comment\n"
                        "/* IMG_SIZE(inputImage) */\n"
                        "vec4 MY_IMG_PIXEL(vec2 p) { return vec4(p, 0.0, 1.0); }\n"
                        "void main() { gl_FragColor = MY_IMG_PIXEL(vec2(0.0)); }\n",
                        {"// IMG_PIXEL(inputImage, x) in a comment", "/* IMG_SIZE(inputImage) */",
                         "gl_FragColor = MY_IMG_PIXEL(vec2(0.0));"},
                        {}},
        TranslationCase{"IsfOneNames",
                        "void main() { gl_FragColor = vec4(vv_FragNormCoord, 0.0, 1.0); }\n",
                        {"#define vv_FragNormCoord isf_FragNormCoord"},
                        {}},
        TranslationCase{"ModernVersionTakesInAndTexture",
                        "#version 330\nout vec4 colour;\nvoid main() { colour = IMG_THIS_PIXEL(inputImage); }\n",
                        {"in vec2 isf_FragNormCoord;", "return texture(isf_image"},
                        {"varying", "texture2D("}}),
    [](const testing::TestParamInfo<TranslationCase>& pInfo) { return std::string(pInfo.param.mName); });

TEST(IsfTranslationTest, PutsTheVersionAndExtensionsFirstAndKeepsEveryLineInTheMap)
{
    const std::string file = kFilterHeader +
                             "#version 150 compatibility\n"          // line 11
                             "#extension GL_ARB_shading_language_420pack : enable\n"  // 12
                             "// a comment\n"                        // 13
                             "void main() {\n"                       // 14
                             "  gl_FragColor = IMG_NORM_PIXEL(\n"    // 15
                             "      inputImage,\n"                   // 16
                             "      isf_FragNormCoord);\n"           // 17
                             "  float marker = 1.0;\n"               // 18
                             "}";                                    // 19, without a line end
    const isf::Translation translation = translated(file);
    const isf::TranslatedStage& fragment = translation.mFragment;
    EXPECT_TRUE(fragment.mText.starts_with("#version 150 compatibility\n#extension GL_ARB_shading_language_420pack"));
    EXPECT_EQ(fragment.mLines.fileLineOf(1), 11);
    EXPECT_EQ(fragment.mLines.fileLineOf(2), 12);
    EXPECT_EQ(fragment.mLines.fileLineOf(lineHolding(fragment, "// a comment")), 13);
    EXPECT_EQ(fragment.mLines.fileLineOf(lineHolding(fragment, "float marker")), 18);
    EXPECT_EQ(fragment.mLines.fileLineOf(lineHolding(fragment, "      isf_FragNormCoord);")), 17);
    // The map has one entry for each generated line, so its size is the number of the last one.
    // That line must lead back to 19 even though the file does not end with a line end.
    EXPECT_EQ(fragment.mLines.fileLineOf(lineHolding(fragment, "}\n") > 0 ? static_cast<int>(fragment.mLines.mFileLine.size()) : 0), 19);
    // The call's head moved its line ends after the image's name: the lines
    // after it stay where they were.
    EXPECT_EQ(fragment.mLines.fileLineOf(lineHolding(fragment, "isf_norm_pixel(inputImage")), 15);
    // Once only: the file's own #version and #extension lines are blank.
    EXPECT_EQ(fragment.mText.find("#version", 1), std::string::npos);
    // The first #extension from the front is also the last from the back, so there is just one.
    EXPECT_EQ(fragment.mText.find("#extension", 2), fragment.mText.rfind("#extension"));
    // The default vertex shader speaks the same version.
    EXPECT_FALSE(translation.mVertex.mFromFile);
    // Both stages are linked into one program, so the generated vertex shader repeats the file's
    // #version.
    EXPECT_TRUE(translation.mVertex.mText.starts_with("#version 150 compatibility\n"));
    EXPECT_THAT(translation.mVertex.mText, HasSubstr("gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);"));
}

TEST(IsfTranslationTest, ChoosesAVersionForAFileWithoutOne)
{
    // Without a #version, 120 is chosen unless the code holds something that GLSL lacks: unsigned
    // integers, % or the bitwise and shift operators, which give 400 compatibility. The second and
    // third rows are near misses that must stay at 120: uint and << inside a comment, a
    // hexadecimal number, an exponent, and the logical &&, || and ^^.
    const struct {
        const char* mBody;
        const char* mVersion;
    } cases[] = {
        {"const float a[2] = float[2](1.0, 2.0);\nvoid main() { gl_FragColor = vec4(a[0]); }\n", "#version 120\n"},
        {"// uint in a comment, 1 << 2 too\nvoid main() { gl_FragColor = vec4(1e-3, 0x1F, 2.0, 1.0); }\n",
         "#version 120\n"},
        {"void main() { bool b = true && false || true ^^ false; gl_FragColor = vec4(b); }\n", "#version 120\n"},
        {"void main() { uint c = 3u; gl_FragColor = vec4(float(c)); }\n", "#version 400 compatibility\n"},
        {"void main() { int c = 7 % 2; gl_FragColor = vec4(float(c)); }\n", "#version 400 compatibility\n"},
        {"void main() { int c = 7 >> 1; gl_FragColor = vec4(float(c)); }\n", "#version 400 compatibility\n"},
        {"void main() { int c = 6 & 3; gl_FragColor = vec4(float(c)); }\n", "#version 400 compatibility\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mBody);
        const isf::Translation translation = translated(kFilterHeader + entry.mBody);
        EXPECT_TRUE(translation.mFragment.mText.starts_with(entry.mVersion));
        EXPECT_TRUE(translation.mVertex.mText.starts_with(entry.mVersion));
        EXPECT_EQ(translation.mFragment.mLines.mFileLine[0], 0);
    }
}

TEST(IsfTranslationTest, GivesAFilesVertexShaderTheInitFunctionAndTheInputs)
{
    // The vertex file has no ISF header of its own; its inputs come from the fragment file's
    // header. It uses the init function by its vv_ name, a float input and an image call, so each
    // must be provided or rewritten in this stage too.
    const std::string vertex =
        "varying vec2 shifted;\n"
        "void main() {\n"
        "  vv_vertShaderInit();\n"
        "  shifted = isf_FragNormCoord + vec2(amount) + IMG_SIZE(inputImage);\n"
        "}\n";
    const isf::Translation translation = translated(kFilterHeader + "void main() {}\n", vertex);
    const isf::TranslatedStage& stage = translation.mVertex;
    EXPECT_TRUE(stage.mFromFile);
    EXPECT_THAT(stage.mText, HasSubstr("void isf_vertShaderInit() {"));
    // Takes positions from -1..1 to 0..1: -1 * 0.5 + 0.5 = 0, and 1 * 0.5 + 0.5 = 1.
    EXPECT_THAT(stage.mText, HasSubstr("isf_FragNormCoord = gl_Vertex.xy * 0.5 + 0.5;"));
    // The function is written once under its isf_ name, and the macro lets files that use the vv_
    // name call the same one.
    EXPECT_THAT(stage.mText, HasSubstr("#define vv_vertShaderInit isf_vertShaderInit"));
    EXPECT_THAT(stage.mText, HasSubstr("varying vec2 isf_FragNormCoord;"));
    EXPECT_THAT(stage.mText, HasSubstr("uniform float amount;"));
    EXPECT_THAT(stage.mText, HasSubstr("isf_size(_inputImage_imgSize)"));
    // A vertex shader may not bias a lookup.
    EXPECT_THAT(stage.mText, Not(HasSubstr("isf_bias")));
    EXPECT_EQ(stage.mLines.fileLineOf(lineHolding(stage, "vv_vertShaderInit();")), 3);
}

TEST(IsfTranslationTest, CoreVersionReadsThePositionFromAnAttribute)
{
    const isf::Translation translation =
        translated(kFilterHeader + "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    // The core profile has no gl_Vertex, so the position has to come in through a declared
    // attribute. Its name is the constant kPositionAttribute, so that code binding the attribute
    // can use the same one.
    EXPECT_THAT(translation.mVertex.mText, HasSubstr(std::string("in vec4 ") + isf::kPositionAttribute + ";"));
    // What the vertex shader sends as out, the fragment shader takes as in under the same name;
    // varying is gone from core GLSL.
    EXPECT_THAT(translation.mVertex.mText, HasSubstr("out vec2 isf_FragNormCoord;"));
    EXPECT_THAT(translation.mVertex.mText, Not(HasSubstr("gl_Vertex")));
}

TEST(IsfTranslationTest, RefusesAnImageCallWithoutAnImageNamingTheLine)
{
    // Lines are those of the whole file: the header takes ten, so a call on the body's second line
    // is on 12 and one on its first is on 11. The image must be given as a bare name, as the
    // parentheses around inputImage in the last row are enough for a refusal.
    const struct {
        const char* mBody;
        int mLine;
        const char* mReason;
    } cases[] = {
        {"void main() {\n  gl_FragColor = IMG_PIXEL(noSuchImage, vec2(0.0));\n}\n", 12,
         "IMG_PIXEL(noSuchImage, ...): noSuchImage is not an image of this file (its images: inputImage)"},
        {"\nvoid main() { vec2 s = IMG_SIZE; }\n", 12, "IMG_SIZE must be called with an image's name first"},
        {"void main() { vec4 c = IMG_THIS_PIXEL((inputImage)); }\n", 11, "must be called with an image's name first"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mBody);
        const std::string file = kFilterHeader + entry.mBody;
        const isf::ParsedDocument parsed = isf::parseDocument(file);
        // The header is sound, so the fault must come from translate and not from the parser.
        ASSERT_TRUE(parsed.mDocument.has_value());
        isf::Translation translation;
        const auto fault = isf::translate(*parsed.mDocument, file, std::nullopt, translation);
        ASSERT_TRUE(fault.has_value());
        // mLine alone does not say which file it counts in; this flag tells the fragment shader's
        // lines from the vertex shader's.
        EXPECT_FALSE(fault->mInVertexShader);
        EXPECT_EQ(fault->mLine, entry.mLine);
        EXPECT_THAT(fault->mReason, HasSubstr(entry.mReason));
    }
}

}  // namespace
