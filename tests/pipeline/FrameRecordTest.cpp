// Records the plugin refuses at code 17: nothing drawn, FF_FAIL.
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

// Each test starts with a loaded plugin and a live instance whose only shader paints white, so a
// refusal comes from the record and not from a failed build, and anything drawn stands out.
class FrameRecordTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        writeFile("white.frag", "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        std::tie(mPlugin, mHandle) = ready("Records", iniWith({{"fragment", "white.frag"}}));
    }

    ffglhost::PluginLibrary* mPlugin = nullptr;
    Word mHandle = 0;
    // Differs from the shader's white in every channel: a single drawn pixel would give a
    // difference of up to 255 - 10 = 245, where the tests demand 0.
    const Rgba mSentinel{10, 20, 30, 40};
};

TEST_F(FrameRecordTest, RefusedRecordsDrawNothing)
{
    const Image image = makePattern(16, 16);
    ffglhost::InputTexture texture(image);
    ffgl::TextureStruct good = texture.record();
    // Each bad record is a copy of the good one with one field spoiled, so its refusal can only be
    // due to that field.
    ffgl::TextureStruct zeroWidth = good;
    zeroWidth.HardwareWidth = 0;
    ffgl::TextureStruct zeroHeight = good;
    zeroHeight.HardwareHeight = 0;
    ffgl::TextureStruct* one[] = {&good};
    ffgl::TextureStruct* two[] = {&good, &good};
    ffgl::TextureStruct* nullEntry[] = {nullptr};
    ffgl::TextureStruct* noWidth[] = {&zeroWidth};
    ffgl::TextureStruct* noHeight[] = {&zeroHeight};

    struct Case {
        const char* mWhat;
        ffgl::ProcessOpenGLStruct mRecord;
    };
    // The "no inputs" case still passes a valid array, which leaves the count as its only fault.
    const Case cases[] = {
        {"no inputs", {0, one, 0}},
        {"two inputs", {2, two, 0}},
        {"null input array", {1, nullptr, 0}},
        {"null texture record", {1, nullEntry, 0}},
        {"hardware width 0", {1, noWidth, 0}},
        {"hardware height 0", {1, noHeight, 0}},
    };
    ffglhost::FrameRenderer renderer(*mContext, 16, 16);
    renderer.setClearColour(mSentinel);
    for (const Case& c : cases) {
        renderer.beginFrame();
        EXPECT_FALSE(mPlugin->processOpenGL(mHandle, c.mRecord)) << c.mWhat;
        EXPECT_EQ(maxDifference(renderer.readPixels(), Image::filled(16, 16, mSentinel)), 0) << c.mWhat;
        // A refused frame must also leave no shader program bound for the host's later drawing.
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0) << c.mWhat;
    }
    renderer.beginFrame();
    // processOpenGL takes a record, so the raw call is needed to pass 0 in its place.
    EXPECT_EQ(mPlugin->call(ffgl::Code::ProcessOpenGL, 0, mHandle), FF_FAIL);  // no record at all
    EXPECT_EQ(maxDifference(renderer.readPixels(), Image::filled(16, 16, mSentinel)), 0);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(FrameRecordTest, ErrorsQueuedBeforeARefusedFrameAreDrainedWithoutAlert)
{
    ffglhost::FrameRenderer renderer(*mContext, 16, 16);
    renderer.beginFrame();
    glEnable(0xFFFF);  // GL_INVALID_ENUM, the host's
    EXPECT_EQ(mPlugin->call(ffgl::Code::ProcessOpenGL, 0, mHandle), FF_FAIL);
    EXPECT_TRUE(mAlerts.alerts().empty());
    // OpenGL holds an error until glGetError reads it, so GL_NO_ERROR here shows that the refused
    // call emptied the queue.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameRecordTest, ParameterDisplayOfThisParameterlessPluginFails)
{
    // With no parameters declared even index 0 is past the end; the last value has bits set only
    // above the low 32.
    for (Word index : {Word{0}, Word{1}, Word{0x7fff00000000u}})
        EXPECT_EQ(mPlugin->call(ffgl::Code::GetParameterDisplay, index, mHandle), FF_FAIL);
}

}  // namespace
}  // namespace pipeline_test
