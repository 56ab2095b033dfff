/*
 * Checks what the plugin base class answers to a host's queries. Each query goes in as one word
 * and its answer comes back in that same word, either as a number or as an address that the test
 * turns back into a pointer. TestPlugin supplies filled tables, while the tests that build a bare
 * PluginBase show the answers when no parameters are defined. Numeric inputs are also sent with
 * garbage in their upper 32 bits, which must not change the answer.
 */
#include "ffgl/PluginBase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "TestPlugin.h"

namespace {

using namespace ffgl;
using ffgl_test::kUpperGarbage;
using ffgl_test::TestPlugin;

// The operation overwrites its argument with the answer. Since pInput is a copy, callers can pass
// constants and reuse an input for the next query.
Word call(void (PluginBase::*pOperation)(Word*), PluginBase& pPlugin, Word pInput)
{
    (pPlugin.*pOperation)(&pInput);
    return pInput;
}

TEST(PluginBase, ConstructorFillsRecordsFromDefaults)
{
    TestPlugin plugin;
    const auto* info = asAddress<const PluginInfoStruct>(call(&PluginBase::getInfo, plugin, 0));
    ASSERT_EQ(info, &plugin.pluginInfo());
    EXPECT_EQ(info->APIMajorVersion, 1u);
    EXPECT_EQ(info->APIMinorVersion, 500u);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "TEST", 4), 0);
    // The name has 14 characters, so the two zeros written out bring the comparison to all 16
    // bytes of the field and check the padding too.
    EXPECT_EQ(std::memcmp(info->PluginName, "Framework Test\0\0", 16), 0);
    EXPECT_EQ(info->PluginType, FF_SOURCE);

    const auto* ext = asAddress<const PluginExtendedInfoStruct>(call(&PluginBase::getExtendedInfo, plugin, 0));
    EXPECT_EQ(ext->PluginMajorVersion, 2u);
    EXPECT_EQ(ext->PluginMinorVersion, 3u);
    EXPECT_STREQ(ext->Description, "A plugin for tests");
    EXPECT_STREQ(ext->About, "Test about");
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST(PluginBase, NameOfSixteenOrMoreCharactersHasNoTerminator)
{
    // The names have 16 and 20 characters. Both fill the field completely, so only the first 16
    // bytes can be compared and PluginName must not be read as a C string here.
    for (const char* name : {"ExactlySixteen16", "Twenty characters!!!"}) {
        const PluginDefaults defaults{"ABCD", name, "", "", 1, 0, FF_EFFECT, 1, 1};
        const PluginBase plugin(defaults);
        EXPECT_EQ(std::memcmp(plugin.pluginInfo().PluginName, name, 16), 0) << name;
    }
}

TEST(PluginBase, CapabilitiesIgnoreUpperHalfOfWord)
{
    TestPlugin plugin;  // min frames 0, max frames 2
    // Answers 0 and 2 for 10 and 11 are the frame limits from the table; unlisted numbers up to
    // the largest 32-bit value must give 0.
    const std::pair<std::uint32_t, Word> cases[] = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
        {10, 0}, {11, 2}, {12, 0}, {15, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [capability, expected] : cases) {
        EXPECT_EQ(call(&PluginBase::getPluginCaps, plugin, capability), expected) << capability;
        // The garbage lies wholly above bit 31, so for capability 11 the word is 0x7fff0000000b
        // and must still give 2.
        EXPECT_EQ(call(&PluginBase::getPluginCaps, plugin, kUpperGarbage | capability), expected) << capability;
    }
}

TEST(PluginBase, ParameterQueriesAnswerFromTheTable)
{
    TestPlugin plugin;
    EXPECT_EQ(call(&PluginBase::getNumParameters, plugin, 0), ffgl_test::kParamCount);
    for (Word high : {Word{0}, kUpperGarbage}) {
        EXPECT_STREQ(asAddress<const char>(call(&PluginBase::getParameterName, plugin, high | 1)), "X");
        EXPECT_EQ(call(&PluginBase::getParameterType, plugin, high | 2), FF_TYPE_YPOS);
        // The table holds 25 in a range of 0 to 100, and the host gets it scaled to 0..1: 25 / 100
        // = 0.25, as float bits in the word.
        EXPECT_EQ(call(&PluginBase::getParameterDefault, plugin, high | 0), std::bit_cast<std::uint32_t>(0.25f));
        // A text parameter answers with the address of its string instead of float bits.
        EXPECT_STREQ(asAddress<const char>(call(&PluginBase::getParameterDefault, plugin, high | 3)), "abc");
    }
    // The first index past the table and the largest 32-bit index catch a bounds check that is off
    // by one or signed.
    for (Word index : {Word{ffgl_test::kParamCount}, Word{0xFFFFFFFFu}}) {
        EXPECT_EQ(call(&PluginBase::getParameterName, plugin, index), FF_FAIL);
        EXPECT_EQ(call(&PluginBase::getParameterDefault, plugin, index), FF_FAIL);
        EXPECT_EQ(call(&PluginBase::getParameterType, plugin, index), FF_FAIL);
    }
}

TEST(PluginBase, WithoutDefinitionsEveryParameterQueryFails)
{
    const PluginDefaults defaults{"ABCD", "Bare", "", "", 1, 0, FF_EFFECT, 1, 1};
    PluginBase plugin(defaults);
    EXPECT_EQ(call(&PluginBase::getNumParameters, plugin, 7), 0u);
    // Even index 0 must fail when there is no table. kUpperGarbage has a zero lower half, so it is
    // index 0 again.
    for (Word index : {Word{0}, Word{1}, kUpperGarbage}) {
        EXPECT_EQ(call(&PluginBase::getParameterName, plugin, index), FF_FAIL);
        EXPECT_EQ(call(&PluginBase::getParameterDefault, plugin, index), FF_FAIL);
        EXPECT_EQ(call(&PluginBase::getParameterType, plugin, index), FF_FAIL);
    }
}

TEST(PluginBase, FormatsByParameterType)
{
    const PluginDefaults defaults{"ABCD", "Bare", "", "", 1, 0, FF_EFFECT, 1, 1};
    const PluginBase plugin(defaults);
    for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 10u, 11u})
        EXPECT_STREQ(plugin.getParamFormat(type), "%0.2f") << type;
    EXPECT_STREQ(plugin.getParamFormat(100), "%s");
    // These include the direct neighbours of the accepted numbers, such as 7, 9, 99 and 101, so a
    // range check that is too wide would show.
    for (std::uint32_t type : {7u, 8u, 9u, 12u, 99u, 101u, 0xFFFFFFFFu})
        EXPECT_EQ(plugin.getParamFormat(type), nullptr) << type;
}

}  // namespace
