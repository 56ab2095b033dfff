// The DLL's shader check under Windows: its helper, started with
// CreateProcess into a job object beside the DLL, compiles a new source set
// in a hidden window's WGL context first; a shader that crashes the compiler
// there is refused with one message box and the test host lives on. Without
// the helper the DLL builds as before.
#include "PipelineFixture.h"  // GLEW first, before any other OpenGL header

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ffgl;
using namespace windows_test;

constexpr const char* kInvertFragment =
    "#version 120\nuniform sampler2D t;\n"
    "void main() { vec4 c = texture2D(t, gl_TexCoord[0].st); gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n";

std::string longExpression(int pTerms)
{
    std::string sum = "1.0";
    for (int i = 1; i < pTerms; ++i) sum += "+1.0";
    return "#version 120\nvoid main() { gl_FragColor = vec4(" + sum + "); }\n";
}

class ShaderGuardTest : public PipelineFixture {
protected:
    void SetUp() override
    {
        _putenv_s("SHADEWEAVERGL_SHADER_CHECK_SECONDS", "5");
        mFolder.write("invert.frag", kInvertFragment);
    }

    void loadWithFragment(const std::string& pName, const std::string& pFragment)
    {
        mFolder.write("shaders\\" + pName + ".ini",
                      "[plugin]\nid = WSG" + pName.substr(0, 1) + "\nname = " + pName + "\n[shader]\nfragment = " +
                          pFragment + "\n");
        load(pName);
    }

    void expectGoodInstanceBuilds(const std::string& pName)
    {
        loadWithFragment(pName, "invert.frag");
        const Word instance = instantiate();
        ASSERT_NE(instance, FF_FAIL) << ::testing::PrintToString(mAlerts.seen());
        EXPECT_EQ(release(instance), FF_SUCCESS);
    }
};

TEST_F(ShaderGuardTest, AShaderThatCrashesTheCompilerIsRefusedByTheHelperAndTheHostLivesOn)
{
    mFolder.copyShaderCheckHelper();
    mFolder.write("long.frag", longExpression(20'000));
    loadWithFragment("Crasher", "long.frag");
    EXPECT_EQ(instantiate(), FF_FAIL);
    const std::vector<SeenMessageBox> seen = mAlerts.seen();
    ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0].mCaption, "Shader refused");
    EXPECT_NE(seen[0].mText.find("\n  long.frag\n"), std::string::npos) << seen[0].mText;
    EXPECT_NE(seen[0].mText.find("in a separate process first"), std::string::npos) << seen[0].mText;
    expectGoodInstanceBuilds("Good");
    EXPECT_EQ(mAlerts.seen().size(), 1u) << ::testing::PrintToString(mAlerts.seen());
}

TEST_F(ShaderGuardTest, AGoodSetIsCheckedOnceByTheHelperAndBuilds)
{
    // The helper notes each set it compiled in this file.
    const std::string log = (std::filesystem::current_path() / "check.log").string();
    _putenv_s("SHADEWEAVERGL_SHADER_CHECK_LOG", log.c_str());
    mFolder.copyShaderCheckHelper();
    expectGoodInstanceBuilds("Checked");
    expectGoodInstanceBuilds("Again");
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(ShaderGuardTest, WithoutTheHelperTheDllBuildsAsBefore)
{
    expectGoodInstanceBuilds("Unchecked");
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
}

}  // namespace
