#include "ffglhost/FramePipeline.h"

#include <pthread.h>

#include <exception>
#include <mutex>
#include <thread>

#include "ffglhost/BoundedQueue.h"
#include "ffglhost/ReadbackRing.h"

namespace ffglhost {
namespace {

// The first failure of the pipeline's threads; any failure stops them all.
class FirstFailure {
public:
    template <class... TQueues>
    void record(std::exception_ptr pFailure, TQueues&... pQueues)
    {
        {
            std::lock_guard lock(mMutex);
            if (!mFailure) mFailure = pFailure;
        }
        (pQueues.cancel(), ...);
    }

    void rethrow()
    {
        std::lock_guard lock(mMutex);
        if (mFailure) std::rethrow_exception(mFailure);
    }

private:
    std::mutex mMutex;
    std::exception_ptr mFailure;
};

// Joins a thread however the scope is left.
class JoinedThread {
public:
    template <class TBody>
    explicit JoinedThread(TBody pBody) : mThread(std::move(pBody)) {}
    ~JoinedThread() { join(); }
    void join()
    {
        if (mThread.joinable()) mThread.join();
    }

private:
    std::thread mThread;
};

}  // namespace

std::uint64_t runFramePipeline(GLContext& pContext, EffectChain& pChain, InputPlaylist* pInput, MediaOutput& pOutput,
                               const PipelineSettings& pSettings, const std::function<void(std::uint64_t)>& pOnFrame)
{
    const std::shared_ptr<FramePool> pool = FramePool::create();
    BoundedQueue<VideoFrame> decoded(pSettings.queueDepth);
    BoundedQueue<VideoFrame> drawn(pSettings.queueDepth);
    FirstFailure failure;
    std::uint64_t written = 0;

    JoinedThread encoder([&] {
        pthread_setname_np(pthread_self(), "ffgl-encode");  // as top and debuggers show it
        try {
            while (std::optional<VideoFrame> frame = drawn.pop()) {
                pOutput.write(*frame);
                ++written;
            }
        } catch (...) {
            failure.record(std::current_exception(), decoded, drawn);
        }
    });
    std::optional<JoinedThread> decoder;
    if (pInput != nullptr)
        decoder.emplace([&] {
            pthread_setname_np(pthread_self(), "ffgl-decode");
            try {
                while (std::optional<VideoFrame> frame = pInput->read(*pool))
                    if (!decoded.push(std::move(*frame))) return;
                decoded.close();
            } catch (...) {
                failure.record(std::current_exception(), decoded, drawn);
            }
        });

    try {
        ReadbackRing readback(pContext, pChain.width(), pChain.height(), pSettings.readbackDepth);
        std::optional<InputTexture> texture;
        std::uint64_t number = 0;
        // Hands finished frames on; false once the encoder has failed.
        const auto passOn = [&](bool pAll) {
            while (!readback.empty() && (pAll || readback.full()))
                if (!drawn.push(readback.finishOldest(*pool))) return false;
            return true;
        };
        for (;;) {
            double seconds;
            if (pInput != nullptr) {
                std::optional<VideoFrame> frame = decoded.pop();
                if (!frame) break;
                const Image& image = *frame->image;
                // Inputs of another size get a texture of their own size.
                if (!texture || texture->record().Width != image.width || texture->record().Height != image.height) {
                    texture.reset();
                    texture.emplace(pSettings.powerOfTwoTextures ? InputTexture::withPowerOfTwoSize(image)
                                                                 : InputTexture(image));
                } else {
                    texture->upload(image);
                }
                seconds = frame->seconds;
            } else {
                if (number == pSettings.sourceFrames) break;
                seconds = static_cast<double>(number) / pSettings.sourceRate.value();
            }
            ++number;
            const FrameRenderer& result = pChain.draw(texture ? &*texture : nullptr, seconds, number);
            if (!passOn(false)) break;
            readback.start(result.framebuffer(), seconds);
            if (pOnFrame) pOnFrame(number);
        }
        passOn(true);
    } catch (...) {
        failure.record(std::current_exception(), decoded, drawn);
    }
    drawn.close();
    decoded.cancel();  // a source that stops early need not be read to its end
    encoder.join();
    if (decoder) decoder->join();
    failure.rethrow();
    pOutput.finish();
    return written;
}

}  // namespace ffglhost
