// What check says about faulty shader packs, run as a user runs it: the
// real plugin and ffgl-host on files written by the test. Each case names
// the lines the output must hold, in order: the log's own line, the source
// line it points at, the caret under the column.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/RunCommand.h"
#include "LiveFolder.h"

namespace {

namespace fs = std::filesystem;
using authoring_test::makeLiveFolder;
using testing::HasSubstr;

struct PackCase {
    const char* mTitle;
    std::string mIni;                                       // shaders/Live.ini
    std::vector<std::pair<std::string, std::string>> mFiles;  // below shaders/glsl/
    std::vector<std::string> mExpected;                     // consecutive lines of the output
    int mStatus;
};

void PrintTo(const PackCase& pCase, std::ostream* pStream) { *pStream << pCase.mTitle; }

std::string ini(const std::string& pShaders) { return "[plugin]\nid = SWLv\nname = Live\n[shader]\n" + pShaders; }

class DiagnosticsTest : public testing::TestWithParam<PackCase> {
protected:
    void SetUp() override
    {
        mFolder = makeLiveFolder("diagnostics");
    }
    void TearDown() override { fs::remove_all(mFolder); }

    fs::path mFolder;
};

TEST_P(DiagnosticsTest, CheckPointsIntoTheFiles)
{
    std::ofstream(mFolder / "shaders/Live.ini") << GetParam().mIni;
    for (const auto& [name, text] : GetParam().mFiles) std::ofstream(mFolder / "shaders/glsl" / name) << text;
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "check", "./Live.so"}, mFolder);
    EXPECT_EQ(run.status, GetParam().mStatus) << run.out << run.err;
    std::string expected;
    for (const std::string& line : GetParam().mExpected) expected += line + "\n";
    EXPECT_THAT(run.out, HasSubstr(expected)) << run.err;
}

// An INI without plugin.name: the host shows no name, so the alert and the
// plugin's notes call it by its copy's name, Live.
TEST_F(DiagnosticsTest, ACopyWithoutANameIsCalledByItsFileName)
{
    std::ofstream(mFolder / "shaders/Live.ini") << "[plugin]\nid = SWLv\n[shader]\nfragment = shaders/glsl/a.frag\n";
    std::ofstream(mFolder / "shaders/glsl/a.frag")
        << "#version 120\nuniform float forgotten;\nvoid main()\n{\n    gl_FragColor = vec4(forgotten);\n}\n";
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "check", "./Live.so"}, mFolder);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("alert 1 from Live.so: Assertion failed\n"));
    EXPECT_THAT(run.out, HasSubstr("\n    Live runs with this file's shaders; correct the file, then load the plugin "
                                   "again.\n"));
    EXPECT_THAT(run.err, HasSubstr("Live: uniform forgotten (float) is set by nothing")) << run.err;
    EXPECT_THAT(run.err, testing::Not(HasSubstr("ShadeWeaverGL"))) << run.err;
}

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
