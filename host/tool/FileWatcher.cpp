/*
 * Reports saves of chosen files by watching their folders through one inotify descriptor. watch
 * builds the table of folders and file names; waitForChanges sleeps in poll, and readEvents then
 * matches the queued events against that table. Results carry the paths as the caller spelled
 * them.
 */
#include "FileWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

FileWatcher::FileWatcher()
{
    // Non-blocking, so that readEvents can read until the queue is empty; close-on-exec keeps the
    // descriptor out of programs started later.
    mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0)
        throw ffglhost::HostError(ffglhost::ErrorKind::HostGL,
                                  std::string("cannot watch files for changes (inotify_init1: ") +
                                      std::strerror(errno) +
                                      "); raise fs.inotify.max_user_instances or close other watchers");
}

FileWatcher::~FileWatcher()
{
    // Closing the descriptor also ends its watches.
    if (mFd >= 0) close(mFd);
}

void FileWatcher::watch(const std::vector<std::string>& pFiles)
{
    for (const Folder& folder : mFolders) inotify_rm_watch(mFd, folder.mWatch);
    mFolders.clear();
    for (const std::string& file : pFiles) {
        std::error_code error;
        // Normalising makes "a/../x.fs" and "x.fs" share a folder entry. Symbolic links are not
        // resolved; the comparison of watch numbers below catches those.
        const std::filesystem::path absolute = std::filesystem::absolute(file, error).lexically_normal();
        const std::string folderPath = absolute.parent_path().string();
        Folder* folder = nullptr;
        for (Folder& known : mFolders)
            if (known.mPath == folderPath) folder = &known;
        if (folder == nullptr) {
            // CLOSE_WRITE for saves in place, MOVED_TO for a rename over the
            // file, CREATE and DELETE for editors that remove and write anew.
            const int watch = inotify_add_watch(mFd, folderPath.c_str(),
                                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB);
            if (watch < 0) continue;
            for (Folder& known : mFolders)
                if (known.mWatch == watch) folder = &known;  // the same folder by another path
            if (folder == nullptr) folder = &mFolders.emplace_back(Folder{watch, folderPath, {}});
        }
        folder->mFiles.emplace_back(absolute.filename().string(), file);
    }
}

// Empties the queue, adding to pChanged, and tells whether a watched file was named.
bool FileWatcher::readEvents(std::set<std::string>& pChanged)
{
    alignas(inotify_event) char buffer[8192];
    bool any = false;
    for (;;) {
        const ssize_t length = read(mFd, buffer, sizeof buffer);
        if (length <= 0) return any;
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Steps on before any continue, or a skipped event would be read for ever. The length
            // includes the name's padding.
            at += sizeof(inotify_event) + event->len;
            // Events without a name concern the folder itself or a removed watch.
            if (event->len == 0) continue;
            for (const Folder& folder : mFolders) {
                if (folder.mWatch != event->wd) continue;
                for (const auto& [name, given] : folder.mFiles)
                    if (name == event->name) {
                        pChanged.insert(given);
                        any = true;
                    }
            }
        }
    }
}

std::set<std::string> FileWatcher::waitForChanges(std::chrono::milliseconds pTimeout,
                                                  std::chrono::milliseconds pSettle)
{
    std::set<std::string> changed;
    pollfd waitFor{mFd, POLLIN, 0};
    // Zero is a timeout and a negative result an error, such as a signal; both return an empty
    // set.
    if (poll(&waitFor, 1, static_cast<int>(pTimeout.count())) <= 0) return changed;
    mFirstEvent = std::chrono::steady_clock::now();
    // Events for other files in the folder end the wait early, with an empty set.
    if (!readEvents(changed)) return changed;
    // Taken as one save as long as more events follow within pSettle.
    while (poll(&waitFor, 1, static_cast<int>(pSettle.count())) > 0) readEvents(changed);
    return changed;
}

}  // namespace ffgl_host_tool
