// Building and releasing an instance through the DLL: every failure shows
// the user its own message box, and whatever OpenGL objects the build
// created are gone again after code 19 or after a failed build.
#include "PipelineFixture.h"  // GLEW first, before any other OpenGL header

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

namespace {

using namespace ffgl;
using namespace windows_test;

constexpr const char* kPassVertex =
    "#version 120\nvoid main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
constexpr const char* kBrokenFragment = "#version 120\nvoid main() { gl_FragColor = undeclared; }\n";
// Compiles, but calls a function that no shader of the program defines.
constexpr const char* kUnresolvedFragment =
    "#version 120\nvec4 elsewhere();\nvoid main() { gl_FragColor = elsewhere(); }\n";

class BuildTest : public PipelineFixture {
protected:
    // Writes .\shaders\Build.ini with pShaderLines under [shader], and loads Build.dll.
    void loadWith(const std::string& pShaderLines)
    {
        mFolder.write("shaders\\Build.ini", "[plugin]\nid = WBLD\nname = Build\n[shader]\n" + pShaderLines);
        load("Build");
        mBaseline = mContext.liveShaderObjects();
    }

    std::set<GLuint> createdObjects() const
    {
        std::set<GLuint> created;
        std::ranges::set_difference(mContext.liveShaderObjects(), mBaseline, std::inserter(created, created.end()));
        return created;
    }

    std::set<GLuint> mBaseline;
};

TEST_F(BuildTest, ReleaseDeletesTheProgramAndItsShaders)
{
    mFolder.copyFromPack("shaders/glsl/image_quad.vert");
    mFolder.copyFromPack("shaders/glsl/invert.frag");
    loadWith("vertex = shaders/glsl/image_quad.vert\nfragment = shaders/glsl/invert.frag\n");
    const Word instance = instantiate();
    ASSERT_NE(instance, FF_FAIL);
    EXPECT_EQ(createdObjects().size(), 3u);  // two shaders and their program
    EXPECT_EQ(release(instance), FF_SUCCESS);
    EXPECT_EQ(createdObjects(), std::set<GLuint>{});
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
}

struct FailedBuildCase {
    const char* mName;
    const char* mShaderLines;
    const char* mExpectedCaption;
    const char* mExpectedTextPart;  // a part of the text: logs differ between drivers
};

void PrintTo(const FailedBuildCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class FailedBuildTest : public BuildTest, public ::testing::WithParamInterface<FailedBuildCase> {};

TEST_P(FailedBuildTest, ShowsOneMessageBoxAndLeavesNoObject)
{
    const FailedBuildCase& param = GetParam();
    mFolder.write("a.vert", kPassVertex);
    mFolder.write("b.vert", kPassVertex);
    mFolder.write("broken.frag", kBrokenFragment);
    mFolder.write("unresolved.frag", kUnresolvedFragment);
    std::filesystem::create_directory("folder.frag");
    mFolder.write("over.frag", kPassVertex);
    std::filesystem::resize_file("over.frag", 64u * 1024 * 1024 + 1);  // one byte over the limit, zeros unwritten
    loadWith(param.mShaderLines);

    EXPECT_EQ(instantiate(), FF_FAIL);
    const std::vector<SeenMessageBox> seen = mAlerts.seen();
    ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0].mCaption, param.mExpectedCaption);
    EXPECT_NE(seen[0].mText.find(param.mExpectedTextPart), std::string::npos) << seen[0].mText;
    EXPECT_TRUE(seen[0].mOnlyOkButton);
    EXPECT_FALSE(seen[0].mIconShown);
    EXPECT_FALSE(seen[0].mHasOwner);
    EXPECT_EQ(createdObjects(), std::set<GLuint>{});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedBuildTest,
    ::testing::Values(
        FailedBuildCase{"MissingShaderFile", "vertex = a.vert\nfragment = shaders\\none.frag\n", "Can't open shader file",
                        "shaders\\none.frag"},
        FailedBuildCase{"CompileErrorAfterTwoVertexShaders",
                        "vertex = a.vert\nvertex = b.vert\nfragment = broken.frag\n", "broken.frag", "undeclared"},
        FailedBuildCase{"LinkError", "vertex = a.vert\nfragment = unresolved.frag\n", "Linker Error", "elsewhere"},
        FailedBuildCase{"FolderAsShaderFile", "vertex = a.vert\nfragment = folder.frag\n", "Can't open shader file",
                        "folder.frag"},
        FailedBuildCase{"DeviceAsShaderFile", "vertex = a.vert\nfragment = NUL\n", "Can't open shader file", "NUL"},
        FailedBuildCase{"ShaderFileOverTheLimit", "vertex = a.vert\nfragment = over.frag\n", "Can't open shader file",
                        "over.frag\nThe file is larger than 64 MiB (67,108,864 bytes), the most a shader file may hold."}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// An error the host left in the queue is the host's: cleared at the next
// frame, before the record is even looked at, and shown in no message box,
// which would block the host's frame.
TEST_F(BuildTest, QueuedOpenGLErrorIsClearedAtTheNextFrameWithoutAMessageBox)
{
    mFolder.copyFromPack("shaders/glsl/image_quad.vert");
    mFolder.copyFromPack("shaders/glsl/invert.frag");
    loadWith("vertex = shaders/glsl/image_quad.vert\nfragment = shaders/glsl/invert.frag\n");
    const Word instance = instantiate();
    ASSERT_NE(instance, FF_FAIL);

    glEnable(0xFFFF);  // GL_INVALID_ENUM
    EXPECT_EQ((*mPlugin)(17, 0, instance), FF_FAIL);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
    EXPECT_EQ(release(instance), FF_SUCCESS);
}

}  // namespace
