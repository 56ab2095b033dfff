// Copies of the DLL in one process share one shader-check helper, found
// through the loader's list of modules, never through the environment: the
// process's environment block is left as it was, and the helper ends when
// the last copy is freed.
#include "PipelineFixture.h"

#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace pipeline_test;

// The running helpers this process started.
std::vector<DWORD> helperProcesses()
{
    std::vector<DWORD> helpers;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return helpers;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            std::string(entry.szExeFile).find("shader-check") != std::string::npos)
            helpers.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return helpers;
}

// The process's own environment block, which every module reads alike.
std::set<std::wstring> environmentNow()
{
    std::set<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) entries.emplace(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

// The entries of pFrom that pOther lacks, as text.
std::string entriesMissing(const std::set<std::wstring>& pFrom, const std::set<std::wstring>& pOther)
{
    std::string missing;
    for (const std::wstring& entry : pFrom)
        if (!pOther.contains(entry)) missing += std::string(entry.begin(), entry.end()) + "\n";
    return missing;
}

class ProcessSharedTest : public PipelineTest {
protected:
    void expectEnvironment(const std::set<std::wstring>& pBefore)
    {
        const std::set<std::wstring> now = environmentNow();
        EXPECT_EQ(entriesMissing(now, pBefore), "") << "added";
        EXPECT_EQ(entriesMissing(pBefore, now), "") << "removed or changed";
    }
};

TEST_F(ProcessSharedTest, TwoCopiesShareOneHelperWhichEndsWithTheLastAndTheEnvironmentIsLeftAlone)
{
    writeFile("invert.frag", kInvertFragment);
    ffglhost::PluginLibrary& first = loadPlugin("First", iniWith({{"fragment", "invert.frag"}}));
    ffglhost::PluginLibrary& second = loadPlugin("Second", iniWith({{"fragment", "invert.frag"}}));
    // Once the host library has set its own variables, before any call.
    const std::set<std::wstring> before = environmentNow();
    for (ffglhost::PluginLibrary* plugin : {&first, &second}) {
        EXPECT_TRUE(plugin->initialise());
        expectInvertingInstanceDraws(*plugin);
    }
    const std::vector<DWORD> helpers = helperProcesses();
    ASSERT_EQ(helpers.size(), 1u);
    const HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, helpers[0]);
    ASSERT_NE(helper, nullptr);
    expectEnvironment(before);

    mPlugins.erase(mPlugins.begin());
    EXPECT_EQ(WaitForSingleObject(helper, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    mPlugins.clear();
    EXPECT_EQ(WaitForSingleObject(helper, 20'000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(helper);
    expectEnvironment(before);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

}  // namespace
