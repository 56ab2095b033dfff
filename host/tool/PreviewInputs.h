// What the preview feeds the plugin. Still images (one file, or the images
// of a folder or of a pattern such as shots/*.png) are decoded once and
// shown one a frame, in a loop. Everything else render reads (a video, an
// animated GIF, a numbered sequence such as frames/%04d.png, Y4M on standard
// input) is decoded on a thread of its own while it plays: each frame is
// shown from the time it carries, the video's own timestamps, and the input
// starts again at its end (standard input, which cannot, holds its last
// frame). Without an input, a test pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/MediaInput.h"

namespace ffgl_host_tool {

// An input opened, not yet played: no OpenGL, so that its size can choose
// the window's.
struct PreviewSource {
    std::vector<ffglhost::Image> mStills;        // or
    std::unique_ptr<ffglhost::MediaInput> mMedia;  // played as it is decoded

    std::uint32_t width() const;
    std::uint32_t height() const;
    // A video's own frame rate; unknown for images.
    ffglhost::FrameRate rate() const;
};

// pInput empty: one test pattern of pWidth x pHeight. A folder gives its
// files that read as images, by name; a pattern with * ? or [ is expanded.
// Throws HostError (Image) when nothing readable is found, naming pOption.
PreviewSource openPreviewSource(const std::string& pInput, std::uint32_t pWidth, std::uint32_t pHeight,
                                const std::string& pOption = "--input");

class FrameStream;

// A source being played, as the plugin's input texture. Needs the window's
// context current for textureAt and destruction.
class PreviewInput {
public:
    // pFps: the rate at which the images of a numbered sequence follow one
    // another (they carry no time of their own).
    PreviewInput(PreviewSource pSource, double pFps);
    ~PreviewInput();

    PreviewInput(const PreviewInput&) = delete;
    PreviewInput& operator=(const PreviewInput&) = delete;

    // At frame pFrame of the preview and time pSeconds (code 20's): still
    // image pFrame of the loop, or the last decoded frame whose time is at
    // most pSeconds.
    const ffglhost::InputTexture& textureAt(std::uint64_t pFrame, double pSeconds);

private:
    std::vector<ffglhost::Image> mStills;
    std::vector<ffglhost::InputTexture> mStillTextures;  // made at the first frame, with the context current
    std::unique_ptr<FrameStream> mStream;
    std::optional<ffglhost::InputTexture> mStreamTexture;
};

}  // namespace ffgl_host_tool
