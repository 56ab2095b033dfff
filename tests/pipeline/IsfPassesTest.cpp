// ISF effects of several passes and images through the real plugin and
// Mesa: buffers between passes and from frame to frame, in 8 bits and in
// float, imported images, further inputs, transitions, audio's silence,
// and the host's state as it was after every frame.
#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;

// Writes ISF shaders to disk, loads them through the real plugin and compares the pixels it draws
// with values worked out by hand. Each test loads a plugin, makes an instance at a viewport size
// and asks for frames. The instance handle ties these steps together: whatever a persistent buffer
// holds lives as long as that instance, while the host's target is made anew for each call of the
// frame helper. Tests that need the host's state or a refused frame drive the renderer themselves.
// Where objects are counted, each instance is released before the next is made.
class IsfPassesTest : public PipelineTest {
protected:
    // Writes the shader and an INI that points to it, both named after pName, so a test that loads
    // two plugins must give them different names. The checks are EXPECT and not ASSERT because an
    // ASSERT can only return from a void function.
    ffglhost::PluginLibrary& loadIsf(const std::string& pText, const std::string& pName = "Passes")
    {
        // The shader has to be on disk before the plugin loads: tests ask for its type, inputs and
        // parameters before any instance exists, and those follow from the header.
        writeFile(pName + ".fs", pText);
        ffglhost::PluginLibrary& plugin = loadPlugin(
            pName, "plugin.id = TPAS\nplugin.name = " + pName + "\nshader.isf = " + pName + ".fs\n");
        EXPECT_TRUE(plugin.initialise());
        return plugin;
    }

    // A frame of pInputs (none for a source) at pWidth x pHeight.
    Image frame(ffglhost::PluginLibrary& pPlugin, Word pHandle, std::vector<const ffglhost::InputTexture*> pInputs,
                std::uint32_t pWidth = 8, std::uint32_t pHeight = 8)
    {
        // The renderer lasts for this one call, so nothing drawn earlier is left in the host's
        // target. If a later frame shows earlier content, it came from the plugin's instance.
        ffglhost::FrameRenderer renderer(*mContext, pWidth, pHeight);
        EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, pInputs));
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        return renderer.readPixels();
    }

    // Rounds to the nearest byte, as an 8-bit target does: 0.0625 * 255 = 15.94 gives 16. pUnit
    // must lie in 0..1, since the cast would wrap anything larger.
    static std::uint8_t byteOf(double pUnit) { return static_cast<std::uint8_t>(std::lround(pUnit * 255.0)); }
};

// Inverting twice gives the pattern back: a byte of 200 is stored as 55 and shown as 200 again. No
// tolerance is needed because 255 minus a byte is itself a whole byte. Were the second pass to
// read the input in place of the buffer, the output would be the negative.
TEST_F(IsfPassesTest, ALaterPassReadsWhatAnEarlierOneDrewIntoItsBuffer)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}],\n"
        " \"PASSES\": [{\"TARGET\": \"inverted\"}, {}]}*/\n"
        "void main() {\n"
        "  if (PASSINDEX == 0) gl_FragColor = vec4(1.0 - IMG_THIS_PIXEL(inputImage).rgb, 1.0);\n"
        "  else gl_FragColor = vec4(1.0 - IMG_THIS_PIXEL(inverted).rgb, 1.0);\n"
        "}\n");
    const Word handle = instantiate(plugin, 16, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const Image pattern = makePattern(16, 8);
    // The 16x8 picture fills only part of a 32x32 texture and magenta fills the rest, so a pass
    // that sampled over the whole texture would differ from the pattern at once.
    const ffglhost::InputTexture input(pattern, 32, 32, Rgba{255, 0, 255, 255});
    EXPECT_EQ(maxDifference(frame(plugin, handle, {&input}, 16, 8), pattern), 0);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

struct AccumulationCase {
    const char* mName;
    const char* mFloat;  // "true" or "false"
    // Six is two more than the four frames in which steps of 0.25 reach 1, enough for the clamped
    // and the unclamped buffer to part.
    int mFrames;
    // Dividing by 4 keeps a float sum above 1 visible in the 8-bit output: 1.5 is shown as 0.375,
    // byte 96.
    double mShown;  // the output's red: the buffer's over 4
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the struct's raw bytes, so it must stay in the same namespace as the struct.
void PrintTo(const AccumulationCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

// Adds the parameter to the fixture without losing loadIsf and frame, which the test body calls as
// its own.
class IsfAccumulationTest : public IsfPassesTest, public testing::WithParamInterface<AccumulationCase> {};

// A persistent buffer, transparent black at first, gains 0.25 a frame; an
// 8-bit one stops at 1, a float one goes on.
TEST_P(IsfAccumulationTest, KeepsWhatItHeldFromFrameToFrame)
{
    // mFloat is pasted into the JSON as a bare literal, hence text and not a bool. The first piece
    // is a std::string because two character pointers cannot be joined with +.
    ffglhost::PluginLibrary& plugin = loadIsf(
        std::string("/*{\"PASSES\": [{\"TARGET\": \"sum\", \"PERSISTENT\": true, \"FLOAT\": ") + GetParam().mFloat +
        "}, {}]}*/\n"
        "void main() {\n"
        "  if (PASSINDEX == 0) gl_FragColor = IMG_THIS_PIXEL(sum) + vec4(0.25);\n"
        "  else gl_FragColor = vec4(IMG_THIS_PIXEL(sum).r / 4.0, 0.0, 0.0, 1.0);\n"
        "}\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    Image last;
    // All frames go to one handle, as the sum belongs to the instance. Only the last image is
    // kept: the ones before it matter through what they left in the buffer.
    for (int f = 0; f < GetParam().mFrames; ++f) last = frame(plugin, handle, {});
    // In 8 bits the buffer's bytes run 64, 128, 192, 255 and then stay at 255, so the sixth frame
    // shows 255 / 4, rounded to 64. The float buffer reaches 1.5 and shows 96. After one frame
    // both kinds show 16.
    EXPECT_EQ(last.at(3, 3).mR, byteOf(GetParam().mShown));
}

// The first frames give the same value for both formats and prove that the buffer starts empty;
// the sixth frames tell the formats apart. The lambda's result becomes part of the test's name, so
// the names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buffers, IsfAccumulationTest,
    testing::Values(AccumulationCase{"EightBitsFirstFrame", "false", 1, 0.25 / 4},
                    AccumulationCase{"EightBitsStopsAtOne", "false", 6, 1.0 / 4},
                    AccumulationCase{"FloatFirstFrame", "true", 1, 0.25 / 4},
                    AccumulationCase{"FloatGoesBeyondOne", "true", 6, 1.5 / 4}),
    [](const testing::TestParamInfo<AccumulationCase>& pInfo) { return std::string(pInfo.param.mName); });

TEST_F(IsfPassesTest, ALastPassIntoAPersistentBufferIsShownAndKept)
{
    // As the format authors' persistent buffer test: one pass, its own
    // output mixed with what it drew before.
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"PASSES\": [{\"TARGET\": \"trail\", \"PERSISTENT\": true}]}*/\n"
        "void main() { gl_FragColor = IMG_THIS_PIXEL(trail) * 0.5 + vec4(0.5, 0.0, 0.0, 0.5); }\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // Each frame halves what the 8-bit buffer held and adds a half.
    int expected = 0;
    // The expected value is rounded to a byte on each round because the buffer stores bytes, and
    // the next frame starts from the rounded one. The first frame gives 0.5 * 255 = 127.5, so 128;
    // the second starts from that 128 and comes to 64 + 127.5.
    for (int f = 0; f < 3; ++f) {
        expected = static_cast<int>(std::lround((expected / 255.0 * 0.5 + 0.5) * 255.0));
        // One comparison covers both halves of the rule: the value is what was shown, and from the
        // second frame on it can only be right if the frame before was also kept.
        EXPECT_EQ(frame(plugin, handle, {}).at(2, 2).mR, expected) << "frame " << f;
    }
}

TEST_F(IsfPassesTest, ABufferTakesTheSizeItsExpressionsGiveAndStartsAgainWhenItChanges)
{
    // The buffer is $WIDTH / divisor by $HEIGHT / 2: its size shows in the
    // output's green and blue; it gains 0.25 of red a frame while it keeps
    // its size.
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"divisor\", \"TYPE\": \"long\", \"VALUES\": [1, 2, 4], \"DEFAULT\": 2}],\n"
        " \"PASSES\": [{\"TARGET\": \"sum\", \"PERSISTENT\": true, \"WIDTH\": \"$WIDTH / $divisor\","
        " \"HEIGHT\": \"floor($HEIGHT / 2)\"}, {}]}*/\n"
        "void main() {\n"
        "  if (PASSINDEX == 0) gl_FragColor = IMG_THIS_PIXEL(sum) + vec4(0.25, 0.0, 0.0, 0.0);\n"
        "  else gl_FragColor = vec4(IMG_THIS_PIXEL(sum).r, IMG_SIZE(sum) / 255.0, 1.0);\n"
        "}\n");
    // The instance has the same 64x32 size as the frames below, and the expressions are worked out
    // from it: 64 / 2 = 32 wide and 32 / 2 = 16 high. Dividing a size by 255 in the shader makes
    // the output byte the size itself, which holds up to 255 pixels.
    const Word handle = instantiate(plugin, 64, 32);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(frame(plugin, handle, {}, 64, 32).at(5, 5), (Rgba{64, 32, 16, 255}));
    // Red doubles to 128 while the size stays the same, so evaluating the expressions again for
    // this frame did not replace the buffer.
    EXPECT_EQ(frame(plugin, handle, {}, 64, 32).at(5, 5), (Rgba{128, 32, 16, 255}));
    // A quarter as wide: a new buffer, transparent black again.
    ASSERT_TRUE(plugin.setParameter(handle, 0, 1.0f));
    // The normalised 1.0 picks the last of the three values, 4, so the width is 64 / 4 = 16. The
    // height does not depend on the divisor and stays 16. Red is back at 64: a change in one
    // dimension is enough to start again.
    EXPECT_EQ(frame(plugin, handle, {}, 64, 32).at(5, 5), (Rgba{64, 16, 16, 255}));
    // The second frame at the new size adds up again, which shows that the replacement is kept too
    // and not made afresh each time.
    EXPECT_EQ(frame(plugin, handle, {}, 64, 32).at(5, 5), (Rgba{128, 16, 16, 255}));
}

// Checks both ends of the size range. The width 8 / 1000 and the height 0 both come up to 1, and 8
// * 100000 = 800000 comes down to what the context allows.
TEST_F(IsfPassesTest, ASizeUnderOnePixelIsOneAndOneBeyondTheContextIsItsLargest)
{
    // The largest size differs between contexts and doesn't fit a colour byte, so the shader only
    // reports whether the width is at least 4096. A height of 1 keeps that very wide buffer small.
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"PASSES\": [{\"TARGET\": \"tiny\", \"WIDTH\": \"$WIDTH / 1000\", \"HEIGHT\": \"0\"},\n"
        " {\"TARGET\": \"huge\", \"WIDTH\": \"$WIDTH * 100000\", \"HEIGHT\": \"1\"}, {}]}*/\n"
        "void main() {\n"
        "  if (PASSINDEX < 2) gl_FragColor = vec4(1.0);\n"
        "  else gl_FragColor = vec4(IMG_SIZE(tiny) / 255.0, IMG_SIZE(huge).x >= 4096.0 ? 1.0 : 0.0, 1.0);\n"
        "}\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(frame(plugin, handle, {}).at(1, 1), (Rgba{1, 1, 255, 255}));
    // Bringing a size into range is silent: neither the small nor the huge buffer raises an alert.
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

// Sets host state that differs from GL's defaults where it can, calls the plugin once and reads
// the state back. Resetting to defaults instead of restoring would therefore be noticed.
TEST_F(IsfPassesTest, GivesTheHostItsStateBackAfterAFrame)
{
    // One shader body serves all three passes and names four images: two inputs and two buffers.
    // The factors of 0.0 keep three of them in the expression without changing the result, which
    // is the input's colour.
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}, {\"NAME\": \"second\", \"TYPE\": \"image\"}],\n"
        " \"PASSES\": [{\"TARGET\": \"a\", \"PERSISTENT\": true}, {\"TARGET\": \"b\"}, {}]}*/\n"
        "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) + IMG_THIS_PIXEL(second) * 0.0 + IMG_THIS_PIXEL(a) * 0.0"
        " + IMG_THIS_PIXEL(b) * 0.0; }\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const ffglhost::InputTexture input(Image::filled(8, 8, Rgba{10, 20, 30, 255}));
    // The frame helper leaves no room between preparing the target and calling the plugin, so this
    // test takes those steps one by one. beginFrame comes first, so that the settings below are
    // what the plugin finds.
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    renderer.beginFrame();
    // The host's own state: its framebuffer (not 0), a part of it as the
    // viewport, textures on four units with the third active, a program of
    // its own, blending and a clear colour.
    GLuint hostTextures[4] = {};
    glGenTextures(4, hostTextures);
    // Each unit gets a texture name of its own, so a binding put back on the wrong unit shows as
    // well as one that was lost.
    for (GLenum unit = 0; unit < 4; ++unit) {
        mGl.ActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, hostTextures[unit]);
    }
    // Unit 2 is neither GL's default nor the unit the loop ended on, so only a real restore brings
    // it back.
    mGl.ActiveTexture(GL_TEXTURE2);
    glViewport(1, 1, 6, 6);
    glEnable(GL_BLEND);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    // GL starts with an alignment of 4. A value of 2 tells a restored setting from one reset to
    // that default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    // The call takes an array of pointers to records, so record and records must both outlive it.
    // The struct's member is not const, hence the cast. Only one input is handed over, which
    // leaves the image called second absent.
    const ffgl::TextureStruct record = input.record();
    const ffgl::TextureStruct* records[] = {&record};
    const ffgl::ProcessOpenGLStruct process{1, const_cast<ffgl::TextureStruct**>(records), renderer.framebuffer()};
    // Calling the entry point directly means no renderer code runs between the plugin's return and
    // the queries, so what they read is what the plugin left behind.
    ASSERT_TRUE(plugin.processOpenGL(handle, process));

    // The draw and read bindings are separate state, and code that binds only one of them can
    // leave the other changed, so each is asked for.
    EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(renderer.framebuffer()));
    EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(renderer.framebuffer()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, testing::ElementsAre(1, 1, 6, 6));
    // This has to be asked before the loop below, which moves the active unit itself in order to
    // read each binding.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    for (GLenum unit = 0; unit < 4; ++unit) {
        mGl.ActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(hostTextures[unit])) << "unit " << unit;
    }
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.3f);
    EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 2);
    // What it drew went where the host's viewport is: the input over it.
    glDisable(GL_BLEND);
    // Pixel (3, 3) lies inside the viewport, which covers 1 to 6 in both directions. The input is
    // one flat colour, so the exact position within the picture doesn't matter.
    EXPECT_EQ(renderer.readPixels().at(3, 3), (Rgba{10, 20, 30, 255}));
    glDeleteTextures(4, hostTextures);
}

TEST_F(IsfPassesTest, FurtherImagesAreTheHostsNextInputsAndTransparentWhenMissing)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"overlay\", \"TYPE\": \"image\"}, {\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n"
        "void main() { gl_FragColor = vec4(IMG_THIS_PIXEL(inputImage).rg, IMG_THIS_PIXEL(overlay).ba); }\n");
    // inputImage comes first, whatever the file's order.
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MinimumInputFrames), 1u);
    // The overlay raises the maximum but not the minimum: a host may leave it out, and only
    // inputImage is required.
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MaximumInputFrames), 2u);
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // All eight channel values of the two images differ, so each output channel tells which image
    // and which component it came from.
    const ffglhost::InputTexture first(Image::filled(8, 8, Rgba{10, 20, 30, 40}));
    // The overlay has another size than the first input and sits in a larger texture, so it must
    // be sampled by its own dimensions.
    const ffglhost::InputTexture second(Image::filled(4, 4, Rgba{50, 60, 70, 80}), 8, 8);
    // Red and green come from the first texture, blue and alpha from the second. Inputs taken in
    // the header's order would give 50, 60, 30, 40 instead.
    EXPECT_EQ(frame(plugin, handle, {&first, &second}).at(5, 5), (Rgba{10, 20, 70, 80}));
    // The same instance then gets one input only. The overlay's channels fall to 0 and don't keep
    // the 70 and 80 of the frame before.
    EXPECT_EQ(frame(plugin, handle, {&first}).at(5, 5), (Rgba{10, 20, 0, 0}));
}

// The header has startImage, endImage and progress but no inputImage. Both images are required, so
// the minimum and the maximum are 2, unlike an effect with an optional overlay.
TEST_F(IsfPassesTest, ATransitionTakesTwoInputsAndItsProgress)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"startImage\", \"TYPE\": \"image\"}, {\"NAME\": \"endImage\", \"TYPE\": \"image\"},\n"
        "  {\"NAME\": \"progress\", \"TYPE\": \"float\"}]}*/\n"
        "void main() { gl_FragColor = mix(IMG_THIS_PIXEL(startImage), IMG_THIS_PIXEL(endImage), progress); }\n");
    EXPECT_EQ(plugin.getInfo()->PluginType, ffgl::FF_EFFECT);
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MinimumInputFrames), 2u);
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MaximumInputFrames), 2u);
    // Images are not counted as parameters, which leaves progress alone at index 0. The ASSERT
    // guards the name lookup that follows.
    ASSERT_EQ(plugin.getNumParameters(), 1u);
    EXPECT_EQ(plugin.getParameterName(0), "progress");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const ffglhost::InputTexture start(Image::filled(8, 8, Rgba{200, 0, 100, 255}));
    const ffglhost::InputTexture end(Image::filled(8, 8, Rgba{0, 200, 100, 255}));
    // Halfway, red is 200 * 0.5 = 100 and green likewise, while blue is 100 in both images and
    // must not move. Only the first element spells out std::pair, as it fixes the type for the
    // others.
    for (const auto& [progress, expected] :
         {std::pair{0.0f, Rgba{200, 0, 100, 255}}, {0.5f, Rgba{100, 100, 100, 255}}, {1.0f, Rgba{0, 200, 100, 255}}}) {
        ASSERT_TRUE(plugin.setParameter(handle, 0, progress));
        EXPECT_EQ(frame(plugin, handle, {&start, &end}).at(4, 4), expected) << progress;
    }
    // Without its second image it draws nothing.
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    // frame() expects success, so the refused call goes straight to the renderer. renderFrame also
    // accepts a single texture or a span of records, which is why the vector's type is written
    // out.
    EXPECT_FALSE(renderer.renderFrame(plugin, handle, std::vector<const ffglhost::InputTexture*>{&start}));
}

TEST_F(IsfPassesTest, AnImportedImageIsReadBesideTheFileAndAMissingOneAlertedByPath)
{
    // All black but for one corner, and wider than high, so a flip in either direction or swapped
    // dimensions change the result.
    Image picture = Image::filled(4, 2, Rgba{0, 0, 0, 255});
    picture.set(0, 0, Rgba{255, 0, 0, 255});  // the top left
    std::filesystem::create_directory(mDir / "images");
    ffglhost::savePng(picture, (mDir / "images" / "picture.png").string());
    const std::string header = "/*{\"IMPORTED\": {\"picture\": {\"PATH\": \"images/picture.png\"}}}*/\n";
    // The point (0.1, 0.9) falls at 0.4 of 4 texels across and 1.8 of 2 up, beyond the centre of
    // the corner texel at (0.5, 1.5). With clamped edges even a linear filter then returns the red
    // pixel alone. Width and height are added to green and blue.
    ffglhost::PluginLibrary& plugin = loadIsf(
        header + "void main() { gl_FragColor = IMG_NORM_PIXEL(picture, vec2(0.1, 0.9)) + vec4(0.0, IMG_SIZE(picture) / "
                 "255.0, 0.0); }\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // Its top left, right side up, and its size.
    EXPECT_EQ(frame(plugin, handle, {}).at(0, 0), (Rgba{255, 4, 2, 255}));

    // The second name keeps this plugin's files apart from the first one's. Loading it succeeds;
    // it is the instance that fails, once the picture is needed.
    ffglhost::PluginLibrary& missing =
        loadIsf("/*{\"IMPORTED\": {\"noise\": {\"PATH\": \"noise.png\"}}}*/\nvoid main() { gl_FragColor = "
                "IMG_THIS_PIXEL(noise); }\n",
                "Missing");
    EXPECT_EQ(instantiate(missing), FF_FAIL);
    // A count of one also shows that the picture loaded above raised nothing. It must be an
    // ASSERT, since the lines below index the first alert.
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Can't open image file");
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("noise.png\nThere is no file at this path."));
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("imports it as noise"));
}

TEST_F(IsfPassesTest, AudioInputsSampleSilence)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"INPUTS\": [{\"NAME\": \"wave\", \"TYPE\": \"audio\", \"MAX\": 64}, {\"NAME\": \"fft\", \"TYPE\": "
        "\"audioFFT\"}]}*/\n"
        "void main() { gl_FragColor = vec4(IMG_NORM_PIXEL(wave, vec2(0.3, 0.5)).r, IMG_NORM_PIXEL(fft, vec2(0.7, "
        "0.5)).r, IMG_SIZE(wave).x / 255.0, IMG_SIZE(fft).x / 1024.0); }\n");
    // Audio inputs are not images from the host, so a file that has no others counts as a source
    // and its frames need no input texture.
    EXPECT_EQ(plugin.getInfo()->PluginType, ffgl::FF_SOURCE);
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // A silent wave rests at its middle, 0.5, which gives 128, while a silent spectrum is 0. Blue
    // is the wave's width, 64 from MAX. The fft gives no MAX and is 256 wide: 256 / 1024 = 0.25,
    // byte 64.
    EXPECT_EQ(frame(plugin, handle, {}).at(4, 4), (Rgba{128, 0, 64, 64}));
}

// Makes, draws and releases instances many times, then compares the sets of live GL names with
// those from before. Comparing sets and not counts also catches one object that was swapped for
// another.
TEST_F(IsfPassesTest, ReleasesEveryObjectOfItsPassesWithTheInstance)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        "/*{\"PASSES\": [{\"TARGET\": \"a\", \"PERSISTENT\": true, \"FLOAT\": true}, {\"TARGET\": \"b\"}]}*/\n"
        "void main() { gl_FragColor = IMG_THIS_PIXEL(a) * 0.5 + IMG_THIS_PIXEL(b) * 0.25 + vec4(0.1); }\n");
    // GL can't list its textures, so this asks about each name up to 4095. It relies on the driver
    // handing out small numbers. A name counts once it has been bound, not when it is merely
    // reserved.
    const auto liveTextures = [] {
        std::set<GLuint> live;
        for (GLuint name = 1; name < 4096; ++name)
            if (glIsTexture(name)) live.insert(name);
        return live;
    };
    // The first cycles fill what Mesa keeps for the process.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const Word handle = instantiate(plugin, 8, 8);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        // The frame is drawn for its side effects, so that anything created while drawing is
        // included in the cycle. Its image is not looked at.
        frame(plugin, handle, {});
        ASSERT_TRUE(release(plugin, handle));
    }
    // The baseline has to be taken after the warm-up cycles and with no instance alive, or objects
    // that the process keeps would look like leaks.
    const std::set<GLuint> texturesBefore = liveTextures();
    const std::set<GLuint> objectsBefore = mGl.liveObjects();
    // One object lost per cycle would add up to a thousand names. The ASSERTs inside stop at the
    // first failing cycle and so avoid a thousand repeated messages.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const Word handle = instantiate(plugin, 8, 8);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        frame(plugin, handle, {});
        ASSERT_TRUE(release(plugin, handle));
    }
    EXPECT_EQ(liveTextures(), texturesBefore);
    EXPECT_EQ(mGl.liveObjects(), objectsBefore);
}

}  // namespace
}  // namespace pipeline_test
