// Whose OpenGL error is it? Run through ffgl-host with --leave-gl-error, as
// hosts that leave an error queued before every frame: the host's error is
// noted once on standard error and never alerted, while an error of the
// effect's own draw is still alerted, once per instance, its repeats
// counted.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../host/RunTool.h"
#include "../support/Text.h"
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using host_test::runTool;
using test_support::occurrences;

// Drawing the quad's triangles into a geometry shader that takes points is
// an invalid operation at every frame.
constexpr const char* kPointsGeometry = R"(#version 150 compatibility
layout(points) in;
layout(points, max_vertices = 1) out;
void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); EndPrimitive(); }
)";

class HostErrorTest : public PipelineTest {
protected:
    // A copy named pName with the INI text, rendered for pFrames frames with
    // an error left queued before each.
    test_support::CommandRun renderWithHostError(const std::string& pName, const std::string& pIni, int pFrames)
    {
        writeFile("shaders/" + pName + ".ini", pIni);
        std::filesystem::copy_file(PLUGIN_PATH, mDir / (pName + ".so"));
        placeShaderCheckHelper(mDir);
        return runTool({"render", (mDir / (pName + ".so")).string(), "--leave-gl-error", "--input",
                        SOURCE_DIR "/examples/sample.png", "--output", (mDir / "out.png").string(), "--frames",
                        std::to_string(pFrames)});
    }
};

TEST_F(HostErrorTest, AnErrorTheHostLeftBeforeEveryFrameIsNotedOnceAndNeverAlerted)
{
    writeFile("invert.frag", "#version 120\nuniform sampler2D t;\n"
                             "void main() { gl_FragColor = vec4(1.0) - texture2D(t, gl_TexCoord[0].st); }\n");
    const test_support::CommandRun run = renderWithHostError("Invert", iniWith({{"fragment", "invert.frag"}}), 5);

    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "alert 1 from"), 0) << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "OpenGL error \"invalid value\" (0x0501) was already queued when the host's "
                               "code 17 (process OpenGL) reached the plugin"),
              1)
        << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "\n"), 1) << run.mErr;  // nothing else
}

TEST_F(HostErrorTest, TheEffectsOwnErrorIsAlertedOnceAndItsRepeatsAreCounted)
{
    writeFile("points.geom", kPointsGeometry);
    writeFile("pass.vert", "#version 150 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n");
    writeFile("white.frag", "#version 150 compatibility\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    const int frames = 12;
    const test_support::CommandRun run = renderWithHostError(
        "Points", iniWith({{"geometry", "points.geom"}, {"vertex", "pass.vert"}, {"fragment", "white.frag"}}),
        frames);

    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "alert 1 from Points.so: OpenGL Error\n    invalid operation\n"), 1) << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "alert 2"), 0) << run.mErr;
    EXPECT_EQ(occurrences(run.mErr, "was already queued"), 1) << run.mErr;  // the host's, as before

    // Every later frame's error is in a count, none is lost.
    static const std::regex kRepeats("OpenGL Error \"invalid operation\" again, ([0-9]+) more time");
    int repeats = 0;
    for (std::sregex_iterator it(run.mErr.begin(), run.mErr.end(), kRepeats), end; it != end; ++it)
        repeats += std::stoi((*it)[1]);
    EXPECT_EQ(repeats, frames - 1) << run.mErr;
}

}  // namespace
}  // namespace pipeline_test
