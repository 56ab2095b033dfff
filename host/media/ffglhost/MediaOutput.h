// Where render writes what the effect drew, chosen by the output's name:
// PNG or JPEG files (one, or a numbered sequence), a video through FFmpeg's
// libraries (.mp4, .mkv, .mov) with the first input's audio copied, or Y4M
// or raw RGBA frames on standard output ("-") or in a file. No OpenGL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffglhost/VideoFrame.h"

namespace ffglhost {

enum class OutputFormat { Png, Jpeg, Mp4, Mkv, Mov, Y4m, Rgba };

// The format for pName, or for pForced when given (a name from
// knownOutputFormats()); "-" is Y4M unless forced. Throws HostError (Usage)
// for a name or format it does not know, listing the known ones.
OutputFormat chooseOutputFormat(const std::string& pName, const std::string& pForced = {});
// "png, jpg, mp4, mkv, mov, y4m, rgba" with what each is.
std::string knownOutputFormats();
const char* outputFormatName(OutputFormat pFormat);
bool isImageFormat(OutputFormat pFormat);

struct OutputOptions {
    std::string mName;  // a file, a printf pattern for image files, or "-"
    OutputFormat mFormat = OutputFormat::Png;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    FrameRate mRate{30, 1};
    std::optional<std::uint64_t> mFrames;  // known beforehand: one image keeps its name
    std::string mCodec;                    // an FFmpeg encoder; empty: the container's usual one
    std::optional<int> mCrf;               // the encoder's crf option
    std::optional<int> mQuality;           // JPEG 1..100; video: the encoder's fixed quantiser
    unsigned mThreads = 0;                 // image writers, or the encoder's threads; 0: a default
    std::vector<std::string> mCodecOptions;  // NAME=VALUE, the encoder's own options
    std::string mAudioFrom;                // a file whose first audio stream a video gets unchanged
};

class MediaOutput {
public:
    virtual ~MediaOutput() = default;

    // One frame, called from one thread in frame order; pFrame.mSeconds is
    // its time in the output. Throws HostError (Image) for a failed write,
    // also a failure of an earlier frame written in the background.
    virtual void write(const VideoFrame& pFrame) = 0;
    // After the last frame: ends the file and waits for every write.
    virtual void finish() = 0;
    // What was written, for the user: "wrote ...".
    virtual std::string summary() const = 0;
};

// Opens the output (creates the file, starts its writers). Throws HostError:
// Usage for an unknown encoder or option, Image when it cannot be written.
std::unique_ptr<MediaOutput> openOutput(const OutputOptions& pOptions);

// The file of frame pIndex (from 1) of pCount (0: not known): pName itself
// for a single frame; a printf pattern such as out-%03d.png when pName has
// one; otherwise "-0001" inserted before the extension.
std::string sequenceFileName(const std::string& pName, std::uint64_t pIndex, std::uint64_t pCount);

}  // namespace ffglhost
