/*
 * A background thread polls the constructing thread for a visible dialog, notes its caption, text,
 * buttons, icon and owner, and then presses OK. The box is recorded before the press, so by the
 * time the blocked thread runs on, seen() already holds it. A mutex guards that list, and an
 * atomic flag ends the polling.
 */
#include "MessageBoxWatcher.h"

#include <chrono>

namespace windows_test {
namespace {

constexpr int kTextControlId = 0xFFFF;  // the static text of a message box
constexpr int kIconControlId = 0x0440;  // its icon's static control, empty without one
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::string windowText(HWND pWindow)
{
    // Zero-filled, so a window without text or a failed read gives an empty string; text beyond
    // 2,047 characters is cut off.
    char text[2048] = {};
    GetWindowTextA(pWindow, text, sizeof text);
    return text;
}

// The first visible dialog window of pThreadId: a message box is the only
// dialog the plugin's thread ever opens.
HWND findVisibleDialog(DWORD pThreadId)
{
    HWND found = nullptr;
    EnumThreadWindows(
        pThreadId,
        [](HWND pWindow, LPARAM pFound) -> BOOL {
            char className[64] = {};
            GetClassNameA(pWindow, className, sizeof className);
            // TRUE moves on to the next window, so a dialog that is still hidden is left for a
            // later poll.
            if (std::string(className) != "#32770" || !IsWindowVisible(pWindow)) return TRUE;
            *reinterpret_cast<HWND*>(pFound) = pWindow;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

void PrintTo(const SeenMessageBox& pBox, std::ostream* pOut)
{
    *pOut << "{caption \"" << pBox.mCaption << "\", text \"" << pBox.mText << "\""
          << (pBox.mOnlyOkButton ? "" : ", not only OK") << (pBox.mIconShown ? ", icon" : "")
          << (pBox.mHasOwner ? ", owned" : "") << "}";
}

SeenMessageBox plainBox(std::string pCaption, std::string pText)
{
    return {std::move(pCaption), std::move(pText), true, false, false};
}

MessageBoxWatcher::MessageBoxWatcher() : mThreadId(GetCurrentThreadId()), mThread([this] { watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher()
{
    // Set before the join, or the loop would not end; the thread must be gone before the members
    // it uses are destroyed.
    mStopping = true;
    mThread.join();
}

std::vector<SeenMessageBox> MessageBoxWatcher::seen() const
{
    std::lock_guard lock(mMutex);
    return mSeen;
}

void MessageBoxWatcher::watch()
{
    while (!mStopping) {
        if (HWND box = findVisibleDialog(mThreadId)) dismiss(box);
        std::this_thread::sleep_for(kPollInterval);
    }
}

void MessageBoxWatcher::dismiss(HWND pBox)
{
    bool onlyOk = GetDlgItem(pBox, IDOK) != nullptr;
    for (int other : {IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE})
        if (GetDlgItem(pBox, other) != nullptr) onlyOk = false;
    HWND icon = GetDlgItem(pBox, kIconControlId);
    // The control's presence alone is not enough: an icon counts only if the control holds an icon
    // handle.
    const bool iconShown = icon != nullptr && SendMessageA(icon, STM_GETICON, 0, 0) != 0;
    SeenMessageBox box{windowText(pBox), windowText(GetDlgItem(pBox, kTextControlId)), onlyOk, iconShown,
                       GetWindow(pBox, GW_OWNER) != nullptr};
    {
        // Held for the push only, not while the box closes, so seen() does not wait for that.
        std::lock_guard lock(mMutex);
        mSeen.push_back(std::move(box));
    }
    // As a click on OK would; the plugin's thread returns from MessageBoxA.
    PostMessageA(pBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(pBox, IDOK)));
    while (IsWindow(pBox) && !mStopping) std::this_thread::sleep_for(kPollInterval);
}

}  // namespace windows_test
