/*
 * Sends numbered codes with an input word and an instance word through dispatch, and checks the
 * single word that comes back. Code 18 makes an instance and answers with its handle, codes 7, 8,
 * 9, 16, 17 and 20 need a live handle in the instance word, and code 19 releases one. Each plugin
 * knows only the instances it made itself, so most tests build their own plugin and follow a
 * handle from creation to release.
 */
#include "ffgl/Dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestPlugin.h"

namespace {

using namespace ffgl;
using namespace ffgl_test;

// Leaves the input word as the host gave it, and records what it releases.
class QuietPlugin : public TestPlugin {
public:
    void initialise(Word*) override {}
    void deinstantiateGL(Word* pInput) override
    {
        // The word brings the handle in and takes the result out, so it is read before the base
        // method runs.
        mReleased = *pInput;
        TestPlugin::deinstantiateGL(pInput);
    }
    // The handle last passed for release; 0 means that none was passed since it was cleared.
    Word mReleased = 0;
};

// Refuses to release while mRefuse is set, and then keeps the instance.
class StubbornPlugin : public TestPlugin {
public:
    void deinstantiateGL(Word* pInput) override
    {
        // Writing FF_FAIL into the word is how a refusal reaches dispatch, which then has to keep
        // the handle live.
        if (mRefuse)
            *pInput = FF_FAIL;
        else
            TestPlugin::deinstantiateGL(pInput);
    }
    bool mRefuse = true;
};

// Every instance code, with an input word each accepts on a live instance.
struct InstanceCall {
    std::uint32_t mCode;
    Word mInput;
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
    // The input is a readable address, so code 20 fails here because of the instance word and not
    // because of a null input.
    for (std::uint32_t code : {7u, 8u, 9u, 16u, 17u, 20u})
        EXPECT_EQ(dispatch(plugin, code, fromAddress(&seconds), 0), FF_FAIL) << code;
}

TEST(Dispatch, PluginCodesIgnoreTheInstanceWord)
{
    TestPlugin plugin;
    const Word info = dispatch(plugin, 0, 0, 0);
    // The answer is the address of the plugin's own record, so this compares identity and not
    // contents.
    EXPECT_EQ(info, fromAddress(&plugin.pluginInfo()));
    for (Word input : {Word{0}, Word{42}, kUpperGarbage})
        for (Word instance : {Word{0}, Word{0xdead0000}})
            EXPECT_EQ(dispatch(plugin, 0, input, instance), info);
    // 0xdead0000 is no live instance, yet these codes answer normally because they concern the
    // plugin as a whole.
    EXPECT_EQ(dispatch(plugin, 10, 4, 0xdead0000), 1u);
    EXPECT_EQ(dispatch(plugin, 4, 0, 0xdead0000), kParamCount);
}

TEST(Dispatch, AnUntouchedInputWordIsReturnedAsGiven)
{
    QuietPlugin plugin;
    // The value needs more than 32 bits, so a word cut to 32 bits on its way through would show up
    // here too.
    EXPECT_EQ(dispatch(plugin, 1, 0x1234567890u, 0), 0x1234567890u);
}

TEST(Dispatch, DeinstantiateTakesTheInstanceWordThenTheInputWord)
{
    QuietPlugin plugin;
    // Both instances are alive together, so their handles differ and mReleased can tell which one
    // went.
    const Word first = dispatch(plugin, 18, 0, 0);
    const Word second = dispatch(plugin, 18, 0, 0);
    ASSERT_NE(first, FF_FAIL);
    ASSERT_NE(second, FF_FAIL);
    // Both words hold live handles and the instance word wins. The second instance therefore
    // survives, and the next release finds it through the input word because the instance word is
    // 0.
    EXPECT_EQ(dispatch(plugin, 19, second, first), FF_SUCCESS);
    EXPECT_EQ(plugin.mReleased, first);
    EXPECT_EQ(dispatch(plugin, 19, second, 0), FF_SUCCESS);
    EXPECT_EQ(plugin.mReleased, second);
    EXPECT_EQ(dispatch(plugin, 16, 0, first), FF_FAIL);
    EXPECT_EQ(dispatch(plugin, 16, 0, second), FF_FAIL);
}

TEST(Dispatch, DeinstantiateWithoutAnyHandleFails)
{
    TestPlugin plugin;
    EXPECT_EQ(dispatch(plugin, 19, 0, 0), FF_FAIL);
}

TEST(Dispatch, WordsThatAreNoLiveInstanceFailOnEveryInstanceCodeWithoutBeingRead)
{
    QuietPlugin plugin;
    double seconds = 1.0;
    SetParameterStruct record{0, 0};
    const InstanceCall calls[] = {{7, 0}, {8, fromAddress(&record)}, {9, 0}, {16, 0}, {17, 0},
                                  {20, fromAddress(&seconds)}};
    const Word live = dispatch(plugin, 18, 0, 0);
    const Word released = dispatch(plugin, 18, 0, 0);  // made while the other lives: another address
    ASSERT_NE(live, FF_FAIL);
    ASSERT_NE(released, FF_FAIL);
    ASSERT_EQ(dispatch(plugin, 19, 0, released), FF_SUCCESS);
    TestPlugin other;  // another plugin's instance is no instance of this one
    const Word foreign = dispatch(other, 18, 0, 0);
    ASSERT_NE(foreign, FF_FAIL);

    // Released, inside a live instance, another plugin's, never a handle
    // (a readable address, unmapped ones, odd ones, numbers).
    const Word notInstances[] = {released, live + 8, foreign, fromAddress(&seconds), 0x1000, 0xdead0000,
                                 kUpperGarbage | 0x1234, FF_FAIL, ~Word{0}, 1};
    // Ten words, each tried with the six instance codes and then with code 19 in either position.
    // None may succeed or reach the plugin's release method.
    for (const Word word : notInstances) {
        for (const InstanceCall& call : calls)
            EXPECT_EQ(dispatch(plugin, call.mCode, call.mInput, word), FF_FAIL) << call.mCode << " on " << word;
        // Releasing an instance during setup left its handle here. After clearing, a nonzero value
        // can only come from this round.
        plugin.mReleased = 0;
        EXPECT_EQ(dispatch(plugin, 19, 0, word), FF_FAIL) << word;
        EXPECT_EQ(dispatch(plugin, 19, word, 0), FF_FAIL) << word;
        EXPECT_EQ(plugin.mReleased, 0u) << "the plugin was asked to release " << word;
    }
    // The live instance answers as before, and goes once only.
    EXPECT_EQ(dispatch(plugin, 16, 0, live), 1u);
    // seconds was also offered as a handle above, but here it is merely the input that code 20
    // reads.
    EXPECT_EQ(dispatch(plugin, 20, fromAddress(&seconds), live), FF_SUCCESS);
    EXPECT_EQ(dispatch(plugin, 19, 0, live), FF_SUCCESS);
    EXPECT_EQ(dispatch(plugin, 19, 0, live), FF_FAIL);
    EXPECT_EQ(dispatch(plugin, 16, 0, live), FF_FAIL);
    // The other plugin can still release its instance, so the failed attempts through the first
    // plugin did not touch it.
    EXPECT_EQ(dispatch(other, 19, 0, foreign), FF_SUCCESS);
}

TEST(Dispatch, AnInstanceThatRefusesToGoStaysLive)
{
    StubbornPlugin plugin;
    const Word handle = dispatch(plugin, 18, 0, 0);
    ASSERT_NE(handle, FF_FAIL);
    EXPECT_EQ(dispatch(plugin, 19, 0, handle), FF_FAIL);
    // A normal answer after the refusal shows that the handle was not dropped before the plugin
    // had agreed.
    EXPECT_EQ(dispatch(plugin, 16, 0, handle), 1u);
    plugin.mRefuse = false;
    EXPECT_EQ(dispatch(plugin, 19, 0, handle), FF_SUCCESS);
    EXPECT_EQ(dispatch(plugin, 16, 0, handle), FF_FAIL);
}

TEST(Dispatch, ManyLiveInstancesAreEachFoundAndReleasedInAnyOrder)
{
    TestPlugin plugin;
    std::vector<Word> handles;
    for (int i = 0; i < 200; ++i) handles.push_back(dispatch(plugin, 18, 0, 0));
    // Even positions go through the instance word and odd ones later through the input word, so
    // both ways of release are tried while many other instances are live.
    for (std::size_t i = 0; i < handles.size(); i += 2) EXPECT_EQ(dispatch(plugin, 19, 0, handles[i]), FF_SUCCESS);
    for (std::size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(dispatch(plugin, 16, 0, handles[i]), i % 2 == 0 ? FF_FAIL : 1u) << i;
    for (std::size_t i = 1; i < handles.size(); i += 2) EXPECT_EQ(dispatch(plugin, 19, handles[i], 0), FF_SUCCESS);
    for (const Word handle : handles) EXPECT_EQ(dispatch(plugin, 16, 0, handle), FF_FAIL);
}

}  // namespace
