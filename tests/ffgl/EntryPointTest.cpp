/*
 * Drives callPlugin with plugin classes whose constructors can throw, to see when a plugin is
 * built, retried and kept. Once built, a plugin stays for later calls with the same class, and the
 * counters and flags are shared at file scope. Each class therefore belongs to one test, the calls
 * inside a test must keep their order, and repeating a test in the same process would find the
 * plugin already built.
 */
#include "ffgl/EntryPoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "TestPlugin.h"

namespace {

using namespace ffgl;

int sConstructions = 0;
bool sFailNextConstruction = false;

class FlakyPlugin : public ffgl_test::TestPlugin {
public:
    FlakyPlugin()
    {
        // Counted before the throw, so failed attempts are included.
        ++sConstructions;
        if (sFailNextConstruction) {
            // Cleared before throwing, so exactly one construction fails and the next call can
            // succeed.
            sFailNextConstruction = false;
            throw std::runtime_error("configuration unavailable");
        }
    }
    // Code 1 lands here, which gives the test an exception from an operation and not from the
    // build.
    void initialise(Word*) override { throw std::bad_alloc(); }
};

Word plugMain(std::uint32_t pCode, Word pInput, Word pInstance)
{
    return callPlugin<FlakyPlugin>(pCode, pInput, pInstance);
}

// Fails to build for lack of memory for as long as sOutOfMemory is set.
bool sOutOfMemory = true;
int sStarvedConstructions = 0;

class StarvedPlugin : public ffgl_test::TestPlugin {
public:
    StarvedPlugin()
    {
        ++sStarvedConstructions;
        if (sOutOfMemory) throw std::bad_alloc();
    }
};

TEST(EntryPoint, APluginThatCannotBeBuiltStillGivesItsRecordsForCodesZeroAndThirteen)
{
    const auto call = [](std::uint32_t pCode, Word pInput = 0) { return callPlugin<StarvedPlugin>(pCode, pInput, 0); };
    const Word info = call(0);
    ASSERT_NE(info, FF_FAIL);
    ASSERT_NE(info, 0u);
    const auto* record = asAddress<const PluginInfoStruct>(info);
    EXPECT_EQ(std::string(record->PluginUniqueID, 4), "TEST");
    // The length is bounded by 16 because a name that fills the field need not end in a zero.
    EXPECT_EQ(std::string(record->PluginName, strnlen(record->PluginName, 16)), "Framework Test");
    EXPECT_EQ(record->APIMajorVersion, 1u);
    EXPECT_EQ(record->APIMinorVersion, 500u);
    EXPECT_EQ(record->PluginType, FF_SOURCE);

    const Word extended = call(13);
    ASSERT_NE(extended, FF_FAIL);
    ASSERT_NE(extended, 0u);
    const auto* extendedRecord = asAddress<const PluginExtendedInfoStruct>(extended);
    EXPECT_EQ(extendedRecord->PluginMajorVersion, 2u);
    EXPECT_EQ(extendedRecord->PluginMinorVersion, 3u);
    EXPECT_STREQ(extendedRecord->Description, "A plugin for tests");
    EXPECT_STREQ(extendedRecord->About, "Test about");

    // The same records every time; everything else fails, and every call
    // tries the build again.
    EXPECT_EQ(call(0, 0x1234), info);
    EXPECT_EQ(call(13), extended);
    for (std::uint32_t code : {1u, 2u, 4u, 10u, 18u, 19u, 21u}) EXPECT_EQ(call(code, 4), FF_FAIL) << code;
    // Two calls for the first records, two for the repeats and seven in the loop make 11 attempts.
    EXPECT_EQ(sStarvedConstructions, 11);

    // Once memory is there again, the plugin is built and answers for itself.
    sOutOfMemory = false;
    const Word built = call(0);
    EXPECT_NE(built, FF_FAIL);
    // The built plugin answers with its own record, at another address than the one given while it
    // could not be built.
    EXPECT_NE(built, info);
    EXPECT_EQ(call(10, 4), 1u);
    // Only the call with code 0 added a construction; code 10 used the plugin it had built.
    EXPECT_EQ(sStarvedConstructions, 12);
}

TEST(EntryPoint, FailedBuildIsRetriedAndExceptionsBecomeFail)
{
    sFailNextConstruction = true;
    EXPECT_EQ(plugMain(3, 0, 0), FF_FAIL);  // the first call builds, whatever its code
    EXPECT_EQ(sConstructions, 1);

    // The flag reset itself in the failed constructor, so this call builds successfully and the
    // count becomes 2.
    const Word info = plugMain(0, 0, 0);
    EXPECT_NE(info, FF_FAIL);
    EXPECT_EQ(sConstructions, 2);

    EXPECT_EQ(plugMain(0, 0, 0), info);
    EXPECT_EQ(sConstructions, 2);  // built once
    EXPECT_EQ(plugMain(1, 0, 0), FF_FAIL);  // the operation threw
}

}  // namespace
