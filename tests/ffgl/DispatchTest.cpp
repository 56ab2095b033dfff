#include "ffgl/Dispatch.h"

#include <gtest/gtest.h>

#include "TestPlugin.h"

namespace {

using namespace ffgl;
using namespace ffgl_test;

// Leaves the input word as the host gave it, and counts deinstantiations.
class QuietPlugin : public TestPlugin {
public:
    void initialise(Word*) override {}
    void deinstantiateGL(Word* pInput) override
    {
        mReleased = *pInput;
        *pInput = FF_SUCCESS;
    }
    Word mReleased = 0;
};

TEST(Dispatch, CodesWithoutOperationFailForAnyWords)
{
    TestPlugin plugin;
    for (std::uint32_t code : {3u, 11u, 12u, 14u, 21u, 1000u, 0xFFFFFFFFu})
        for (Word input : {Word{0}, Word{1}, kUpperGarbage})
            for (Word instance : {Word{0}, Word{0x1000}})
                EXPECT_EQ(dispatch(plugin, code, input, instance), FF_FAIL) << code;
}

TEST(Dispatch, InstanceCodesWithInstanceWordZeroFail)
{
    TestPlugin plugin;
    double seconds = 1.0;
    for (std::uint32_t code : {7u, 8u, 9u, 16u, 17u, 20u})
        EXPECT_EQ(dispatch(plugin, code, fromAddress(&seconds), 0), FF_FAIL) << code;
}

TEST(Dispatch, PluginCodesIgnoreTheInstanceWord)
{
    TestPlugin plugin;
    const Word info = dispatch(plugin, 0, 0, 0);
    EXPECT_EQ(info, fromAddress(&plugin.pluginInfo()));
    for (Word input : {Word{0}, Word{42}, kUpperGarbage})
        for (Word instance : {Word{0}, Word{0xdead0000}})
            EXPECT_EQ(dispatch(plugin, 0, input, instance), info);
    EXPECT_EQ(dispatch(plugin, 10, 4, 0xdead0000), 1u);
    EXPECT_EQ(dispatch(plugin, 4, 0, 0xdead0000), kParamCount);
}

TEST(Dispatch, AnUntouchedInputWordIsReturnedAsGiven)
{
    QuietPlugin plugin;
    EXPECT_EQ(dispatch(plugin, 1, 0x1234567890u, 0), 0x1234567890u);
}

TEST(Dispatch, DeinstantiateTakesTheInstanceWordThenTheInputWord)
{
    QuietPlugin plugin;
    EXPECT_EQ(dispatch(plugin, 19, 0x2000, 0x1000), FF_SUCCESS);
    EXPECT_EQ(plugin.mReleased, 0x1000u);
    EXPECT_EQ(dispatch(plugin, 19, 0x2000, 0), FF_SUCCESS);
    EXPECT_EQ(plugin.mReleased, 0x2000u);
}

TEST(Dispatch, DeinstantiateWithoutAnyHandleFails)
{
    TestPlugin plugin;
    EXPECT_EQ(dispatch(plugin, 19, 0, 0), FF_FAIL);
}

}  // namespace
