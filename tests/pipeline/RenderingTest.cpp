// Frames drawn through the instance's program, read back from real Mesa.
#include <cmath>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using RenderingTest = PipelineTest;

// The colours inverted, the alpha kept.
Image inverted(Image pImage)
{
    // A pixel takes four bytes with the alpha last, so indices 3, 7, 11 and so on are skipped:
    // (10, 20, 30, 255) becomes (245, 235, 225, 255).
    for (std::size_t i = 0; i < pImage.mPixels.size(); ++i)
        if (i % 4 != 3) pImage.mPixels[i] = 255 - pImage.mPixels[i];
    return pImage;
}

TEST_F(RenderingTest, InvertsAKnownPattern)
{
    writeFile("invert.frag", kInvertFragment);
    auto [plugin, handle] = ready("Invert", iniWith({{"fragment", "invert.frag"}}));
    const Image input = makePattern(96, 64);
    const Image output = renderOnce(*plugin, handle, input);

    // One step of 255 is allowed, for the rounding between the shader's floating-point colours and
    // the bytes read back.
    EXPECT_LE(maxDifference(output, inverted(input)), 1);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(RenderingTest, GrayscaleUsesLumaWeights)
{
    writeFile("gray.frag",
              "#version 120\nuniform sampler2D t;\nvoid main() { vec4 c = texture2D(t, gl_TexCoord[0].st);\n"
              "  gl_FragColor = vec4(vec3(dot(c.rgb, vec3(0.2126, 0.7152, 0.0722))), c.a); }\n");
    auto [plugin, handle] = ready("Gray", iniWith({{"fragment", "gray.frag"}}));
    const Image input = makePattern(64, 48);
    const Image output = renderOnce(*plugin, handle, input);

    int worst = 0;
    for (std::uint32_t y = 0; y < input.mHeight; ++y)
        for (std::uint32_t x = 0; x < input.mWidth; ++x) {
            const Rgba in = input.at(x, y);
            // The shader's weights applied to the input bytes and rounded to the nearest: pure red
            // gives 0.2126 x 255 = 54.2, so 54. The weights add up to 1, so white stays 255.
            const int luma = static_cast<int>(std::lround(0.2126 * in.mR + 0.7152 * in.mG + 0.0722 * in.mB));
            const Rgba out = output.at(x, y);
            // All three output channels are held against the one luma, so a single channel that
            // strays is caught as well.
            worst = std::max({worst, std::abs(out.mR - luma), std::abs(out.mG - luma), std::abs(out.mB - luma)});
        }
    EXPECT_LE(worst, 2);
}

TEST_F(RenderingTest, ImageInALargerTextureShowsNoPadding)
{
    // 640x480 in 1024x512: s = 0.625, t = 0.9375; the padding is magenta.
    writeFile("pass.frag", kPassFragment);
    auto [plugin, handle] = ready("Pass", iniWith({{"fragment", "pass.frag"}}));
    const Image input = makePattern(640, 480);
    // Texture coordinates that ran on to 1.0 would squeeze the padding into the frame, and the
    // difference would be far above the 1 allowed below.
    const Image output = renderOnce(*plugin, handle, input, 1024, 512);
    EXPECT_LE(maxDifference(output, input), 1);
}

TEST_F(RenderingTest, GeometryShaderDrawsTheWholeQuadAsTriangles)
{
    writeFile("pass.geom", kPassGeometry);
    writeFile("pass.vert",
              "#version 150 compatibility\n"
              "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n");
    writeFile("invert.frag", kInvertFragment);
    auto [plugin, handle] = ready("Geometry", iniWith({{"geometry", "pass.geom"},
                                                       {"vertex", "pass.vert"},
                                                       {"fragment", "invert.frag"}}));
    // Here s = 80/128 = 0.625 and t = 60/64 = 0.9375, so the coordinates must also come through
    // the geometry stage unchanged. A triangle left out would leave pixels that are not the
    // inverted input.
    const Image input = makePattern(80, 60);
    const Image output = renderOnce(*plugin, handle, input, 128, 64);

    EXPECT_LE(maxDifference(output, inverted(input)), 1);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(RenderingTest, FrameLeavesUnitZeroActiveWithNothingBound)
{
    writeFile("pass.frag", kPassFragment);
    auto [plugin, handle] = ready("State", iniWith({{"fragment", "pass.frag"}}));
    const Image input = makePattern(32, 32);
    ffglhost::InputTexture texture(input);
    ffglhost::FrameRenderer renderer(*mContext, 32, 32);
    // The frame is begun before the foreign bindings are made, so that nothing done here can
    // replace them before the plugin is called.
    renderer.beginFrame();

    // A host that left another unit active with textures bound.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    mGl.ActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, other);

    // The record is built and passed by hand, not through renderOnce, so that the state can be
    // queried directly after the plugin returns.
    ffgl::TextureStruct record = texture.record();
    ffgl::TextureStruct* inputs[] = {&record};
    const ffgl::ProcessOpenGLStruct frame{1, inputs, renderer.framebuffer()};
    ASSERT_TRUE(plugin->processOpenGL(handle, frame));

    // The active unit is checked first, because GL_TEXTURE_BINDING_2D answers for whichever unit
    // is active.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(renderer.framebuffer()));
    // The binding of unit 3 can only be read with that unit active; unit 0 is made active again
    // afterwards.
    mGl.ActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(other));  // other units untouched
    mGl.ActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &other);
}

TEST_F(RenderingTest, HostFramebufferFieldChangesNothing)
{
    writeFile("invert.frag", kInvertFragment);
    auto [plugin, handle] = ready("Fbo", iniWith({{"fragment", "invert.frag"}}));
    const Image input = makePattern(32, 32);
    ffglhost::InputTexture texture(input);
    ffglhost::FrameRenderer renderer(*mContext, 32, 32);
    const Image reference = renderOnce(*plugin, handle, input);

    renderer.beginFrame();
    ffgl::TextureStruct record = texture.record();
    ffgl::TextureStruct* inputs[] = {&record};
    // The field differs from the renderer's own framebuffer, so a plugin that bound it would not
    // draw the reference image there.
    const ffgl::ProcessOpenGLStruct frame{1, inputs, 0xDEADBEEF};
    ASSERT_TRUE(plugin->processOpenGL(handle, frame));
    // The same instance and input must give the same bytes, so no rounding is allowed for.
    EXPECT_EQ(maxDifference(renderer.readPixels(), reference), 0);
}

TEST_F(RenderingTest, InstancesAreIndependent)
{
    writeFile("invert.frag", kInvertFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("Twice", iniWith({{"fragment", "invert.frag"}}));
    ASSERT_TRUE(plugin.initialise());
    const Word first = instantiate(plugin);
    const Word second = instantiate(plugin);
    ASSERT_NE(first, FF_FAIL);
    ASSERT_NE(second, FF_FAIL);
    EXPECT_NE(first, second);

    const Image input = makePattern(32, 32);
    const Image fromFirst = renderOnce(plugin, first, input);
    // The first instance goes before the second has drawn: anything the two shared and the release
    // destroyed would show in the second one's frame.
    ASSERT_TRUE(release(plugin, first));
    EXPECT_EQ(maxDifference(renderOnce(plugin, second, input), fromFirst), 0);
}

}  // namespace
}  // namespace pipeline_test
