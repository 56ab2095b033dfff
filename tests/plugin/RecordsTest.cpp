// The built-in identity and the host interface, seen through the real plugMain.
#include <gtest/gtest.h>

#include <cstring>

#include "LoadedPlugin.h"

namespace {

using namespace ffgl;
using plugin_test::LoadedPlugin;

// Has bits only in the upper half of a word. Codes that take a 32-bit input must answer as if
// these bits were not there.
constexpr Word kUpperGarbage = 0x555500000000u;

class RecordsTest : public ::testing::Test {
protected:
    LoadedPlugin mPlugin;
    // Google Test builds a new fixture, and so a new LoadedPlugin, for each test. A fatal failure
    // here skips the test body, which would otherwise call through a null library.
    void SetUp() override { ASSERT_TRUE(mPlugin.loaded()) << mPlugin.loadError(); }
};

TEST_F(RecordsTest, InfoRecordHoldsTheBuiltInIdentityByteForByte)
{
    const auto* info = mPlugin.record<PluginInfoStruct>(0);
    ASSERT_NE(info, nullptr);
    // The record is 32 bytes: two 32-bit numbers, four bytes of identifier at 8, sixteen of name
    // from 12 to 27, and four more that stay zero. The thirteen letters of the name end at byte
    // 24.
    unsigned char expected[32] = {};
    const std::uint32_t head[2] = {1, 500};
    std::memcpy(expected, head, 8);
    std::memcpy(expected + 8, "SWGL", 4);
    std::memcpy(expected + 12, "ShadeWeaverGL", 13);  // three zero bytes follow
    EXPECT_EQ(std::memcmp(info, expected, 32), 0);
}

TEST_F(RecordsTest, ExtendedRecordHoldsVersionAndBuiltInTexts)
{
    const auto* ext = mPlugin.record<PluginExtendedInfoStruct>(13);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->PluginMajorVersion, 1u);
    EXPECT_EQ(ext->PluginMinorVersion, 0u);
    EXPECT_STREQ(ext->Description, "An OpenGL Shader Compiler");
    ASSERT_NE(ext->About, nullptr);
    EXPECT_GT(std::strlen(ext->About), 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(RecordsTest, RecordAddressesAreTheSameOnEveryCall)
{
    const Word info = mPlugin(0);
    const Word ext = mPlugin(13);
    for (Word input : {Word{0}, Word{7}, kUpperGarbage}) {
        EXPECT_EQ(mPlugin(0, input, 0x1234), info);
        EXPECT_EQ(mPlugin(13, input), ext);
    }
}

TEST_F(RecordsTest, CapabilityTable)
{
    // Pairs of a capability and its answer. Each is asked twice, plain and with the upper half of
    // the word filled, and unknown numbers must answer 0 and not FF_FAIL.
    const std::pair<std::uint32_t, Word> cases[] = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
        {10, 1}, {11, 1}, {12, 0}, {15, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [capability, expected] : cases) {
        EXPECT_EQ(mPlugin(10, capability), expected) << capability;
        EXPECT_EQ(mPlugin(10, kUpperGarbage | capability), expected) << capability;
    }
}

TEST_F(RecordsTest, NoParameters)
{
    EXPECT_EQ(mPlugin(4), 0u);
    // With no parameters even index 0 is out of range, and kUpperGarbage is index 0 again once its
    // upper half is dropped.
    for (Word index : {Word{0}, Word{1}, kUpperGarbage, Word{0xFFFFFFFFu}})
        for (std::uint32_t code : {5u, 6u, 15u})
            EXPECT_EQ(mPlugin(code, index), FF_FAIL) << code;
}

TEST_F(RecordsTest, CodesWithoutOperationAndAbove20Fail)
{
    for (std::uint32_t code : {3u, 11u, 12u, 14u, 21u, 22u, 0x80000000u, 0xFFFFFFFFu})
        for (Word instance : {Word{0}, Word{0x1000}})
            EXPECT_EQ(mPlugin(code, kUpperGarbage | 1, instance), FF_FAIL) << code;
}

TEST_F(RecordsTest, InstanceCodesWithInstanceWordZeroFail)
{
    // The input is the address of a real double, so a code that reads through it finds a valid
    // value and the zero instance word is what must make the call fail.
    double seconds = 1.0;
    for (std::uint32_t code : {7u, 8u, 9u, 16u, 17u, 20u})
        EXPECT_EQ(mPlugin(code, fromAddress(&seconds), 0), FF_FAIL) << code;
}

TEST_F(RecordsTest, InitialiseAndDeinitialiseWithoutContextSucceed)
{
    EXPECT_EQ(mPlugin(2), FF_SUCCESS);
}

}  // namespace
