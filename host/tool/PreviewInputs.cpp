/*
 * Turns the preview's input argument into a texture for each frame drawn. openPreviewSource either
 * loads stills at once or leaves a media input open, and PreviewInput takes over whichever it got.
 * Stills are picked by frame number. Media goes to a FrameStream, whose thread decodes into a
 * bounded queue while the drawing thread pops frames and picks one by time. Closing that queue
 * announces the end of the input, and cancelling it stops the decoder. Textures are made only in
 * textureAt, so a source can be opened before there is an OpenGL context.
 */
#include "PreviewInputs.h"

#include <glob.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "ffglhost/BoundedQueue.h"
#include "ffglhost/FramePipeline.h"
#include "ffglhost/HostError.h"
#include "ffglhost/InputPlaylist.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

// A name that exists is judged by its extension before wildcards are looked for, so a real file
// called a[1].mp4 is not expanded as a pattern. A missing shot.png still counts as a still and
// goes to loadStills.
bool isStillImageSet(const std::string& pInput)
{
    // With an error code these queries answer false on failure instead of throwing, and the next
    // test decides.
    std::error_code error;
    if (std::filesystem::is_directory(pInput, error)) return true;
    if (std::filesystem::exists(pInput, error))
        return ffglhost::isStillImageExtension(ffglhost::lowerExtension(pInput));
    // frames/%04d.png is a numbered sequence, played as render plays it.
    return pInput.find_first_of("*?[") != std::string::npos ||
           (!ffglhost::isNumberPattern(pInput) && ffglhost::isStillImageExtension(ffglhost::lowerExtension(pInput)));
}

std::vector<std::string> expandInput(const std::string& pInput)
{
    std::error_code error;
    if (std::filesystem::is_directory(pInput, error)) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(pInput, error))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        // Directory order is unspecified, so sorting fixes the order of the loop. Names compare
        // character by character: 10.png comes before 2.png.
        std::sort(files.begin(), files.end());
        return files;
    }
    // Returning the name unchanged is what loadStills recognises as a single file.
    if (pInput.find_first_of("*?[") == std::string::npos || std::filesystem::exists(pInput, error)) return {pInput};
    glob_t found{};
    std::vector<std::string> files;
    // Without flags glob sorts its matches. When nothing matches it returns non-zero and the list
    // stays empty, which loadStills reports.
    if (glob(pInput.c_str(), 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i) files.push_back(found.gl_pathv[i]);
    globfree(&found);
    return files;
}

std::vector<ffglhost::Image> loadStills(const std::string& pInput, const std::string& pOption)
{
    const std::vector<std::string> files = expandInput(pInput);
    // True only if the input itself names the file. A pattern or folder that yields one file gives
    // a different path, so an unreadable file there is skipped and ends in the error below.
    const bool single = files.size() == 1 && files.front() == pInput;
    std::vector<ffglhost::Image> images;
    for (const std::string& file : files) {
        try {
            images.push_back(ffglhost::loadImage(file));
        } catch (const HostError&) {
            // A folder may hold other files; a single file must read.
            if (single) throw;
        }
    }
    if (images.empty())
        throw HostError(ErrorKind::Image, pOption + " " + pInput +
                                              ": no image found there; give an image file, a folder of images, a "
                                              "pattern such as 'shots/*.png', a numbered sequence or a video");
    return images;
}

// Decoders give rows bottom first; stills are kept top first, as files are.
ffglhost::Image topFirst(const ffglhost::Image& pBottomFirst)
{
    // The copy supplies the size and the buffer; its rows are then overwritten from the untouched
    // original. With 3 rows, row 0 takes row 2, row 1 itself and row 2 row 0.
    ffglhost::Image image = pBottomFirst;
    const std::size_t rowBytes = static_cast<std::size_t>(image.mWidth) * 4;
    for (std::uint32_t row = 0; row < image.mHeight; ++row)
        std::memcpy(image.mPixels.data() + rowBytes * row,
                    pBottomFirst.mPixels.data() + rowBytes * (image.mHeight - 1 - row), rowBytes);
    return image;
}

}  // namespace

// Decodes on a thread of its own, a few frames ahead of the one shown: a
// frame decoded when it is due would hold up the frame it is drawn in. The
// input plays again and again, its times running on across each start.
class FrameStream {
public:
    // The name and the frame size are read in the initialiser list because the body moves pMedia
    // away.
    FrameStream(std::unique_ptr<ffglhost::MediaInput> pMedia, double pFps)
        : mName(pMedia->info().mName),
          mQueue(ffglhost::framesWithin(ffglhost::kQueuedFrameBytes, pMedia->info().mWidth, pMedia->info().mHeight, 8))
    {
        // An input without a known rate gets pFps in thousandths: 29.97 becomes 29970/1000.
        const ffglhost::FrameRate rate = pMedia->info().mRate.known()
                                             ? pMedia->info().mRate
                                             : ffglhost::FrameRate{static_cast<int>(std::lround(pFps * 1000)), 1000};
        std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs;
        inputs.push_back(std::move(pMedia));
        mPlaylist = std::make_unique<ffglhost::InputPlaylist>(std::move(inputs),
                                                              std::numeric_limits<std::uint64_t>::max(), rate, false);
        // Started last, since decode() uses the playlist, the pool and the queue at once.
        mThread = std::thread([this] { decode(); });
    }

    ~FrameStream()
    {
        // Cancel before join: a decoder waiting in push on a full queue would otherwise never
        // return, and join would wait for it for ever.
        mQueue.cancel();
        mThread.join();
    }

    // The frame due at pSeconds (nullptr before any was decoded); pChanged
    // tells whether it is another than the last call's.
    const ffglhost::VideoFrame* frameAt(double pSeconds, bool& pChanged)
    {
        // Containers round timestamps to their time base: a frame due
        // within a millisecond is due.
        constexpr double kLeeway = 1e-3;
        pChanged = false;
        // The first frame is shown whatever its time, so the picture does not stay empty until
        // pSeconds reaches it.
        if (!mShown) {
            mShown = next();
            pChanged = mShown.has_value();
        }
        if (!mComing) mComing = next();
        // Passes over frames that are already late. With frames at 0, 0.04, 0.08 and 0.12 s and
        // pSeconds 0.1, the one at 0.08 is shown and 0.12 waits in mComing. A pSeconds that goes
        // back leaves the shown frame as it is.
        while (mComing && mComing->mSeconds <= pSeconds + kLeeway) {
            mShown = std::move(mComing);
            // A moved-from optional still holds a value, so it is refilled at once; an empty
            // result ends the loop.
            mComing = next();
            pChanged = true;
        }
        // Points into mShown, so the next call may replace what it refers to.
        return mShown ? &*mShown : nullptr;
    }

    const std::string& name() const { return mName; }

private:
    // Runs on mThread. Exceptions end here, since one leaving a thread's function would terminate
    // the program. A refused push returns directly.
    void decode()
    {
        pthread_setname_np(pthread_self(), "ffgl-decode");
        try {
            while (std::optional<ffglhost::VideoFrame> frame = mPlaylist->read(*mPool))
                if (!mQueue.push(std::move(*frame))) return;
        } catch (const std::exception& error) {
            mError = error.what();  // read once the queue is closed
        }
        // Must follow the write to mError, which next() reads as soon as pop comes back empty.
        mQueue.close();
    }

    std::optional<ffglhost::VideoFrame> next()
    {
        if (mEnded) return std::nullopt;
        std::optional<ffglhost::VideoFrame> frame = mQueue.pop();
        if (!frame) {
            // frameAt asks again on later calls once the input is over; this flag keeps the
            // message to one printing and the queue from being popped again.
            mEnded = true;
            // An input that cannot start again (standard input) just stays.
            if (!mError.empty()) std::cerr << "preview: " << mError << "; showing its last frame\n" << std::flush;
        }
        return frame;
    }

    std::string mName;
    std::shared_ptr<ffglhost::FramePool> mPool = ffglhost::FramePool::create();
    std::unique_ptr<ffglhost::InputPlaylist> mPlaylist;
    ffglhost::BoundedQueue<ffglhost::VideoFrame> mQueue;
    std::string mError;
    // This flag and the two frames below belong to the thread calling frameAt; decode() does not
    // touch them.
    bool mEnded = false;
    std::optional<ffglhost::VideoFrame> mShown;
    std::optional<ffglhost::VideoFrame> mComing;
    std::thread mThread;
};

// Relies on openPreviewSource returning either a media input or at least one still, as front()
// needs an element. Stills of mixed sizes report the first one's.
std::uint32_t PreviewSource::width() const { return mMedia ? mMedia->info().mWidth : mStills.front().mWidth; }

std::uint32_t PreviewSource::height() const { return mMedia ? mMedia->info().mHeight : mStills.front().mHeight; }

ffglhost::FrameRate PreviewSource::rate() const { return mMedia ? mMedia->info().mRate : ffglhost::FrameRate{}; }

PreviewSource openPreviewSource(const std::string& pInput, std::uint32_t pWidth, std::uint32_t pHeight,
                                const std::string& pOption)
{
    PreviewSource source;
    if (pInput.empty()) {
        source.mStills.push_back(ffglhost::makeTestPattern(pWidth, pHeight));
        return source;
    }
    if (isStillImageSet(pInput)) {
        source.mStills = loadStills(pInput, pOption);
        return source;
    }
    // Decoders report their streams' details; only errors matter here.
    av_log_set_level(AV_LOG_ERROR);
    source.mMedia = ffglhost::openInput(pInput);
    // One frame (an image FFmpeg reads, a sequence of one) is a still.
    if (source.mMedia->info().mFrames == 1u) {
        const std::shared_ptr<ffglhost::FramePool> pool = ffglhost::FramePool::create();
        if (const std::optional<ffglhost::VideoFrame> frame = source.mMedia->read(*pool)) {
            // Stores a copy of the pixels, so the still outlives the frame and the pool.
            source.mStills.push_back(frame->mRows == ffglhost::RowOrder::BottomFirst ? topFirst(*frame->mImage)
                                                                                    : *frame->mImage);
            // An empty mMedia is what makes the size methods and PreviewInput use the stills. If
            // the read gave no frame, the media stays and is played as a stream.
            source.mMedia.reset();
        }
    }
    return source;
}

PreviewInput::PreviewInput(PreviewSource pSource, double pFps) : mStills(std::move(pSource.mStills))
{
    // Decoding starts here, before the first textureAt.
    if (pSource.mMedia) mStream = std::make_unique<FrameStream>(std::move(pSource.mMedia), pFps);
}

// Defined here because the header only declares FrameStream, and unique_ptr needs the complete
// type to delete it.
PreviewInput::~PreviewInput() = default;

const ffglhost::InputTexture& PreviewInput::textureAt(std::uint64_t pFrame, double pSeconds)
{
    if (!mStream) {
        if (mStillTextures.empty())
            for (const ffglhost::Image& image : mStills) mStillTextures.emplace_back(image);
        // The list is filled once, so the returned reference stays valid. With 3 stills, frame 7
        // shows index 1.
        return mStillTextures[pFrame % mStillTextures.size()];
    }
    bool changed = false;
    const ffglhost::VideoFrame* frame = mStream->frameAt(pSeconds, changed);
    if (frame == nullptr)
        throw HostError(ErrorKind::Image, mStream->name() + " gave no frame to show; check that it plays");
    const ffglhost::Image& image = *frame->mImage;
    // A frame of another size gets a new texture; one of the same size is uploaded into the
    // existing one, and only if it changed.
    if (mStreamTexture && (mStreamTexture->record().Width != image.mWidth || mStreamTexture->record().Height != image.mHeight))
        mStreamTexture.reset();
    // A new texture takes the image as it is made and needs no upload. The row order is passed
    // along, so streamed frames are not flipped in memory as a single decoded still is.
    if (!mStreamTexture)
        mStreamTexture.emplace(image, 0, 0, ffglhost::Rgba{0, 0, 0, 0}, frame->mRows);
    else if (changed)
        mStreamTexture->upload(image, frame->mRows);
    return *mStreamTexture;
}

}  // namespace ffgl_host_tool
