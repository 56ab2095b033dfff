// The instance-level codes, routed through the dispatcher as a host sends them.
#include "ffgl/InstanceBase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "TestPlugin.h"
#include "ffgl/Dispatch.h"

namespace {

using namespace ffgl;
using namespace ffgl_test;

// Widening the 32 float bits to a Word leaves its upper half zero, so comparing a reply with this
// also checks that the reply's upper half is zero. 1.5f becomes 0x3FC00000.
Word floatWord(float pValue) { return std::bit_cast<std::uint32_t>(pValue); }

class InstanceBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Instantiation replies with the new instance's address, which every later call passes
        // back as its handle.
        mHandle = dispatch(mPlugin, 18, fromAddress(&mViewportRecord), 0);
        ASSERT_NE(mHandle, FF_FAIL);
    }
    // Deletes the instance after each fixture test, so a failing deinstantiation shows up in all
    // of them.
    void TearDown() override { EXPECT_EQ(dispatch(mPlugin, 19, 0, mHandle), FF_SUCCESS); }

    Word call(Code pCode, Word pInput) { return dispatch(mPlugin, static_cast<std::uint32_t>(pCode), pInput, mHandle); }

    std::string display(std::uint32_t pIndex)
    {
        // The garbage above the index must be ignored: only the low 32 bits name the parameter.
        // The reply is compared with FF_FAIL before it is used as a text address.
        const Word reply = call(Code::GetParameterDisplay, kUpperGarbage | pIndex);
        return reply == FF_FAIL ? "FF_FAIL" : asAddress<const char>(reply);
    }

    // The record dies when this call returns, so the instance has to take what it needs during the
    // dispatch. For a text parameter pValue is itself the address of the text.
    Word set(std::uint32_t pIndex, Word pValue)
    {
        SetParameterStruct record{pIndex, pValue};
        return call(Code::SetParameter, fromAddress(&record));
    }

    TestPlugin mPlugin;
    ViewportStruct mViewportRecord{0, 0, 640, 480};
    Word mHandle = 0;
};

TEST_F(InstanceBaseTest, DisplaysEachTypeWithItsRule)
{
    // The default 25 in 0..100 is held as 0.25 and scaled back to the range for display.
    EXPECT_EQ(display(kAmount), "25.00");
    EXPECT_EQ(display(kX), "320.00");  // 640 x 0.5
    EXPECT_EQ(display(kY), "120.00");  // 480 x 0.25
    EXPECT_EQ(display(kLabel), "abc");
    EXPECT_EQ(display(kAlpha), "0.50");
    EXPECT_EQ(display(kUnformatted), "");  // no format: text left as it was
}

TEST_F(InstanceBaseTest, DisplayAndTextValueShareOneBuffer)
{
    // The replies are compared as addresses, not as text: asking twice gives the same buffer, and
    // for a text parameter the display is the stored value itself.
    const Word shown = call(Code::GetParameterDisplay, kAmount);
    EXPECT_EQ(call(Code::GetParameterDisplay, kAmount), shown);
    EXPECT_EQ(call(Code::GetParameterDisplay, kLabel), call(Code::GetParameter, kLabel));
}

TEST_F(InstanceBaseTest, ViewportIsCopiedOnceAtCreation)
{
    // The host's record is changed after creation. An instance that had kept its address would now
    // show 100 x 0.5, "50.00".
    mViewportRecord.width = 100;
    EXPECT_EQ(display(kX), "320.00");
}

TEST_F(InstanceBaseTest, NumericValuesAreStoredUnchangedOutsideTheRange)
{
    for (float stored : {1.5f, -3.0f, 0.75f}) {
        ASSERT_EQ(set(kAmount, kUpperGarbage | floatWord(stored)), FF_SUCCESS);
        EXPECT_EQ(call(Code::GetParameter, kUpperGarbage | kAmount), floatWord(stored));
    }
    // Display does not clamp either: 1.5 of the range 0..100 reads as 150.
    ASSERT_EQ(set(kAmount, floatWord(1.5f)), FF_SUCCESS);
    EXPECT_EQ(display(kAmount), "150.00");
}

TEST_F(InstanceBaseTest, TextValuesAreCopiedAndCutAt255)
{
    char hostText[] = "hello";
    ASSERT_EQ(set(kLabel, fromAddress(hostText)), FF_SUCCESS);
    // Changing the host's buffer afterwards tells a copy from a kept pointer, which would display
    // "Jello".
    hostText[0] = 'J';
    EXPECT_EQ(display(kLabel), "hello");
    EXPECT_NE(call(Code::GetParameter, kLabel), fromAddress(hostText));

    const std::string longText(300, 'y');
    ASSERT_EQ(set(kLabel, fromAddress(longText.c_str())), FF_SUCCESS);
    EXPECT_EQ(display(kLabel), std::string(255, 'y'));
}

TEST_F(InstanceBaseTest, RefusesBadIndexesAndNullAddresses)
{
    // The first index past the end, and the largest one, which would slip through a signed
    // comparison as -1.
    for (std::uint32_t index : {std::uint32_t{kParamCount}, 0xFFFFFFFFu}) {
        EXPECT_EQ(call(Code::GetParameterDisplay, index), FF_FAIL);
        EXPECT_EQ(call(Code::GetParameter, index), FF_FAIL);
        EXPECT_EQ(set(index, floatWord(0.5f)), FF_FAIL);
    }
    EXPECT_EQ(call(Code::SetParameter, 0), FF_FAIL);
    // Here the record is valid but the text address inside it is null. The refusal must leave the
    // old text in place, as the next line checks.
    EXPECT_EQ(set(kLabel, 0), FF_FAIL);
    EXPECT_EQ(display(kLabel), "abc");
    EXPECT_EQ(call(Code::SetTime, 0), FF_FAIL);
}

TEST_F(InstanceBaseTest, InputStatusIsOneAndProcessOpenGLFails)
{
    for (Word input : {Word{0}, Word{5}, kUpperGarbage})
        EXPECT_EQ(call(Code::GetInputStatus, input), 1u);
    EXPECT_EQ(call(Code::ProcessOpenGL, 0), FF_FAIL);
}

TEST_F(InstanceBaseTest, SetTimeReadsSecondsThroughTheAddress)
{
    // 12.625 is exact in binary, so the comparison below needs no tolerance.
    double seconds = 12.625;
    EXPECT_EQ(call(Code::SetTime, fromAddress(&seconds)), FF_SUCCESS);
    EXPECT_EQ(static_cast<TestInstance*>(asAddress<InstanceBase>(mHandle))->hostTime(), 12.625);
}

TEST(InstanceBase, InstancesHaveTheirOwnValues)
{
    TestPlugin plugin;
    const Word a = dispatch(plugin, 18, 0, 0);  // null viewport: zeros
    const Word b = dispatch(plugin, 18, 0, 0);
    // Writes 0.9 to the first instance only. The second must still hold 0.25, its default 25
    // normalised from 0..100.
    SetParameterStruct record{kAmount, floatWord(0.9f)};
    ASSERT_EQ(dispatch(plugin, 8, fromAddress(&record), a), FF_SUCCESS);
    EXPECT_EQ(dispatch(plugin, 9, kAmount, b), floatWord(0.25f));
    EXPECT_STREQ(asAddress<const char>(dispatch(plugin, 7, kX, b)), "0.00");
    // Both instances were handed the plugin's address, so they are destroyed while it still
    // exists.
    dispatch(plugin, 19, 0, a);
    dispatch(plugin, 19, 0, b);
}

}  // namespace
