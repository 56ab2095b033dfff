// The DLL as a Windows host first meets it: its export and import tables,
// and the records and capabilities through the real plugMain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "MessageBoxWatcher.h"
#include "PluginDll.h"
#include "ScratchFolder.h"

namespace {

using namespace ffgl;
using namespace windows_test;

// Sets bits above the low 32 only: OR-ed with 4 it gives 0x555500000004, whose low half is still
// 4.
constexpr Word kUpperGarbage = 0x555500000000u;

// Gives each test a freshly loaded DLL with its INI in place, and requires that no message box has
// appeared by the time the DLL is unloaded.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder.copyFromPack("shaders/ShadeWeaverGL.ini");
        mPlugin = std::make_unique<PluginDll>(mFolder.copyPlugin("ShadeWeaverGL.dll"));
        ASSERT_TRUE(mPlugin->loaded()) << mPlugin->loadError();
    }
    void TearDown() override
    {
        // Unloaded before the check, so that a box shown during the unload counts too.
        mPlugin.reset();
        EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
    }

    // Members are destroyed in reverse order, so the DLL goes before its folder is removed;
    // Windows does not delete the file of a loaded DLL.
    ScratchFolder mFolder;
    MessageBoxWatcher mAlerts;
    std::unique_ptr<PluginDll> mPlugin;
};

TEST_F(RecordsTest, ExportsPlugMainAlone)
{
    EXPECT_EQ(mPlugin->exportedNames(), std::vector<std::string>{"plugMain"});
}

// A user's Windows has none of the compiler's run-time DLLs: libstdc++,
// libgcc and winpthread must be inside the plugin.
TEST_F(RecordsTest, ImportsOnlyLibrariesOfWindowsItself)
{
    const std::set<std::string> system = {"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL", "OPENGL32.DLL", "GLU32.DLL"};
    for (std::string name : mPlugin->importedLibraries()) {
        // Import tables may spell names in either case, so msvcrt.dll becomes MSVCRT.DLL before
        // the lookup; unsigned char keeps toupper's argument from being negative.
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_TRUE(system.contains(name)) << name;
    }
}

TEST_F(RecordsTest, InfoRecordHoldsTheConfiguredIdentityByteForByte)
{
    const auto* info = mPlugin->record<PluginInfoStruct>(0);
    ASSERT_NE(info, nullptr);
    // Zeros fill what the copies below leave out: the name ends at 12 + 13 = 25, so bytes 25 to 27
    // and the type in 28 to 31 stay 0.
    unsigned char expected[32] = {};
    const std::uint32_t head[2] = {1, 500};
    std::memcpy(expected, head, 8);
    std::memcpy(expected + 8, "SWGL", 4);
    std::memcpy(expected + 12, "ShadeWeaverGL", 13);  // three zero bytes, then type 0
    EXPECT_EQ(std::memcmp(info, expected, 32), 0);
}

TEST_F(RecordsTest, ExtendedRecordHoldsTheConfiguredVersionAndTexts)
{
    const auto* ext = mPlugin->record<PluginExtendedInfoStruct>(13);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->PluginMajorVersion, 1u);
    EXPECT_EQ(ext->PluginMinorVersion, 0u);
    EXPECT_STREQ(ext->Description, "Passes the input through unchanged");
    EXPECT_STREQ(ext->About, "ShadeWeaverGL example pack");
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(RecordsTest, RecordAddressesAreTheSameOnEveryCall)
{
    const Word info = (*mPlugin)(0);
    const Word ext = (*mPlugin)(13);
    // Neither the input nor, for code 0, the instance may change the address.
    for (Word input : {Word{0}, Word{7}, kUpperGarbage}) {
        EXPECT_EQ((*mPlugin)(0, input, 0x1234), info);
        EXPECT_EQ((*mPlugin)(13, input), ext);
    }
}

TEST_F(RecordsTest, CapabilityTable)
{
    const std::pair<std::uint32_t, Word> cases[] = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {10, 1}, {11, 1}, {12, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [capability, expected] : cases) {
        EXPECT_EQ((*mPlugin)(10, capability), expected) << capability;
        // The same capability with its upper half filled must get the same answer, so only the low
        // 32 bits may count.
        EXPECT_EQ((*mPlugin)(10, kUpperGarbage | capability), expected) << capability;
    }
}

TEST_F(RecordsTest, CodesWithoutOperationAndInstanceCodesWithoutInstanceFail)
{
    for (std::uint32_t code : {3u, 11u, 12u, 14u, 21u, 0xFFFFFFFFu})
        EXPECT_EQ((*mPlugin)(code, kUpperGarbage | 1, 0x1000), FF_FAIL) << code;
    // The input is a real address, so the failure has to come from the instance being 0.
    double seconds = 1.0;
    for (std::uint32_t code : {7u, 8u, 9u, 16u, 17u, 20u})
        EXPECT_EQ((*mPlugin)(code, fromAddress(&seconds), 0), FF_FAIL) << code;
}

}  // namespace
