#include "ffglhost/FramePipeline.h"

#include <pthread.h>

#include <array>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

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
    InputPlaylist* const inputs[] = {pInput};
    return runFramePipeline(pContext, pChain, std::span<InputPlaylist* const>(inputs, pInput != nullptr ? 1 : 0),
                            pOutput, pSettings, pOnFrame);
}

std::uint64_t runFramePipeline(GLContext& pContext, EffectChain& pChain, std::span<InputPlaylist* const> pInputs,
                               MediaOutput& pOutput, const PipelineSettings& pSettings,
                               const std::function<void(std::uint64_t)>& pOnFrame)
{
    const std::shared_ptr<FramePool> pool = FramePool::create();
    const std::uint32_t width = pChain.width(), height = pChain.height();
    // Each decoder's queue holds frames of its input's largest size.
    std::vector<std::unique_ptr<BoundedQueue<VideoFrame>>> decoded;
    for (InputPlaylist* input : pInputs) {
        std::uint32_t inputWidth = width, inputHeight = height;
        for (const auto& media : input->inputs())
            if (static_cast<std::uint64_t>(media->info().mWidth) * media->info().mHeight >
                static_cast<std::uint64_t>(inputWidth) * inputHeight) {
                inputWidth = media->info().mWidth;
                inputHeight = media->info().mHeight;
            }
        decoded.push_back(std::make_unique<BoundedQueue<VideoFrame>>(
            framesWithin(kQueuedFrameBytes, inputWidth, inputHeight, pSettings.mQueueDepth)));
    }
    BoundedQueue<VideoFrame> drawn(framesWithin(kQueuedFrameBytes, width, height, pSettings.mQueueDepth));
    FirstFailure failure;
    const auto fail = [&](std::exception_ptr pFailure) {
        failure.record(pFailure, drawn);
        for (auto& queue : decoded) queue->cancel();
    };
    std::uint64_t written = 0;

    JoinedThread encoder([&] {
        pthread_setname_np(pthread_self(), "ffgl-encode");  // as top and debuggers show it
        try {
            while (std::optional<VideoFrame> frame = drawn.pop()) {
                pOutput.write(*frame);
                ++written;
            }
        } catch (...) {
            fail(std::current_exception());
        }
    });
    std::vector<std::unique_ptr<JoinedThread>> decoders;
    for (std::size_t i = 0; i < pInputs.size(); ++i)
        decoders.push_back(std::make_unique<JoinedThread>([&, i] {
            pthread_setname_np(pthread_self(), "ffgl-decode");
            try {
                while (std::optional<VideoFrame> frame = pInputs[i]->read(*pool))
                    if (!decoded[i]->push(std::move(*frame))) return;
                decoded[i]->close();
            } catch (...) {
                fail(std::current_exception());
            }
        }));

    try {
        ReadbackRing readback(pContext, width, height,
                              framesWithin(kQueuedFrameBytes, width, height, pSettings.mReadbackDepth));
        // Two textures per input: the next frame goes into one while the
        // plugin still draws from the other. Each keeps the image it holds,
        // so that a still image repeated is uploaded once per texture, not
        // for every frame.
        std::vector<std::array<std::optional<InputTexture>, 2>> textures(pInputs.size());
        std::vector<std::array<std::shared_ptr<const Image>, 2>> uploaded(pInputs.size());
        std::vector<const InputTexture*> given(pInputs.size());
        unsigned slot = 0;
        std::uint64_t number = 0;
        // Hands finished frames on; false once the encoder has failed.
        const auto passOn = [&](bool pAll) {
            while (!readback.empty() && (pAll || readback.full()))
                if (!drawn.push(readback.finishOldest(*pool))) return false;
            return true;
        };
        // The time of the frame after pNumber, its inputs in slot of
        // textures; nullopt after the last.
        const auto prepareNext = [&](std::uint64_t pNumber) -> std::optional<double> {
            if (pInputs.empty()) {
                if (pNumber == pSettings.mSourceFrames) return std::nullopt;
                return static_cast<double>(pNumber) / pSettings.mSourceRate.value();
            }
            double seconds = 0.0;
            for (std::size_t i = 0; i < pInputs.size(); ++i) {
                const std::optional<VideoFrame> frame = decoded[i]->pop();
                if (!frame) return std::nullopt;
                if (i == 0) seconds = frame->mSeconds;
                const Image& image = *frame->mImage;
                std::optional<InputTexture>& texture = textures[i][slot];
                // Inputs of another size get a texture of their own size.
                if (!texture || texture->record().Width != image.mWidth || texture->record().Height != image.mHeight) {
                    texture.reset();
                    texture.emplace(pSettings.mPowerOfTwoTextures
                                        ? InputTexture::withPowerOfTwoSize(image, Rgba{0, 0, 0, 0}, frame->mRows)
                                        : InputTexture(image, 0, 0, Rgba{0, 0, 0, 0}, frame->mRows));
                } else if (uploaded[i][slot] != frame->mImage) {
                    texture->upload(image, frame->mRows);
                }
                uploaded[i][slot] = frame->mImage;
            }
            return seconds;
        };
        for (std::optional<double> seconds = prepareNext(0); seconds;) {
            ++number;
            if (pSettings.mBeforeFrame) pSettings.mBeforeFrame(number);
            for (std::size_t i = 0; i < pInputs.size(); ++i) given[i] = &*textures[i][slot];
            const FrameRenderer& result = pChain.draw(given, *seconds, number);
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
        fail(std::current_exception());
    }
    drawn.close();
    // A source that stops early, or an input longer than another, need not
    // be read to its end.
    for (auto& queue : decoded) queue->cancel();
    encoder.join();
    decoders.clear();
    failure.rethrow();
    pOutput.finish();
    return written;
}

}  // namespace ffglhost
