// An output file that appears whole or not at all: it is written under a
// temporary name in the same folder (.NAME.partial-XXXXXX, created
// exclusively, so that no file or link planted there is ever written
// through) and renamed onto its name only once complete. A render that
// fails, throws or is stopped by SIGINT, SIGTERM or SIGHUP removes its
// temporary and leaves what was at the name before untouched.
//
// A name that exists and is no regular file (/dev/null, a named pipe) is
// written in place, as standard output is: there is nothing to replace.
// A name that is a symbolic link to a file is written where the link
// points, so that the link stays.
#pragma once

#include <cstdio>
#include <string>

namespace ffglhost {

class WholeFile {
public:
    // Creates the temporary file for pName. Throws HostError (Image) naming
    // pName when its folder takes no new file; messages call it pKind + pName
    // ("image out.png").
    explicit WholeFile(const std::string& pName, const std::string& pKind = {});
    // Removes the temporary unless commit() succeeded.
    ~WholeFile();

    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Where to write: a descriptor, or a stream over it (one of the two).
    int descriptor() const { return mFile; }
    std::FILE* stream();

    // Closes the file and renames it onto its name. Throws HostError
    // (Image) naming the file when closing or renaming fails (a full disk
    // may show only now); the temporary is then gone.
    void commit();

private:
    void discard() noexcept;

    std::string mName;       // as given, with its kind, for messages
    std::string mTarget;     // what is replaced: the name, or the file a link there points at
    std::string mTemporary;  // empty when written in place
    int mFile = -1;
    std::FILE* mStream = nullptr;
    int mSlot = -1;  // where a signal finds the temporary
};

}  // namespace ffglhost
