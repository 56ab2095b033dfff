#include "ffglhost/FramePipeline.h"

#include <pthread.h>

#include <exception>
#include <thread>

#include "ffglhost/BoundedQueue.h"
#include "ffglhost/FirstFailure.h"
#include "ffglhost/ReadbackRing.h"

namespace ffglhost {
namespace {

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
    // The decoder's queue holds frames of the largest input's size.
    std::uint32_t inputWidth = pChain.width(), inputHeight = pChain.height();
    if (pInput != nullptr)
        for (const auto& input : pInput->inputs())
            if (static_cast<std::uint64_t>(input->info().width) * input->info().height >
                static_cast<std::uint64_t>(inputWidth) * inputHeight) {
                inputWidth = input->info().width;
                inputHeight = input->info().height;
            }
    const std::uint32_t width = pChain.width(), height = pChain.height();
    BoundedQueue<VideoFrame> decoded(framesWithin(kQueuedFrameBytes, inputWidth, inputHeight, pSettings.queueDepth));
    BoundedQueue<VideoFrame> drawn(framesWithin(kQueuedFrameBytes, width, height, pSettings.queueDepth));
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
        ReadbackRing readback(pContext, width, height,
                              framesWithin(kQueuedFrameBytes, width, height, pSettings.readbackDepth));
        // Two input textures: the next frame goes into one while the plugin
        // still draws from the other.
        std::optional<InputTexture> textures[2];
        unsigned slot = 0;
        std::uint64_t number = 0;
        // Hands finished frames on; false once the encoder has failed.
        const auto passOn = [&](bool pAll) {
            while (!readback.empty() && (pAll || readback.full()))
                if (!drawn.push(readback.finishOldest(*pool))) return false;
            return true;
        };
        // The time of the frame after pNumber, its input in textures[slot];
        // nullopt after the last.
        const auto prepareNext = [&](std::uint64_t pNumber) -> std::optional<double> {
            if (pInput == nullptr) {
                if (pNumber == pSettings.sourceFrames) return std::nullopt;
                return static_cast<double>(pNumber) / pSettings.sourceRate.value();
            }
            const std::optional<VideoFrame> frame = decoded.pop();
            if (!frame) return std::nullopt;
            const Image& image = *frame->image;
            std::optional<InputTexture>& texture = textures[slot];
            // Inputs of another size get a texture of their own size.
            if (!texture || texture->record().Width != image.width || texture->record().Height != image.height) {
                texture.reset();
                texture.emplace(pSettings.powerOfTwoTextures
                                    ? InputTexture::withPowerOfTwoSize(image, Rgba{0, 0, 0, 0}, frame->rows)
                                    : InputTexture(image, 0, 0, Rgba{0, 0, 0, 0}, frame->rows));
            } else {
                texture->upload(image, frame->rows);
            }
            return frame->seconds;
        };
        for (std::optional<double> seconds = prepareNext(0); seconds;) {
            ++number;
            const InputTexture* input = pInput != nullptr ? &*textures[slot] : nullptr;
            const FrameRenderer& result = pChain.draw(input, *seconds, number);
            // Software renderers start drawing when flushed: the next input's
            // upload then runs beside the drawing instead of after it.
            glFlush();
            const double drawnSeconds = *seconds;
            slot ^= 1;
            seconds = prepareNext(number);
            if (!passOn(false)) break;
            readback.start(result.framebuffer(), drawnSeconds);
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
