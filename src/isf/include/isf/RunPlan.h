// How a host runs an ISF file, frame by frame, from its header alone: every
// image its shader may sample and where it comes from (one texture unit
// each, in this order), the buffers its passes draw into, and how many input
// frames it takes. The GL side creates and binds what this says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "isf/Document.h"

namespace isf {

enum class ImageOrigin {
    HostInput,  // the host's input frame mIndex
    Buffer,     // mBuffers[mIndex]
    Imported,   // mImported[mIndex] of the document
    Audio,      // silence: FreeFrame GL carries no audio
};

struct ImageSource {
    std::string mName;
    ImageOrigin mOrigin = ImageOrigin::HostInput;
    std::size_t mIndex = 0;
    // For audio: the samples the file asks for (MAX, else 256), and whether
    // it is an FFT's (silence is 0 there, 0.5 in a wave).
    std::uint32_t mSamples = 0;
    bool mSpectrum = false;

    bool operator==(const ImageSource&) const = default;
};

struct BufferPlan {
    std::string mName;
    bool mPersistent = false;  // kept from frame to frame
    bool mFloat = false;       // 32-bit float channels
    // Whether a pass may read the buffer while it draws into it: a
    // persistent one, which gets a second texture (when the linked program
    // samples it at all), so that the pass reads what the buffer held
    // before.
    bool mSampled = false;

    bool operator==(const BufferPlan&) const = default;
};

struct PassPlan {
    // The buffer the pass draws into; none for a last pass without a
    // TARGET, which draws into the host's framebuffer.
    std::optional<std::size_t> mBuffer;
    std::string mWidth;   // expressions; empty for the render size
    std::string mHeight;

    bool operator==(const PassPlan&) const = default;
};

struct RunPlan {
    std::vector<ImageSource> mImages;
    std::vector<BufferPlan> mBuffers;
    std::vector<PassPlan> mPasses;  // at least one
    std::uint32_t mMinimumInputs = 0;
    std::uint32_t mMaximumInputs = 0;

    // Whether the file needs more than one draw of the host's single
    // input onto its framebuffer.
    bool needsPasses() const;
};

// The plan of pDocument, or why it cannot be run: a buffer named like an
// input or an imported image, an audio input's MAX that is no sample count.
std::optional<std::string> planRun(const Document& pDocument, RunPlan& pPlan);

// The host's input frame each image input takes: inputImage (or
// startImage, then endImage) first, then the others in file order.
std::vector<std::string> hostInputOrder(const Document& pDocument);

}  // namespace isf
