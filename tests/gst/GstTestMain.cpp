// GStreamer is initialised once the tests run, not when they are listed:
// initialising scans the registry.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "GstEnvironment.h"

namespace {

class GstEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gst_test::setTestEnvironment("registry.bin");
        gst_init(nullptr, nullptr);
    }
    void TearDown() override { gst_deinit(); }
};

}  // namespace

int main(int pCount, char** pArguments)
{
    testing::InitGoogleTest(&pCount, pArguments);
    testing::AddGlobalTestEnvironment(new GstEnvironment);
    return RUN_ALL_TESTS();
}
