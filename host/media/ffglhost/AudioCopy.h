// The first audio stream of a file, copied packet by packet into a video
// output, unchanged, as the video's frames reach the same time.
#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace ffglhost {

// The input's first audio stream, read on demand and handed over in the
// output's time, so that it interleaves with the frames as they come.
class AudioCopy {
public:
    // Adds a stream to pOutput when pPath has audio that its container
    // takes; otherwise pSkipped says why not.
    AudioCopy(const std::string& pPath, AVFormatContext* pOutput, std::string& pSkipped);
    ~AudioCopy();

    AudioCopy(const AudioCopy&) = delete;
    AudioCopy& operator=(const AudioCopy&) = delete;

    // An audio stream was added to the output (it may be read to its end).
    bool copies() const { return mOut != nullptr; }
    // The note that the container refuses the audio copied, for one that
    // refuses it only as it starts: the words of the constructor's pSkipped.
    std::string refusedNote() const;

    // Writes the packets that start before pSeconds; pShown names the output
    // in errors.
    void copyUntil(AVFormatContext* pOutput, double pSeconds, const std::string& pShown);

private:
    bool active() const { return mOut != nullptr && mInput != nullptr; }
    void close();

    AVFormatContext* mInput = nullptr;
    AVStream* mOut = nullptr;
    AVPacket* mPacket = nullptr;
    int mStream = -1;
    std::int64_t mZero = 0;
    bool mHolding = false;
};

}  // namespace ffglhost
