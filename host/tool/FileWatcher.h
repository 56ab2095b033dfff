// Tells when any of a set of files was saved, through inotify: no polling.
//
// Editors save in different ways: in place (modify, close), or by writing a
// new file and renaming it over the old one (vim, VS Code, gedit), which
// replaces the watched inode. So the folders are watched, and an event
// counts when it names one of the files.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace ffgl_host_tool {

class FileWatcher {
public:
    // Throws HostError (HostGL) when inotify cannot be set up.
    FileWatcher();
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Watches exactly pFiles from now on (paths as given, relative to the
    // current directory); folders that do not exist are skipped.
    void watch(const std::vector<std::string>& pFiles);

    // Waits up to pTimeout for a save of a watched file, then for a quiet
    // spell of pSettle, since one save is often several events (truncate,
    // write, close; or write, rename). Returns the files saved, each as
    // given to watch, or nothing when the timeout passed first.
    std::set<std::string> waitForChanges(std::chrono::milliseconds pTimeout,
                                         std::chrono::milliseconds pSettle = std::chrono::milliseconds(15));

    // When the first event of the last changes returned was read, for
    // measuring how soon a save is shown.
    std::chrono::steady_clock::time_point firstEventTime() const { return mFirstEvent; }

private:
    bool readEvents(std::set<std::string>& pChanged);

    struct Folder {
        int mWatch;
        std::string mPath;                        // absolute, as watched
        std::vector<std::pair<std::string, std::string>> mFiles;  // name in it, path as given
    };

    int mFd = -1;
    std::chrono::steady_clock::time_point mFirstEvent;
    std::vector<Folder> mFolders;
};

}  // namespace ffgl_host_tool
