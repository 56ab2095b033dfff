/*
 * Works out from a Document what a run needs: the images it reads, the buffers it draws into, its
 * passes and how many inputs the host must give. planRun lists the images in a fixed order, host
 * inputs, audio, imported files, then buffers, and returns a message at the first conflict or
 * nothing on success. needsPasses then tells whether the plan goes beyond one plain draw.
 */
#include "isf/RunPlan.h"

#include <algorithm>
#include <cmath>

namespace isf {
namespace {

bool isImageType(InputType pType) { return pType == InputType::Image; }

bool isAudioType(InputType pType) { return pType == InputType::Audio || pType == InputType::AudioFFT; }

constexpr std::uint32_t kDefaultSamples = 256;
// Far above any real waveform and within every context's texture size.
constexpr std::uint32_t kMostSamples = 4096;

}  // namespace

bool RunPlan::needsPasses() const
{
    // A single pass still needs the longer way when it draws into a buffer.
    if (mPasses.size() != 1 || mPasses.front().mBuffer) return true;
    // The one draw takes the host's input as inputImage alone.
    return mImages.size() > 1 ||
           (mImages.size() == 1 &&
            (mImages.front().mOrigin != ImageOrigin::HostInput || mImages.front().mName != "inputImage"));
}

std::vector<std::string> hostInputOrder(const Document& pDocument)
{
    // The three known names lead wherever the file puts them, and the rest follow in file order:
    // mask, endImage, startImage becomes startImage, endImage, mask.
    std::vector<std::string> order;
    for (const char* first : {"inputImage", "startImage", "endImage"})
        if (const Input* input = pDocument.findInput(first); input && isImageType(input->mType)) order.push_back(first);
    for (const Input& input : pDocument.mInputs)
        if (isImageType(input.mType) && std::find(order.begin(), order.end(), input.mName) == order.end())
            order.push_back(input.mName);
    return order;
}

std::optional<std::string> planRun(const Document& pDocument, RunPlan& pPlan)
{
    // Clears what an earlier call left. After a returned message the plan is only partly filled
    // and shouldn't be run.
    pPlan = RunPlan{};
    const std::vector<std::string> inputs = hostInputOrder(pDocument);
    // The index means something different for each origin: the place in hostInputOrder here, in
    // mImported for imported images and in mBuffers for buffers. Audio has none and stores 0.
    for (std::size_t i = 0; i < inputs.size(); ++i) pPlan.mImages.push_back({inputs[i], ImageOrigin::HostInput, i, 0, false});
    const Kind kind = pDocument.kind();
    pPlan.mMaximumInputs = static_cast<std::uint32_t>(inputs.size());
    // A filter needs its inputImage and a transition both its images; a
    // further image the host does not give is transparent black.
    pPlan.mMinimumInputs = kind == Kind::Transition ? 2u : inputs.empty() ? 0u : 1u;

    for (const Input& input : pDocument.mInputs) {
        if (!isAudioType(input.mType)) continue;
        std::uint32_t samples = kDefaultSamples;
        if (!input.mMax.empty()) {
            const double asked = input.mMax.front();
            // Written as a negation so that a NaN is refused too.
            if (!(asked >= 1.0) || asked > kMostSamples)
                return "input " + input.mName + ": MAX, the samples it takes, must be from 1 to " +
                       std::to_string(kMostSamples);
            // Rounds to the nearest count, so 255.6 gives 256; the check above keeps the result
            // from 1 to 4096.
            samples = static_cast<std::uint32_t>(std::lround(asked));
        }
        pPlan.mImages.push_back(
            {input.mName, ImageOrigin::Audio, 0, samples, input.mType == InputType::AudioFFT});
    }
    for (std::size_t i = 0; i < pDocument.mImported.size(); ++i) {
        const std::string& name = pDocument.mImported[i].mName;
        if (pDocument.findInput(name)) return "IMPORTED image " + name + " has the name of an input";
        pPlan.mImages.push_back({name, ImageOrigin::Imported, i, 0, false});
    }

    for (const Pass& pass : pDocument.mPasses) {
        PassPlan planned{std::nullopt, pass.mWidth, pass.mHeight};
        if (!pass.mTarget.empty()) {
            const std::string& name = pass.mTarget;
            if (pDocument.findInput(name)) return "the pass TARGET " + name + " has the name of an input";
            for (const ImportedImage& image : pDocument.mImported)
                if (image.mName == name) return "the pass TARGET " + name + " has the name of an IMPORTED image";
            // Passes with the same TARGET share one buffer, made by the first of them.
            auto buffer = std::find_if(pPlan.mBuffers.begin(), pPlan.mBuffers.end(),
                                       [&name](const BufferPlan& pBuffer) { return pBuffer.mName == name; });
            if (buffer == pPlan.mBuffers.end()) {
                pPlan.mBuffers.push_back({name, false, false, false});
                pPlan.mImages.push_back({name, ImageOrigin::Buffer, pPlan.mBuffers.size() - 1, 0, false});
                // push_back may move the elements and invalidates the end iterator held so far, so
                // it is fetched anew. For the same reason the pass stores an index below.
                buffer = pPlan.mBuffers.end() - 1;
            }
            // Any pass that calls it persistent or float makes it so.
            buffer->mPersistent = buffer->mPersistent || pass.mPersistent;
            buffer->mFloat = buffer->mFloat || pass.mFloat;
            buffer->mSampled = buffer->mPersistent;
            planned.mBuffer = static_cast<std::size_t>(buffer - pPlan.mBuffers.begin());
        }
        pPlan.mPasses.push_back(std::move(planned));
    }
    // Without PASSES there is still one draw, with no buffer and no size expressions.
    if (pPlan.mPasses.empty()) pPlan.mPasses.push_back(PassPlan{});
    return std::nullopt;
}

}  // namespace isf
