// The INI's own shaders, Shadertoy and glslViewer shaders as text: which
// uniforms their preludes declare, where, and how the lines of a compile
// log find their way back to each file's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "isf/Dialects.h"
#include "isf/GlslOutline.h"
#include "../support/Text.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using test_support::occurrences;

// The generated line (from 1) that holds pNeedle, or 0.
int lineHolding(const std::string& pText, const std::string& pNeedle)
{
    int line = 1;
    std::size_t start = 0;
    while (start < pText.size()) {
        // On a last line with no line end, find gives npos, and the minimum takes the text's end
        // instead. Without it, end + 1 would wrap round to 0 and a needle that is not there would
        // keep the loop running for good.
        const std::size_t end = std::min(pText.find('\n', start), pText.size());
        // The line is cut without its line end, so a needle that spans two lines is not found. The
        // first match wins: tests pick needles that do not also occur in a generated line higher
        // up.
        if (pText.substr(start, end - start).find(pNeedle) != std::string::npos) return line;
        start = end + 1;
        ++line;
    }
    return 0;
}

// One text and the prelude expected for it. An empty mDeclared says that the text must come back
// unchanged, and mAfterLine then plays no part.
struct PreludeCase {
    const char* mName;
    const char* mText;
    std::vector<const char*> mDeclared;  // the prelude's lines, in its order
    int mAfterLine;                      // the file's line the prelude follows; 0 at the top
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures, where
// it would otherwise dump the struct's bytes. It has to stay in the same namespace as the struct.
void PrintTo(const PreludeCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class BuiltInPreludeTest : public testing::TestWithParam<PreludeCase> {};

TEST_P(BuiltInPreludeTest, DeclaresWhatIsUsedAndNotDeclaredAfterTheHeader)
{
    const PreludeCase& c = GetParam();
    const isf::DialectSource source = isf::declareBuiltIns(c.mText);
    // With nothing to declare, the text is untouched and the map stays empty rather than listing
    // each line as itself. The return matters too: front() below must not run on an empty vector.
    if (c.mDeclared.empty()) {
        EXPECT_EQ(source.mText, c.mText);
        EXPECT_TRUE(source.mLines.mFileLine.empty());
        return;
    }
    // Joined into one string, so that the search below proves the lines stand together and in this
    // order, not just that each is somewhere in the text.
    std::string prelude;
    for (const char* line : c.mDeclared) prelude += std::string(line) + "\n";
    // Lines are counted by their line ends, so a case that expects a prelude must end its text
    // with one, or its last line would be left out of the sum.
    const int fileLines = static_cast<int>(std::count(c.mText, c.mText + std::char_traits<char>::length(c.mText), '\n'));
    // The file's lines before the prelude, the prelude, the rest: each of
    // the file's lines maps to itself, the prelude's to none.
    ASSERT_EQ(source.mLines.mFileLine.size(), c.mDeclared.size() + static_cast<std::size_t>(fileLines));
    EXPECT_THAT(source.mText, HasSubstr(prelude));
    const int first = lineHolding(source.mText, c.mDeclared.front());
    EXPECT_EQ(first, c.mAfterLine + 1);
    for (int line = 1; line <= fileLines; ++line) {
        const int generated = line <= c.mAfterLine ? line : line + static_cast<int>(c.mDeclared.size());
        EXPECT_EQ(source.mLines.mFileLine[static_cast<std::size_t>(generated - 1)], line) << "file line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BuiltInPreludeTest,
    testing::Values(
        PreludeCase{"UndeclaredAtTheTop", "void main() {\n    gl_FragColor = vec4(TIME, RENDERSIZE / 64.0, 1.0);\n}\n",
                    {"uniform float TIME;", "uniform vec2 RENDERSIZE;"}, 0},
        PreludeCase{"AfterVersionAndExtensions",
                    "// a comment\n#version 130\n/* and one */\n#extension GL_ARB_gpu_shader5 : enable\n"
                    "void main() { gl_FragColor = vec4(iResolution, float(iFrame)); }\n",
                    {"uniform int iFrame;", "uniform vec3 iResolution;"}, 4},
        PreludeCase{"DeclaredByTheFile", "uniform float TIME;\nvoid main() { gl_FragColor = vec4(TIME); }\n", {}, 0},
        // Its type is the file's business: the plugin notes it, the
        // compiler never sees the name twice.
        PreludeCase{"DeclaredOfAnotherType", "uniform vec2 TIME;\nvoid main() { gl_FragColor = vec4(TIME, 0, 1); }\n", {}, 0},
        PreludeCase{"InAListOfDeclarators", "uniform float a, TIME;\nvoid main() { gl_FragColor = vec4(a * TIME); }\n",
                    {}, 0},
        PreludeCase{"Defined", "#define TIME 2.0\nvoid main() { gl_FragColor = vec4(TIME); }\n", {}, 0},
        PreludeCase{"OnlyInComments", "// TIME\n/* RENDERSIZE\n iTime */\nvoid main() { gl_FragColor = vec4(1); }\n",
                    {}, 0},
        PreludeCase{"NumbersAndLongerNames", "void main() { float TIMEX = 1e5; gl_FragColor = vec4(TIMEX); }\n", {}, 0},
        // A function's parameter of that name is no global declaration.
        PreludeCase{"ParameterOfTheSameName",
                    "float wave(float TIME) { return sin(TIME); }\nvoid main() { gl_FragColor = vec4(wave(TIME)); }\n",
                    {"uniform float TIME;"}, 0},
        PreludeCase{"MacroUsingIt", "#version 120\n#define T (TIME * 2.0)\nvoid main() { gl_FragColor = vec4(T); }\n",
                    {"uniform float TIME;"}, 1},
        PreludeCase{"DirectiveAfterCodeStaysBelow",
                    "#ifdef GL_ES\nprecision mediump float;\n#endif\nvoid main() { gl_FragColor = vec4(iTime); }\n",
                    {"uniform float iTime;"}, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// A plain TEST that shares the fixture's name but runs once: the parameterised tests are
// registered under the prefix Texts, so the two suites do not clash.
TEST(BuiltInPreludeTest, MapsTheCompilersLinesBackToTheFile)
{
    const isf::DialectSource source =
        isf::declareBuiltIns("#version 130\nvoid main() {\n    gl_FragColor = vec4(TIME, wrong);\n}\n");
    const int generated = lineHolding(source.mText, "wrong");
    ASSERT_GT(generated, 3);
    const std::string log = "0:" + std::to_string(generated) + "(33): error: `wrong' undeclared\n";
    // Just the line number changes; the column 33 and the message pass through as they are.
    EXPECT_EQ(isf::mapLogLines(log, source.mLines), "0:3(33): error: `wrong' undeclared\n");
}

TEST(ShadertoyTest, WrapsMainImageAndDeclaresOnlyWhatNoPartDeclares)
{
    // The first part already declares iResolution and the second one uses it, so a translation
    // that looked at the parts one by one would declare it again.
    const std::string common = "uniform vec3 iResolution;\nfloat ramp(float x) { return fract(x); }\n";
    const std::string image = "void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n"
                              "    vec2 uv = fragCoord / iResolution.xy;\n"
                              "    fragColor = texture(iChannel0, uv) * ramp(iTime) + vec4(gl_FragCoord.x);\n}\n";
    const isf::DialectSource source = isf::translateShadertoy({common, image});
    EXPECT_EQ(lineHolding(source.mText, "#version 330 compatibility"), 1);
    EXPECT_EQ(occurrences(source.mText, "uniform vec3 iResolution;"), 1);
    EXPECT_THAT(source.mText, HasSubstr("uniform float iTime;\n"));
    EXPECT_THAT(source.mText, HasSubstr("uniform sampler2D iChannel0;\n"));
    // Channels are declared one at a time as they are used: iChannel0 is read here, iChannel1 is
    // not, and so its name must not turn up at all.
    EXPECT_THAT(source.mText, Not(HasSubstr("iChannel1")));
    EXPECT_THAT(source.mText, Not(HasSubstr("iMouse")));
    // gl_FragCoord counts from the viewport's corner, as fragCoord does.
    EXPECT_THAT(source.mText, HasSubstr("vec4(swgl_FragCoord.x)"));
    // The file has no main of its own, so the translation must add the call, handing its own
    // colour and coordinate names to the out and in parameters.
    EXPECT_THAT(source.mText, HasSubstr("mainImage(swgl_Color, swgl_FragCoord.xy);"));

    // Each file's lines are its own, told apart by part.
    const int inCommon = lineHolding(source.mText, "return fract");
    const int inImage = lineHolding(source.mText, "vec2 uv");
    EXPECT_EQ(source.mLines.fileLineOf(inCommon), 2);
    EXPECT_EQ(source.mLines.partOf(inCommon), 0);
    EXPECT_EQ(source.mLines.fileLineOf(inImage), 3);
    EXPECT_EQ(source.mLines.partOf(inImage), 1);
    // The log names the image's error first and the common part's second, the reverse of the order
    // of parts. The expected part 1 is thus the first in the log, not the lowest number.
    const std::string log = "0:" + std::to_string(inImage) + "(5): error: one\n0:" + std::to_string(inCommon) +
                            "(1): error: two\n";
    EXPECT_EQ(isf::firstLoggedPart(log, source.mLines), 1);
    EXPECT_EQ(isf::mapLogLines(log, source.mLines), "0:3(5): error: one\n0:2(1): error: two\n");
}

TEST(ShadertoyTest, TellsAGeneratorFromAnEffectByItsFirstChannel)
{
    // The name of the channel stands in a comment on purpose: a plain text search would take this
    // generator for an effect.
    const std::string generator = "void mainImage(out vec4 c, in vec2 p) { c = vec4(p / iResolution.xy, 0, 1); }\n"
                                  "// iChannel0 in a comment reads nothing\n";
    const std::string effect = "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel0, p); }\n";
    EXPECT_FALSE(isf::shadertoyReadsChannel({generator}, 0));
    // One part that reads the channel is enough for the whole shader, whichever place it has in
    // the list. The number is the channel's index, so asking the effect for channel 1 gives false.
    EXPECT_TRUE(isf::shadertoyReadsChannel({generator, effect}, 0));
    EXPECT_FALSE(isf::shadertoyReadsChannel({effect}, 1));
    EXPECT_TRUE(isf::glslViewerReadsTexture("uniform sampler2D u_tex0;\nvoid main() { gl_FragColor = texture2D(u_tex0, "
                                            "vec2(0)); }\n",
                                            0));
    EXPECT_FALSE(isf::glslViewerReadsTexture("void main() { gl_FragColor = vec4(u_time); }\n", 0));
}

TEST(GlslViewerTest, DeclaresOnlyWhatTheFileDoesNotAndKeepsItsPlatformBranches)
{
    const std::string text = "#ifdef GL_ES\nprecision mediump float;\n#endif\n\nuniform vec2 u_resolution;\n"
                             "void main() {\n    vec2 st = gl_FragCoord.xy / u_resolution;\n"
                             "    gl_FragColor = vec4(st, abs(sin(u_time)), 1.0);\n}\n";
    const isf::DialectSource source = isf::translateGlslViewer(text);
    EXPECT_EQ(lineHolding(source.mText, "#version 120"), 1);
    EXPECT_EQ(occurrences(source.mText, "uniform vec2 u_resolution;"), 1);
    EXPECT_THAT(source.mText, HasSubstr("uniform float u_time;\n"));
    EXPECT_THAT(source.mText, Not(HasSubstr("u_tex0")));
    // The file's GL_ES branch must not be switched on by the translation, as its precision
    // statement is meant for OpenGL ES.
    EXPECT_THAT(source.mText, Not(HasSubstr("#define GL_ES")));
#ifdef _WIN32
    EXPECT_THAT(source.mText, HasSubstr("#define PLATFORM_WINDOWS\n"));
#else
    EXPECT_THAT(source.mText, HasSubstr("#define PLATFORM_LINUX\n"));
#endif
    // The file's main gets another name, which leaves main free for a wrapper, and gl_FragCoord is
    // renamed along with it.
    EXPECT_THAT(source.mText, HasSubstr("void swgl_main() {"));
    EXPECT_THAT(source.mText, HasSubstr("vec2 st = swgl_FragCoord.xy / u_resolution;"));
    const int generated = lineHolding(source.mText, "abs(sin(u_time))");
    EXPECT_EQ(source.mLines.fileLineOf(generated), 8);
    // A single file needs no parts, so the list stays empty, whereas the two Shadertoy parts above
    // are told apart by partOf.
    EXPECT_TRUE(source.mLines.mPart.empty());
}

TEST(GlslViewerTest, HonoursTheFilesVersionAndPicksALaterOneForLaterCode)
{
    const isf::DialectSource own = isf::translateGlslViewer("#version 150\nvoid main() { gl_FragColor = vec4(1); }\n");
    EXPECT_EQ(lineHolding(own.mText, "#version"), 1);
    EXPECT_EQ(occurrences(own.mText, "#version"), 1);
    EXPECT_THAT(own.mText, HasSubstr("#version 150\n"));
    // No #version here, but uint, the suffix in 3u and the shift are not in GLSL 1.20, the version
    // the plain shader above gets. The code itself has to raise the version.
    const isf::DialectSource later =
        isf::translateGlslViewer("void main() { uint bits = 3u << 2; gl_FragColor = vec4(float(bits)); }\n");
    EXPECT_EQ(lineHolding(later.mText, "#version 400 compatibility"), 1);
}

// mDeclared lists names that must count as global declarations, mUsed names that must be seen but
// not count as such. A name of the text in neither list goes unchecked.
struct OutlineCase {
    const char* mName;
    const char* mText;
    std::vector<const char*> mDeclared;
    std::vector<const char*> mUsed;
};

void PrintTo(const OutlineCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class GlslOutlineTest : public testing::TestWithParam<OutlineCase> {};

TEST_P(GlslOutlineTest, TellsGlobalDeclarationsFromUses)
{
    const isf::GlslOutline outline = isf::outlineGlsl(GetParam().mText);
    for (const char* name : GetParam().mDeclared) EXPECT_TRUE(outline.declares(name)) << name;
    for (const char* name : GetParam().mUsed) {
        // Both checks are needed: a name the outline missed altogether would also pass as not
        // declared.
        EXPECT_TRUE(outline.uses(name)) << name;
        EXPECT_FALSE(outline.declares(name)) << name;
    }
}

// Parameters, of functions and macros alike, and locals count as uses, while macro names count as
// declarations. A qualifier such as lowp is reported as a plain use. In the last case the
// backslash carries the directive on to b, and after shows that it ends there and that code is
// read again.
INSTANTIATE_TEST_SUITE_P(
    Texts, GlslOutlineTest,
    testing::Values(
        OutlineCase{"Uniforms", "uniform lowp vec2 a, b[2];\nuniform sampler2D c;\n", {"a", "b", "c"}, {"lowp"}},
        OutlineCase{"GlobalsWithInitialisers", "const float k = m * 2.0, n = 1.0;\n", {"k", "n"}, {"m"}},
        OutlineCase{"Functions", "vec3 hue(float h) { return vec3(h, q, 0); }\n", {"hue"}, {"h", "q"}},
        OutlineCase{"Locals", "void main() { float local = 1.0; }\n", {"main"}, {"local"}},
        OutlineCase{"Defines", "#define SPEED 2.0\n#define F(x) (x * SPEED)\n", {"SPEED", "F"}, {"x"}},
        OutlineCase{"ContinuedDirective", "#define LONG a + \\\n b\nfloat after;\n", {"LONG", "after"}, {"a", "b"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
