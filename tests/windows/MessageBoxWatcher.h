// Watches for the message boxes that the calling thread opens, reads each one
// as the user sees it, and presses its OK button, so that a test can drive
// the plugin's real alerts without a person in front of the screen.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace windows_test {

struct SeenMessageBox {
    std::string mCaption;
    std::string mText;
    bool mOnlyOkButton;  // OK present; Cancel, Yes, No, Abort, Retry, Ignore absent
    bool mIconShown;
    bool mHasOwner;

    bool operator==(const SeenMessageBox&) const = default;
};
void PrintTo(const SeenMessageBox& pBox, std::ostream* pOut);

// The plain box that MessageBoxA(nullptr, text, caption, MB_OK) shows.
SeenMessageBox plainBox(std::string pCaption, std::string pText);

class MessageBoxWatcher {
public:
    // Watches the thread that constructs the watcher.
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // The boxes seen so far, in the order they were opened.
    std::vector<SeenMessageBox> seen() const;

private:
    void watch();
    void dismiss(HWND pBox);

    const DWORD mThreadId;
    std::atomic<bool> mStopping{false};
    mutable std::mutex mMutex;
    std::vector<SeenMessageBox> mSeen;
    std::thread mThread;
};

}  // namespace windows_test
