// What check says about faulty shader packs, run as a user runs it: the
// real plugin and ffgl-host on files written by the test. Each case names
// the lines the output must hold, in order: the log's own line, the source
// line it points at, the caret under the column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/RunCommand.h"
#include "LiveFolder.h"

namespace {

namespace fs = std::filesystem;
using authoring_test::makeLiveFolder;
using testing::HasSubstr;

// One pack to write and check. A case about the INI alone leaves mFiles empty, since it is
// expected to fail before a shader matters.
struct PackCase {
    // Used unchanged as the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* mTitle;
    std::string mIni;                                       // shaders/Live.ini
    std::vector<std::pair<std::string, std::string>> mFiles;  // below shaders/glsl/
    std::vector<std::string> mExpected;                     // consecutive lines of the output
    // Exit status of check: 0 for a pack that builds, even with warnings or uniforms that nothing
    // sets, and 1 for one with an error.
    int mStatus;
};

void PrintTo(const PackCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

std::string ini(const std::string& pShaders) { return "[plugin]\nid = SWLv\nname = Live\n[shader]\n" + pShaders; }

// A fresh author's folder for each case of a table of TCase.
template <class TCase>
class LiveFolderTest : public testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        // The tests load ./Live.so from this folder and write into shaders/ and shaders/glsl/.
        // Those directories must exist by then, as an ofstream creates none and would fail
        // silently.
        mFolder = makeLiveFolder("diagnostics");
    }
    // Googletest runs this after a failed assertion too, so a failing case leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(mFolder); }

    // Also the working directory of each run, which is what lets ./Live.so and the shaders/glsl/
    // paths in the INI be relative.
    fs::path mFolder;
};

using DiagnosticsTest = LiveFolderTest<PackCase>;

TEST_P(DiagnosticsTest, CheckPointsIntoTheFiles)
{
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the command starts. A named stream could still hold its text in a buffer then.
    std::ofstream(mFolder / "shaders/Live.ini") << GetParam().mIni;
    for (const auto& [name, text] : GetParam().mFiles) std::ofstream(mFolder / "shaders/glsl" / name) << text;
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "check", "./Live.so"}, mFolder);
    // Does not stop the test, so a wrong status is reported together with any missing lines.
    EXPECT_EQ(run.mStatus, GetParam().mStatus) << run.mOut << run.mErr;
    // Joining the lines into one string makes them match only when they follow each other
    // directly. Each ends in a line break, so nothing may come after the caret; the very first may
    // match the end of a longer line.
    std::string expected;
    for (const std::string& line : GetParam().mExpected) expected += line + "\n";
    EXPECT_THAT(run.mOut, HasSubstr(expected)) << run.mErr;
}

// An INI without plugin.name: the host shows no name, so the alert and the
// plugin's notes call it by its copy's name, Live.
TEST_F(DiagnosticsTest, ACopyWithoutANameIsCalledByItsFileName)
{
    // Written out in full because ini() would add the name that this case must lack.
    std::ofstream(mFolder / "shaders/Live.ini") << "[plugin]\nid = SWLv\n[shader]\nfragment = shaders/glsl/a.frag\n";
    // The shader reads the uniform, so the compiler keeps it active and there is something to
    // note.
    std::ofstream(mFolder / "shaders/glsl/a.frag")
        << "#version 120\nuniform float forgotten;\nvoid main()\n{\n    gl_FragColor = vec4(forgotten);\n}\n";
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "check", "./Live.so"}, mFolder);
    // The missing name raises an alert but does not fail the check.
    EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr("alert 1 from Live.so: Assertion failed\n"));
    EXPECT_THAT(run.mOut, HasSubstr("\n    Live runs with this file's shaders; correct the file, then load the plugin "
                                   "again.\n"));
    // Notes arrive on standard error, alerts on standard output, so the name is checked in both.
    EXPECT_THAT(run.mErr, HasSubstr("Live: uniform forgotten (float) is set by nothing")) << run.mErr;
    EXPECT_THAT(run.mErr, testing::Not(HasSubstr("ShadeWeaverGL"))) << run.mErr;
}

// The plugin's notes about uniforms: a pack that declares hundreds of
// parameters its shaders do not use, or a shader of many uniforms that
// nothing sets, gets one line of each kind per build, of bounded length,
// that names the first few and counts the rest.
struct NoteCase {
    const char* mTitle;
    // Each line must end in a line break, because the test appends [shader] directly after this
    // text.
    std::string mParameters;  // plugin.parameter lines
    std::string mShader;      // shaders/glsl/a.frag
    // Chosen to fit the singular and the plural wording alike ("is declared, but" and "are
    // declared, but"), so that a stray second line in either form is counted.
    const char* mKind;        // the words every line of this kind holds
    std::string mLine;        // the one line of that kind expected
};

void PrintTo(const NoteCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

// For "float", "p" and 2 this gives "parameter = float p0" and "parameter = float p1", each on its
// own line. A count of 0 gives an empty text.
std::string parameters(const char* pKind, const char* pPrefix, int pCount)
{
    std::string lines;
    for (int i = 0; i < pCount; ++i)
        lines += "parameter = " + std::string(pKind) + " " + pPrefix + std::to_string(i) + "\n";
    return lines;
}

// A fragment shader that reads the float uniforms pPrefix0 ... pPrefix(N - 1).
std::string readingUniforms(const char* pPrefix, int pCount)
{
    std::string shader = "#version 120\n";
    for (int i = 0; i < pCount; ++i) shader += "uniform float " + std::string(pPrefix) + std::to_string(i) + ";\n";
    shader += "void main()\n{\n    float sum = 0.0;\n";
    // Adding each uniform to the sum that becomes the color keeps the compiler from dropping it as
    // inactive. With a count of 0 the shader is still valid and declares no uniforms.
    for (int i = 0; i < pCount; ++i) shader += "    sum += " + std::string(pPrefix) + std::to_string(i) + ";\n";
    return shader + "    gl_FragColor = vec4(sum);\n}\n";
}

// Returns each line that contains pWords, repeats included and in order, so the caller can tell
// one note from several.
std::vector<std::string> linesHolding(const std::string& pText, const std::string& pWords)
{
    std::vector<std::string> lines;
    std::istringstream stream(pText);
    for (std::string line; std::getline(stream, line);)
        if (line.find(pWords) != std::string::npos) lines.push_back(line);
    return lines;
}

using UniformNotesTest = LiveFolderTest<NoteCase>;

TEST_P(UniformNotesTest, AreOneLinePerBuildHoweverManyNamesTheyConcern)
{
    const NoteCase& note = GetParam();
    // The parameters go before [shader] because a key belongs to the section header above it;
    // below it they would be read as shader options.
    std::ofstream(mFolder / "shaders/Live.ini")
        << "[plugin]\nid = SWLv\nname = Live\n" + note.mParameters + "[shader]\nfragment = shaders/glsl/a.frag\n";
    std::ofstream(mFolder / "shaders/glsl/a.frag") << note.mShader;
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "check", "./Live.so"}, mFolder);
    EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    const std::vector<std::string> lines = linesHolding(run.mErr, note.mKind);
    // Has to stop the test when it fails: with no line found, lines[0] below would read past the
    // end of an empty vector.
    ASSERT_EQ(lines.size(), 1u) << run.mErr;
    EXPECT_EQ(lines[0], note.mLine);
    // Since the line equals the expected one, this holds the table's own texts to the bound as
    // well.
    EXPECT_LT(lines[0].size(), 400u);
}

// Up to eight names are listed and the rest counted. Of p0 to p255 the shader reads p0, which
// leaves 255: p1 to p8 are named and 247 remain. Of 40 unset uniforms, u0 to u7 are named and 32
// remain.
INSTANTIATE_TEST_SUITE_P(
    Notes, UniformNotesTest,
    testing::Values(
        NoteCase{"OneUnusedParameter", "parameter = float level 0.5 0 1\n", readingUniforms("u", 0),
                 "declared, but no shader stage uses",
                 "Live: parameter level is declared, but no shader stage uses a uniform level"},
        // A color's four parameters and a point's two are named once, by
        // their uniform.
        NoteCase{"FewUnusedParameters",
                 "parameter = float level\nparameter = color tint\nparameter = point centre 0.5 0.5\n"
                 "parameter = float p0\n",
                 readingUniforms("p", 1), "declared, but no shader stage uses",
                 "Live: 3 parameters are declared, but no shader stage uses a uniform of their names: level, tint "
                 "and centre"},
        // The most a file may declare, one of them used.
        NoteCase{"HundredsOfUnusedParameters", parameters("float", "p", 256), readingUniforms("p", 1),
                 "declared, but no shader stage uses",
                 "Live: 255 parameters are declared, but no shader stage uses a uniform of their names: p1, p2, p3, "
                 "p4, p5, p6, p7, p8 and 247 more"},
        NoteCase{"OneUniformSetByNothing", "", readingUniforms("u", 1), "set by nothing",
                 "Live: uniform u0 (float) is set by nothing: declare it with a plugin.parameter line in the INI, or "
                 "it keeps its initial value"},
        NoteCase{"ManyUniformsSetByNothing", "", readingUniforms("u", 40), "set by nothing",
                 "Live: 40 uniforms are set by nothing: u0 (float), u1 (float), u2 (float), u3 (float), u4 (float), "
                 "u5 (float), u6 (float), u7 (float) and 32 more; declare them with plugin.parameter lines in the "
                 "INI, or they keep their initial values"}),
    [](const testing::TestParamInfo<NoteCase>& pInfo) { return pInfo.param.mTitle; });

// The log counts a run of blanks as one column, while the caret must stand under the real one. In
// UndeclaredName the name starts at column 32, but four leading blanks counted as one make it 29;
// the caret follows 41 blanks, 10 for the "      6 | " prefix and 31 for the source. In
// TabsAndRunsOfBlanks the tab is shown as four blanks, so the caret moves with it. A missing
// semicolon is reported where the parser notices it, at the brace on the next line.
INSTANTIATE_TEST_SUITE_P(
    Packs, DiagnosticsTest,
    testing::Values(
        PackCase{"UndeclaredName", ini("fragment = shaders/glsl/a.frag\n"),
                 {{"a.frag", "#version 120\nuniform float level;\n\nvoid main()\n{\n"
                             "    gl_FragColor = vec4(level, brightness, 0.0, 1.0);\n}\n"}},
                 {"    0:6(29): error: `brightness' undeclared",
                  "      6 |     gl_FragColor = vec4(level, brightness, 0.0, 1.0);",
                  "                                         ^"},
                 1},
        PackCase{"TabsAndRunsOfBlanks", ini("fragment = shaders/glsl/a.frag\n"),
                 {{"a.frag", "#version 120\nvoid main()\n{\n\tgl_FragColor =   vec4(1.0) * missing;\n}\n"}},
                 {"    0:4(29): error: `missing' undeclared",
                  "      4 |     gl_FragColor =   vec4(1.0) * missing;",
                  "                                           ^"},
                 1},
        PackCase{"SyntaxErrorAtTheNextLine", ini("fragment = shaders/glsl/a.frag\n"),
                 {{"a.frag", "#version 120\nvoid main()\n{\n    gl_FragColor = vec4(1.0)\n}\n"}},
                 {"    0:5(1): error: syntax error, unexpected '}', expecting ',' or ';'", "      5 | }",
                  "          ^"},
                 1},
        PackCase{"SecondFileOfTheList", ini("vertex = shaders/glsl/q.vert\nfragment = shaders/glsl/a.frag\n"),
                 {{"q.vert", "#version 120\nvoid main()\n{\n    gl_Position = gl_Vertex;\n}\n"},
                  {"a.frag", "#version 120\nvoid main()\n{\n    gl_FragColor = vec4(1.0);\n    return 3;\n}\n"}},
                 {"alert 1 from Live.so: shaders/glsl/a.frag"},
                 1},
        PackCase{"LinkErrorNamesTheLinkedFiles", ini("vertex = shaders/glsl/q.vert\nfragment = shaders/glsl/a.frag\n"),
                 {{"q.vert", "#version 120\nvoid main()\n{\n    gl_Position = gl_Vertex;\n}\n"},
                  {"a.frag", "#version 120\nvoid helper();\nvoid main()\n{\n    helper();\n}\n"}},
                 {"alert 1 from Live.so: Linker Error", "    error: unresolved reference to function `helper'",
                  "    linked: shaders/glsl/q.vert (vertex), shaders/glsl/a.frag (fragment)"},
                 1},
        PackCase{"WarningOfABuildThatWorked", ini("fragment = shaders/glsl/a.frag\n"),
                 {{"a.frag", "#version 120\n#extension GL_ARB_no_such_thing : warn\nvoid main()\n{\n"
                             "    gl_FragColor = vec4(1.0);\n}\n"}},
                 {"compiler warnings for shaders/glsl/a.frag (fragment):",
                  "    0:2(12): warning: extension `GL_ARB_no_such_thing' unsupported in fragment shader",
                  "      2 | #extension GL_ARB_no_such_thing : warn", "                     ^"},
                 0},
        PackCase{"UniformsAndWhoSetsThem",
                 "[plugin]\nid = SWLv\nname = Live\nparameter = float level 0.5 0 1\n[shader]\n"
                 "fragment = shaders/glsl/a.frag\n",
                 {{"a.frag", "#version 120\nuniform sampler2D image;\nuniform float level;\nuniform float TIME;\n"
                             "uniform float forgotten;\nvoid main()\n{\n"
                             "    gl_FragColor = texture2D(image, vec2(0.5)) * level * TIME * forgotten;\n}\n"}},
                 {"active uniforms 4",
                  "  image  set by the host's input texture (unit 0; the plugin never sets a sampler)",
                  "  level  set by the plugin, from parameter 0 (plugin.parameter)",
                  "  TIME  set by the plugin, every frame (built-in)",
                  "  forgotten  set by nothing: it keeps its initial value (0)"},
                 0},
        PackCase{"MisspeltKeyOfTheIni", "[plugin]\nid = SWLv\nname = Live\n\n[shader]\nfragmnet = a.frag\n", {},
                 {"    ./shaders/Live.ini: line 6: unrecognised option 'shader.fragmnet'; did you mean "
                  "shader.fragment?"},
                 1},
        PackCase{"RepeatedKeyOfTheIni", "[plugin]\nid = SWLv\nname = Live\nid = SWLw\n", {},
                 {"    ./shaders/Live.ini: line 4: option 'plugin.id' cannot be specified more than once"}, 1}),
    [](const testing::TestParamInfo<PackCase>& pInfo) { return pInfo.param.mTitle; });

}  // namespace
