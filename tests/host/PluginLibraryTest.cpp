// Loading plugin files with the real loader and the typed calls, against
// the probe plugin whose answers and trace are known.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "HostTestSupport.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace {

using ffgl::Capability;
using ffglhost::ErrorKind;
using ffglhost::HostError;
using ffglhost::PluginLibrary;

// Checks how PluginLibrary loads a plugin file and how its typed calls turn plugMain's replies
// into values, false or null. A table of unusable files runs through one parameterised test, which
// expects a HostError naming the path and the reason. The fixture tests share one loaded probe
// with its trace and alert capture, and steer it through environment variables, which the probe
// reads anew at each call. The tests at the end load plugins themselves, because they depend on
// what the environment, the file copies or the current folder are at the moment of loading.
struct LoadErrorCase {
    const char* mName;
    std::function<std::string(const test_support::ScratchFolder&)> mMakeFile;  // gives the path to load
    const char* mExpected;                                           // part of the message
};
void PrintTo(const LoadErrorCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

// The stream is a temporary that closes at the end of its statement, so the content is on disk
// before the loader is given the path.
std::string writeFile(const test_support::ScratchFolder& pDir, const std::string& pName, const std::string& pContent)
{
    std::ofstream(pDir.file(pName)) << pContent;
    return pDir.file(pName);
}

class LoadErrorTest : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(LoadErrorTest, RefusesWithTheFileAndTheReason)
{
    test_support::ScratchFolder dir;
    // The file is made here, not in the table, because the scratch folder exists only while the
    // test runs.
    const std::string path = GetParam().mMakeFile(dir);
    try {
        PluginLibrary plugin(path);
        // Reached only when the constructor did not throw; without it a file that loads would let
        // the test pass unchecked.
        ADD_FAILURE() << "loaded " << path;
    } catch (const HostError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::PluginFile);
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().mExpected), std::string::npos) << message;
    }
}

// The last argument makes mName the end of each test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadErrorTest,
    ::testing::Values(
        LoadErrorCase{"MissingFile", [](const auto& pDir) { return pDir.file("Missing.so"); }, "No such file"},
        LoadErrorCase{"TextFile", [](const auto& pDir) { return writeFile(pDir, "Notes.so", "not a library\n"); },
                      "not a loadable shared library"},
        LoadErrorCase{"EmptyFile", [](const auto& pDir) { return writeFile(pDir, "Empty.so", ""); },
                      "not a loadable shared library"},
        LoadErrorCase{"Folder", [](const auto& pDir) { return pDir.path().string(); }, "not a regular file"},
        LoadErrorCase{"LibraryWithoutPlugMain", [](const auto&) { return std::string(NO_ENTRY_POINT_PATH); },
                      "no plugMain"}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

class ProbeLibraryTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the capture must exist before the
    // plugin is loaded with its address, and must outlive the plugin.
    host_test::ProbeTrace mTrace;
    ffglhost::AlertCapture mCapture;
    PluginLibrary mPlugin{PROBE_PATH, &mCapture};
};

TEST_F(ProbeLibraryTest, ReadsTheInformationRecords)
{
    const ffgl::PluginInfoStruct* info = mPlugin.getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 1u);
    EXPECT_EQ(info->APIMinorVersion, 500u);
    EXPECT_EQ(ffglhost::uniqueIdText(*info), "HPRB");
    EXPECT_EQ(ffglhost::pluginNameText(*info), "HostProbe");
    EXPECT_EQ(info->PluginType, ffgl::FF_EFFECT);
    EXPECT_EQ(mPlugin.getInfo(), info) << "the record lives in the plugin";

    const ffgl::PluginExtendedInfoStruct* extended = mPlugin.getExtendedInfo();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 2u);
    EXPECT_EQ(extended->PluginMinorVersion, 7u);
    EXPECT_STREQ(extended->Description, "Fills its viewport or passes its input through");
}

TEST_F(ProbeLibraryTest, AsksForCapabilitiesByNumber)
{
    EXPECT_EQ(mPlugin.getPluginCaps(Capability::ProcessOpenGL), 1u);
    EXPECT_EQ(mPlugin.getPluginCaps(Capability::SetTime), 1u);
    EXPECT_EQ(mPlugin.getPluginCaps(Capability::Process32Bit), 0u);
    EXPECT_EQ(mPlugin.getPluginCaps(Capability::MinimumInputFrames), 1u);
    // Code 10 was called for several capabilities; the line expected is that of ProcessOpenGL,
    // number 4, asked first. Nothing here makes an OpenGL context current, hence context=0.
    EXPECT_EQ(mTrace.lineFor(10), "code=10 context=0 capability=4");
}

TEST_F(ProbeLibraryTest, ReadsParameterDefinitions)
{
    ASSERT_EQ(mPlugin.getNumParameters(), 5u);
    EXPECT_EQ(mPlugin.getParameterName(0), "Red");
    EXPECT_EQ(mPlugin.getParameterName(4), "Pass through");
    // The probe has parameters 0 to 4, so 5 is the first number without a name.
    EXPECT_EQ(mPlugin.getParameterName(5), "") << "past the end";
    EXPECT_EQ(mPlugin.getParameterType(4), ffgl::FF_TYPE_BOOLEAN);
    // The default comes back as the bits of a float in an integer, so 0.4, Green's default, is
    // compared bit for bit and not converted.
    EXPECT_EQ(mPlugin.getParameterDefault(1), std::bit_cast<std::uint32_t>(0.4f));
}

TEST_F(ProbeLibraryTest, InstanceCallsCarryTheHandleInTheInstanceWord)
{
    const ffgl::Word handle = mPlugin.instantiateGL(ffgl::ViewportStruct{1, 2, 300, 200});
    ASSERT_NE(handle, ffgl::FF_FAIL);
    EXPECT_TRUE(mPlugin.setParameter(handle, 0, 0.5f));
    EXPECT_EQ(mPlugin.getParameter(handle, 0), std::bit_cast<std::uint32_t>(0.5f));
    EXPECT_EQ(mPlugin.getParameterDisplay(handle, 0), "0.50");
    EXPECT_TRUE(mPlugin.setTime(handle, 2.5));
    EXPECT_TRUE(mPlugin.deinstantiateGL(handle));

    EXPECT_EQ(mTrace.lineFor(18), "code=18 context=0 viewport=1,2,300,200");
    // The handle must travel in plugMain's third argument with the input left 0. The trace writes
    // the word "handle" for a value that is not 0, as the address differs from run to run.
    EXPECT_EQ(mTrace.lineFor(19), "code=19 context=0 input=0 instance=handle");
}

TEST_F(ProbeLibraryTest, RawCallPassesTheWordsAndTheReplyUnchanged)
{
    std::vector<ffglhost::CallRecord> calls;
    mPlugin.setCallObserver([&](const ffglhost::CallRecord& pCall) { calls.push_back(pCall); });

    EXPECT_EQ(mPlugin.call(21, 0x1234, 0), ffgl::FF_FAIL);
    const ffgl::Word info = mPlugin.call(ffgl::Code::GetInfo);
    // Comparing calls getInfo once more, which may add a record; the size is therefore checked
    // with GE, and only the first two records are looked at.
    EXPECT_EQ(info, ffgl::fromAddress(mPlugin.getInfo()));

    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].mCode, 21u);
    EXPECT_EQ(calls[0].mInput, 0x1234u);
    EXPECT_EQ(calls[0].mReply, ffgl::FF_FAIL);
    EXPECT_EQ(calls[1].mReply, info);
}

TEST_F(ProbeLibraryTest, FailedCodesGiveFalseOrNull)
{
    // Set after loading, which works because the probe looks the list up at each call. A typed
    // call must turn FF_FAIL into null or false, while instantiateGL hands it back as it is.
    host_test::ScopedEnv fail("HOST_PROBE_FAIL", "0,1,2,13,18,19");
    EXPECT_EQ(mPlugin.getInfo(), nullptr);
    EXPECT_EQ(mPlugin.getExtendedInfo(), nullptr);
    EXPECT_FALSE(mPlugin.initialise());
    EXPECT_FALSE(mPlugin.deinitialise());
    EXPECT_EQ(mPlugin.instantiateGL(ffgl::ViewportStruct{0, 0, 8, 8}), ffgl::FF_FAIL);
    // 0x1000 is no real handle. With 19 in the list plugMain answers before the plugin could
    // delete that address, so the number must stay in the list.
    EXPECT_FALSE(mPlugin.deinstantiateGL(0x1000));
}

TEST_F(ProbeLibraryTest, CapturesTheAlertsOfEachCallAndPassesOtherOutputOn)
{
    std::string passed;
    mCapture.setPassThrough([&](std::string_view pText) { passed += pText; });
    host_test::ScopedEnv alert("HOST_PROBE_ALERT", "0,1");
    mPlugin.getInfo();
    mPlugin.initialise();

    ASSERT_EQ(mCapture.alerts().size(), 2u);
    // The title comes from the alert's opening line and the text from the lines up to the closing
    // one, without the last newline.
    EXPECT_EQ(mCapture.alerts()[0], (ffglhost::Alert{"Probe alert", "raised at code 0\nsecond line"}));
    EXPECT_EQ(mCapture.alerts()[1].mText, "raised at code 1\nsecond line");
    EXPECT_EQ(passed, "host-probe: other output at code 0\nhost-probe: other output at code 1\n");
}

TEST(PluginLibrary, CaptureSetsTheAlertVariableBeforeLoading)
{
    // The variable must be absent at the start, and the library without capture loaded first, or
    // the null check could not tell who set it.
    host_test::ScopedEnv unset(ffglhost::kAlertsVariable, std::nullopt);
    PluginLibrary uncaptured(PROBE_PATH);
    EXPECT_EQ(std::getenv(ffglhost::kAlertsVariable), nullptr) << "only capture sets it";
    ffglhost::AlertCapture capture;
    PluginLibrary captured(PROBE_PATH, &capture);
    EXPECT_STREQ(std::getenv(ffglhost::kAlertsVariable), "stderr");
}

TEST(PluginLibrary, CopiesUnderOtherNamesAreSeparatePluginsAndOnePathIsOne)
{
    test_support::ScratchFolder dir;
    std::filesystem::copy_file(PROBE_PATH, dir.file("First.so"));
    std::filesystem::copy_file(PROBE_PATH, dir.file("Second.so"));
    PluginLibrary first(dir.file("First.so"));
    PluginLibrary second(dir.file("Second.so"));
    PluginLibrary firstAgain(dir.file("First.so"));

    // Each copy is a file of its own to the loader and gets its own static data, so the records
    // have different addresses; the same path opened twice gives the library already loaded.
    EXPECT_NE(first.getInfo(), second.getInfo());
    EXPECT_EQ(first.getInfo(), firstAgain.getInfo());
    EXPECT_EQ(first.fileName(), "First.so");
}

TEST(PluginLibrary, LoadsAFileNamedWithoutAFolderFromTheCurrentFolder)
{
    test_support::ScratchFolder dir;
    std::filesystem::copy_file(PROBE_PATH, dir.file("Local.so"));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    try {
        // dlopen looks up a name without a slash in the system's library folders and not in the
        // current one, so a bare file name needs care from PluginLibrary.
        PluginLibrary plugin("Local.so");
        EXPECT_NE(plugin.getInfo(), nullptr);
    } catch (const HostError& error) {
        // Caught here so that the current folder is put back after a failed load too; later tests
        // would otherwise run inside a scratch folder that is gone.
        ADD_FAILURE() << error.what();
    }
    std::filesystem::current_path(previous);
}

}  // namespace
