// What render reads frames from: an image file, a numbered sequence of them
// (a printf pattern such as frames/%04d.png, or a folder), a video file
// through FFmpeg's libraries, or frames on standard input ("-": Y4M, or raw
// RGBA when InputOptions gives their size). Frames are decoded one at a
// time as they are read, never all at once. No OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffglhost/VideoFrame.h"

namespace ffglhost {

struct InputInfo {
    std::string mName;  // as given
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    FrameRate mRate;                       // unknown for images
    std::optional<std::uint64_t> mFrames;  // when the input says
    bool mHasAudio = false;                // an audio stream that an output may copy
    bool mRewindable = true;               // false for standard input
    // The files it reads, as it opens them: an image or video file, every
    // file of a sequence or folder, "/dev/stdin" for standard input.
    std::vector<std::string> mFiles;
};

struct InputOptions {
    // For "-": raw RGBA frames of this size instead of Y4M, at rawRate.
    std::uint32_t mRawWidth = 0;
    std::uint32_t mRawHeight = 0;
    FrameRate mRawRate{30, 1};
};

class MediaInput {
public:
    virtual ~MediaInput() = default;

    const InputInfo& info() const { return mInfo; }

    // The next frame, its seconds counted from the input's first frame (0
    // for a still image); nullopt after the last. Throws HostError (Image)
    // when the input turns out unreadable part way, or cut short, naming
    // the frame.
    virtual std::optional<VideoFrame> read(FramePool& pPool) = 0;
    // Back to the first frame; only for rewindable inputs.
    virtual void rewind() = 0;

protected:
    InputInfo mInfo;
};

// Opens pName and reads what it needs to fill info(): the header of an
// image, the list of a sequence, the streams of a video. Throws HostError
// (Image) naming the file and what to give instead.
std::unique_ptr<MediaInput> openInput(const std::string& pName, const InputOptions& pOptions = {});

// The printf-style frame number in pName (%d, %04d), or false: such a name
// stands for a numbered sequence of files.
bool isNumberPattern(const std::string& pName);
// For a number pattern, what comes before and after its conversion, in
// pBefore and pAfter; false, and both untouched, for another name.
bool splitNumberPattern(const std::string& pName, std::string& pBefore, std::string& pAfter);

// Where pName's extension starts, at its dot, or pName.size() for none: a
// dot of a folder's name is none.
std::size_t extensionStart(const std::string& pName);

// The extension of pName in lower case, without its dot ("" for none).
std::string lowerExtension(const std::string& pName);

// Image files that stb reads, by extension.
bool isStillImageExtension(const std::string& pExtension);

}  // namespace ffglhost
