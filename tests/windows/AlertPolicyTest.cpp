// A headless Windows host sets SHADEWEAVERGL_ALERTS=stderr, as on Linux: the
// alert is then the block on standard error and no message box waits for
// someone to press OK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MessageBoxWatcher.h"
#include "PluginDll.h"
#include "ScratchFolder.h"

namespace {

using namespace windows_test;

// The variable for the test's life; the DLL shares the process's C run-time
// and reads it there at every alert.
class ScopedAlertsSetting {
public:
    explicit ScopedAlertsSetting(const char* pValue) { _putenv_s("SHADEWEAVERGL_ALERTS", pValue); }
    ~ScopedAlertsSetting() { _putenv_s("SHADEWEAVERGL_ALERTS", ""); }
};

TEST(AlertPolicyTest, StderrSettingWritesTheBlockAndOpensNoMessageBox)
{
    ScratchFolder folder;  // holds no shaders\Lost.ini
    MessageBoxWatcher boxes;
    const ScopedAlertsSetting setting("stderr");
    PluginDll plugin(folder.copyPlugin("Lost.dll"));
    ASSERT_TRUE(plugin.loaded()) << plugin.loadError();

    testing::internal::CaptureStderr();
    EXPECT_NE(plugin.record<ffgl::PluginInfoStruct>(0), nullptr);  // the first call reads the INI
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_EQ(written.rfind("==== alert: Can't open ini file ====\n", 0), 0u) << written;
    EXPECT_NE(written.find(".\\shaders\\Lost.ini"), std::string::npos) << written;
    EXPECT_NE(written.find("\n==== end alert ====\n"), std::string::npos) << written;
    EXPECT_EQ(boxes.seen(), std::vector<SeenMessageBox>{});
}

}  // namespace
