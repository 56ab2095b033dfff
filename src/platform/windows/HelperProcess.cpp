#include "platform/HelperProcess.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "HelperProgram.h"

namespace platform {

// The trailing full stop and line break of a system text are cut so that callers can put it after
// a prefix of their own. A code the system has no text for becomes "error" and its number.
std::string systemMessage(DWORD pError)
{
    char text[256] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, pError, 0, text,
                       sizeof text, nullptr) == 0)
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(pError));
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

namespace {

// Nulling the handle makes a second call do nothing; stopHelper relies on this when it closes the
// pipes early and again at its end.
void closeHandle(void*& pHandle)
{
    if (pHandle != nullptr) CloseHandle(pHandle);
    pHandle = nullptr;
}

// A command line Windows' own parser splits back into pArguments.
std::string quoted(const std::string& pArgument)
{
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : pArgument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are escapes only in front of a quote: a\b stays as it is, while one
        // backslash and a quote become three backslashes and a quote.
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// The helper's ends of its pipes and its standard error, inheritable, for
// the start only.
struct ChildEnds {
    HANDLE mInput = nullptr;
    HANDLE mOutput = nullptr;
    HANDLE mError = nullptr;
    ~ChildEnds()
    {
        for (HANDLE handle : {mInput, mOutput, mError})
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

bool startHelper(const std::string& pProgram, const std::vector<std::string>& pArguments, std::uint64_t pMemoryLimit,
                 HelperProcess& pHelper, std::string& pError) noexcept
{
    try {
        HelperProcess helper;
        ChildEnds child;
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&child.mInput, &helper.mToHelper, &inheritable, 0) ||
            !CreatePipe(&helper.mFromHelper, &child.mOutput, &inheritable, 0)) {
            pError = systemMessage(GetLastError());
            closeHandle(helper.mToHelper);
            closeHandle(helper.mFromHelper);
            return false;
        }
        SetHandleInformation(helper.mToHelper, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(helper.mFromHelper, HANDLE_FLAG_INHERIT, 0);
        child.mError = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                  0, nullptr);

        // Only these three are inherited, whatever else of the host's is
        // inheritable.
        HANDLE inherited[] = {child.mInput, child.mOutput, child.mError};
        SIZE_T listSize = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
        auto listMemory = std::make_unique<char[]>(listSize);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.get());
        const bool listed = InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                      sizeof inherited, nullptr, nullptr);

        STARTUPINFOEXA startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = child.mInput;
        startup.StartupInfo.hStdOutput = child.mOutput;
        startup.StartupInfo.hStdError = child.mError;
        startup.lpAttributeList = listed ? list : nullptr;

        // The job holds the memory limit, ends the helper with the host (the
        // host's handle to it closes), and keeps a crash from waiting on a
        // dialog.
        helper.mJob = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        limits.ProcessMemoryLimit = static_cast<SIZE_T>(pMemoryLimit);
        if (helper.mJob == nullptr ||
            !SetInformationJobObject(helper.mJob, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            pError = "cannot limit its memory: " + systemMessage(GetLastError());
            closeHandle(helper.mJob);
            closeHandle(helper.mToHelper);
            closeHandle(helper.mFromHelper);
            return false;
        }

        std::string commandLine = quoted(pProgram);
        // Appended in two steps: GCC 12 at -O2 takes " " + quoted(...) for a
        // copy that may overlap itself (-Wrestrict).
        for (const std::string& argument : pArguments) {
            commandLine += ' ';
            commandLine += quoted(argument);
        }
        PROCESS_INFORMATION process{};
        const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
        const BOOL created = CreateProcessA(pProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                            nullptr, &startup.StartupInfo, &process);
        const DWORD createError = GetLastError();
        if (listed) DeleteProcThreadAttributeList(list);
        if (!created) {
            pError = systemMessage(createError);
            closeHandle(helper.mJob);
            closeHandle(helper.mToHelper);
            closeHandle(helper.mFromHelper);
            return false;
        }
        helper.mProcess = process.hProcess;
        // Suspended until it is in the job, so that the limit holds from its
        // first instruction.
        if (!AssignProcessToJobObject(helper.mJob, process.hProcess)) {
            pError = "cannot limit its memory: " + systemMessage(GetLastError());
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hThread);
            stopHelper(helper, true);
            return false;
        }
        ResumeThread(process.hThread);
        CloseHandle(process.hThread);
        pHelper = helper;
        return true;
    } catch (...) {
        pError = "not enough memory";
        return false;
    }
}

bool startHelper(HelperProgram& pProgram, const char*, const std::vector<std::string>& pArguments,
                 std::uint64_t pMemoryLimit, HelperProcess& pHelper, StartFailure& pFailure) noexcept
{
    const HANDLE held = openHelperProgram(pProgram, pFailure);
    if (held == INVALID_HANDLE_VALUE) return false;
    // Started while the compared file is held against writers.
    pFailure.mLasting = false;
    const bool started = startHelper(pProgram.mPath, pArguments, pMemoryLimit, pHelper, pFailure.mWhy);
    CloseHandle(held);
    return started;
}

namespace {

// Ends the helper if a write to it outlasts its deadline: an anonymous pipe
// has no write with a time limit, and a helper that stopped reading would
// hold the host in WriteFile for ever. Ending it fails the write.
struct WriteWatch {
    HANDLE mProcess;
    HANDLE mDone;
    DWORD mMilliseconds;
    volatile LONG mFired = 0;
};

DWORD WINAPI watchWrite(void* pWatch)
{
    auto* watch = static_cast<WriteWatch*>(pWatch);
    if (WaitForSingleObject(watch->mDone, watch->mMilliseconds) == WAIT_TIMEOUT) {
        InterlockedExchange(&watch->mFired, 1);
        TerminateProcess(watch->mProcess, 1);
    }
    return 0;
}

}  // namespace

HelperRead sendToHelper(HelperProcess& pHelper, const void* pData, std::size_t pSize,
                        std::chrono::steady_clock::time_point pDeadline) noexcept
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return HelperRead::TimedOut;
    WriteWatch watch{pHelper.mProcess, CreateEventA(nullptr, TRUE, FALSE, nullptr),
                     static_cast<DWORD>(std::min<long long>(left.count(), 0x7FFFFFFF))};
    // A request that fits in the pipe never waits; a larger one is watched.
    HANDLE watcher = nullptr;
    if (pSize > 65536 && watch.mDone != nullptr) watcher = CreateThread(nullptr, 0, watchWrite, &watch, 0, nullptr);
    const auto* bytes = static_cast<const char*>(pData);
    bool sent = true;
    while (pSize > 0) {
        DWORD put = 0;
        const DWORD chunk = pSize > 0x1000000 ? 0x1000000 : static_cast<DWORD>(pSize);
        if (!WriteFile(pHelper.mToHelper, bytes, chunk, &put, nullptr) || put == 0) {
            sent = false;
            break;
        }
        bytes += put;
        pSize -= put;
    }
    if (watcher != nullptr) {
        SetEvent(watch.mDone);
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
    }
    if (watch.mDone != nullptr) CloseHandle(watch.mDone);
    if (watch.mFired) return HelperRead::TimedOut;
    return sent ? HelperRead::Read : HelperRead::Ended;
}

HelperRead receiveFromHelper(HelperProcess& pHelper, void* pData, std::size_t pSize,
                             std::chrono::steady_clock::time_point pDeadline) noexcept
{
    // An anonymous pipe cannot be waited on with a time limit: it is looked
    // into until data come, the helper ends or the deadline passes.
    auto* bytes = static_cast<char*>(pData);
    int idleRounds = 0;
    while (pSize > 0) {
        DWORD available = 0;
        if (!PeekNamedPipe(pHelper.mFromHelper, nullptr, 0, nullptr, &available, nullptr)) return HelperRead::Ended;
        if (available > 0) {
            DWORD got = 0;
            const DWORD want = available < pSize ? available : static_cast<DWORD>(pSize);
            if (!ReadFile(pHelper.mFromHelper, bytes, want, &got, nullptr) || got == 0) return HelperRead::Ended;
            bytes += got;
            pSize -= got;
            idleRounds = 0;
            continue;
        }
        if (std::chrono::steady_clock::now() >= pDeadline) return HelperRead::TimedOut;
        // A short verdict mostly comes within a millisecond or two: yield
        // first, then sleep in the system's ticks.
        if (++idleRounds < 200) {
            SwitchToThread();
        } else if (WaitForSingleObject(pHelper.mProcess, 1) == WAIT_OBJECT_0) {
            if (!PeekNamedPipe(pHelper.mFromHelper, nullptr, 0, nullptr, &available, nullptr) || available == 0)
                return HelperRead::Ended;
        }
    }
    return HelperRead::Read;
}

HelperEnd stopHelper(HelperProcess& pHelper, bool pKill) noexcept
{
    HelperEnd end;
    if (pHelper.mProcess != nullptr) {
        if (pKill) TerminateProcess(pHelper.mProcess, 1);
        closeHandle(pHelper.mToHelper);
        closeHandle(pHelper.mFromHelper);
        DWORD code = 0;
        if (WaitForSingleObject(pHelper.mProcess, 10'000) == WAIT_OBJECT_0 && GetExitCodeProcess(pHelper.mProcess, &code)) {
            end.mCode = static_cast<int>(code);
            if (code == 0xC0000017u /* STATUS_NO_MEMORY */) {
                end.mKind = HelperEnd::Kind::OutOfMemory;
            } else if (code >= 0xC0000000u) {
                end.mKind = HelperEnd::Kind::Crashed;
                char text[64];
                std::snprintf(text, sizeof text, "exception 0x%08lX%s", static_cast<unsigned long>(code),
                              code == 0xC0000005u   ? ", access violation"
                              : code == 0xC00000FDu ? ", stack overflow"
                                                    : "");
                end.mDescription = text;
            } else {
                end.mKind = HelperEnd::Kind::Exited;
            }
        } else {
            TerminateProcess(pHelper.mProcess, 1);
        }
    }
    closeHandle(pHelper.mToHelper);
    closeHandle(pHelper.mFromHelper);
    closeHandle(pHelper.mProcess);
    closeHandle(pHelper.mJob);
    pHelper = HelperProcess{};
    return end;
}

}  // namespace platform
