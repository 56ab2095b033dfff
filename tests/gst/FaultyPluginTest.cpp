// A plugin folder with faults beside the pack: a copy of the library whose
// shader does not compile, a file that is no library, and a copy whose name
// is taken. Registration leaves out what cannot be an element and keeps the
// rest; the faulty plugin's element starts with an error on the bus, and
// the process lives on.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GstEnvironment.h"
#include "GstHarness.h"
#include "../support/ScratchFolder.h"

namespace gst_test {
namespace {

// Made before GStreamer scans its registry, so that the scan meets it.
test_support::ScratchFolder* sFolder = nullptr;

class FaultyFolderEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        sFolder = new test_support::ScratchFolder("shadeweaver-gst-faults");
        std::filesystem::copy_file(PLUGIN_PATH, sFolder->path() / "Broken.so");
        sFolder->write("shaders/Broken.ini", "[plugin]\nid = SWBk\nname = Broken\n"
                                             "[shader]\nfragment = shaders/glsl/broken.frag\n");
        sFolder->write("shaders/glsl/broken.frag",
                       "void main()\n{\n    gl_FragColor = vec4(brightness, 0.0, 0.0, 1.0);\n}\n");
        sFolder->write("NotAPlugin.so", "this is text, not a library\n");
        // Its INI names it Invert, which the pack's folder, first in
        // FFGL_PATH, has already.
        std::filesystem::copy_file(PLUGIN_PATH, sFolder->path() / "Inverse.so");
        sFolder->write("shaders/Inverse.ini", "[plugin]\nid = SWXx\nname = Invert\n");
        setTestEnvironment("registry-faults.bin", std::string(PLUGIN_DIR) + ":" + sFolder->path().string());
        gst_init(nullptr, nullptr);
    }
    void TearDown() override
    {
        gst_deinit();
        delete sFolder;
    }
};

TEST(FaultyPluginTest, StartsWithAnErrorOnTheBusNamingTheShader)
{
    const PipelineRun run = runPipeline("videotestsrc num-buffers=2 ! glupload ! ffgl-broken name=fx ! gldownload ! "
                                        "video/x-raw,format=RGBA ! appsink name=out sync=false");
    EXPECT_EQ(run.mError.mSource, "fx");
    EXPECT_NE(run.mError.mMessage.find("instantiate GL (code 18)"), std::string::npos) << run.mError.mMessage;
    EXPECT_NE(run.mError.mMessage.find("broken.frag"), std::string::npos) << "the alert's caption: " << run.mError.mMessage;
    EXPECT_NE(run.mError.mMessage.find("brightness"), std::string::npos) << "the compiler's log: " << run.mError.mMessage;
    EXPECT_TRUE(run.mFrames.empty());
}

TEST(FaultyPluginTest, LeavesTheOthersRegisteredAndWorking)
{
    for (const char* name : {"ffgl-invert", "ffgl-sepia", "ffgl-plasma", "ffgl-broken"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        EXPECT_NE(factory, nullptr) << name;
        if (factory != nullptr) gst_object_unref(factory);
    }
    EXPECT_EQ(gst_element_factory_find("ffgl-notaplugin"), nullptr);
    // The first Invert found is the element: the pack's, not the copy.
    GstElementFactory* invert = gst_element_factory_find("ffgl-invert");
    ASSERT_NE(invert, nullptr);
    const std::string description = gst_element_factory_get_metadata(invert, GST_ELEMENT_METADATA_DESCRIPTION);
    EXPECT_NE(description.find(std::string(PLUGIN_DIR) + "/Invert.so"), std::string::npos) << description;
    gst_object_unref(invert);

    const Image frame = asymmetricFrame(64, 48);
    SteppedPipeline pipeline("appsrc name=in ! glupload ! ffgl-invert ! gldownload ! video/x-raw,format=RGBA ! "
                             "appsink name=out sync=false");
    EXPECT_LE(maxDifference(pipeline.process(frame, 0), inverted(frame)), 1);
}

}  // namespace
}  // namespace gst_test

int main(int pCount, char** pArguments)
{
    testing::InitGoogleTest(&pCount, pArguments);
    testing::AddGlobalTestEnvironment(new gst_test::FaultyFolderEnvironment);
    return RUN_ALL_TESTS();
}
