#include "ffglhost/ImageFilesOutput.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "ffglhost/BoundedQueue.h"
#include "ffglhost/FirstFailure.h"
#include "ffglhost/FramePipeline.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PngWriter.h"
#include "ffglhost/WholeFile.h"

namespace ffglhost {
namespace {

constexpr std::size_t kWrittenFrameBytes = 48u << 20;

struct NumberedFrame {
    std::uint64_t mNumber;  // from 1
    std::shared_ptr<const Image> mImage;
};

class ImageFilesOutput : public MediaOutput {
public:
    explicit ImageFilesOutput(const OutputOptions& pOptions)
        : mOptions(pOptions),
          mCount(pOptions.mFrames.value_or(0)),
          mQueue(framesWithin(kQueuedFrameBytes, pOptions.mWidth, pOptions.mHeight, 2))
    {
        const unsigned workers = workerCount(pOptions.mThreads, pOptions.mWidth, pOptions.mHeight);
        for (unsigned i = 0; i < workers; ++i) mWorkers.emplace_back([this] { work(); });
    }

    // Also runs when an error kept finish() from being called. The threads must be joined before
    // the members they use go away, and destroying a joinable std::thread would end the process;
    // after finish() none is joinable.
    ~ImageFilesOutput() override
    {
        mQueue.cancel();
        for (std::thread& worker : mWorkers)
            if (worker.joinable()) worker.join();
    }

    void write(const VideoFrame& pFrame) override
    {
        rethrowFailure();
        ++mWritten;
        if (!mQueue.push(NumberedFrame{mWritten, pFrame.mImage})) rethrowFailure();
    }

    void finish() override
    {
        mQueue.close();
        // No further failure can be recorded once the workers have ended, so the check comes after
        // the joins and covers the last file too.
        for (std::thread& worker : mWorkers) worker.join();
        rethrowFailure();
    }

    std::string summary() const override
    {
        const std::string size = std::to_string(mOptions.mWidth) + "x" + std::to_string(mOptions.mHeight);
        if (mWritten == 1 && mCount == 1) return "wrote " + mOptions.mName + " (" + size + ")";
        return "wrote " + std::to_string(mWritten) + " frames of " + size + ": " + fileOf(1) + " to " +
               fileOf(mWritten);
    }

private:
    // Every worker holds a frame, 8 MB at 1080p: by default no more than
    // eight, which is where encoding outruns the drawing anyway, and never
    // more than kWrittenFrameBytes of frames (five of 1080p, two at least),
    // so that large frames do not multiply the memory by the threads.
    static unsigned workerCount(unsigned pThreads, std::uint32_t pWidth, std::uint32_t pHeight)
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned wanted = pThreads > 0 ? pThreads : cores == 0 ? 4 : std::min(cores, 8u);
        // The floor is the smaller of the wanted count and two: one requested thread stays one,
        // while eight wanted still give two when frames are too large for the byte limit.
        return std::max(std::min(wanted, 2u), framesWithin(kWrittenFrameBytes, pWidth, pHeight, wanted));
    }

    std::string fileOf(std::uint64_t pNumber) const { return sequenceFileName(mOptions.mName, pNumber, mCount); }

    // Every frame waits for llvmpipe's threads to draw it before it is read
    // back, and with eight writers compressing at once they waited for the
    // cores: the writers, the bulk of the work but no frame's path, run ten
    // steps of nice below the rest of the process, so that the drawing
    // takes a core when it needs one and the writers have the others. A
    // thread's nice is its own on Linux; failing to lower it changes only
    // the speed.
    static void giveWayToTheDrawing()
    {
        constexpr int kWriterNice = 10;
        const auto thread = static_cast<id_t>(gettid());
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, thread);
        if (errno == 0) setpriority(PRIO_PROCESS, thread, std::min(nice + kWriterNice, 19));
    }

    void work()
    {
        pthread_setname_np(pthread_self(), "ffgl-write");
        giveWayToTheDrawing();
        try {
            while (std::optional<NumberedFrame> frame = mQueue.pop()) {
                // Each frame whole or not at all, as for a video.
                const std::string path = fileOf(frame->mNumber);
                WholeFile file(path, "image ");
                std::string reason;
                if (!writeImage(*frame->mImage, file.stream(), reason))
                    throw HostError(ErrorKind::Image, "cannot write image " + path + ": " + reason +
                                                          "; check the free space of its folder");
                file.commit();
            }
        } catch (...) {
            mFailure.record(std::current_exception(), mQueue);
        }
    }

    bool writeImage(const Image& pImage, std::FILE* pFile, std::string& pReason) const
    {
        if (mOptions.mFormat != OutputFormat::Jpeg) return writePng(pImage, pFile, pReason);
        errno = 0;
        const auto put = [](void* pContext, void* pData, int pSize) {
            std::fwrite(pData, 1, static_cast<std::size_t>(pSize), static_cast<std::FILE*>(pContext));
        };
        const bool encoded = stbi_write_jpg_to_func(put, pFile, static_cast<int>(pImage.mWidth),
                                                    static_cast<int>(pImage.mHeight), 4, pImage.mPixels.data(),
                                                    mOptions.mQuality.value_or(90)) != 0;
        if (encoded && std::fflush(pFile) == 0 && !std::ferror(pFile)) return true;
        pReason = !encoded ? "stb failed" : errno != 0 ? std::strerror(errno) : "the write failed";
        return false;
    }

    void rethrowFailure() { mFailure.rethrow(); }

    OutputOptions mOptions;
    std::uint64_t mCount;
    std::uint64_t mWritten = 0;
    BoundedQueue<NumberedFrame> mQueue;
    std::vector<std::thread> mWorkers;
    FirstFailure mFailure;
};

}  // namespace

std::unique_ptr<MediaOutput> openImageFilesOutput(const OutputOptions& pOptions)
{
    if (pOptions.mQuality && (*pOptions.mQuality < 1 || *pOptions.mQuality > 100))
        throw HostError(ErrorKind::Usage, "--quality " + std::to_string(*pOptions.mQuality) +
                                              " is out of range: JPEG quality runs from 1 to 100");
    return std::make_unique<ImageFilesOutput>(pOptions);
}

}  // namespace ffglhost
