// Text over the preview: boxes of lines drawn with stb_easy_font in
// immediate mode, in window pixels from the top left. Needs the window's
// context current, after PreviewWindow::showPicture.
#pragma once

#include <string>
#include <vector>

#include "ffglhost/GLFunctions.h"

namespace ffgl_host_tool {

struct OverlayLine {
    std::string mText;
    unsigned char mR = 230, mG = 230, mB = 230;
};

enum class Corner { TopLeft, TopRight, BottomLeft, Full };

class Overlay {
public:
    explicit Overlay(const ffglhost::GLFunctions& pGl) : mGl(pGl) {}

    // A dark box holding pLines at pCorner of a pWidth x pHeight window;
    // Full spans the window's width from the top. pBackground is an RGBA.
    void drawBox(const std::vector<OverlayLine>& pLines, Corner pCorner, int pWidth, int pHeight,
                 const float (&pBackground)[4]);

    // Sizes the text for a pWidth x pHeight window: half size in a small
    // one, where full-size letters would leave too few to a line.
    void fitTo(int pWidth, int pHeight) { mScale = pWidth >= 400 && pHeight >= 240 ? 2.0f : 1.0f; }

    float scale() const { return mScale; }
    int lineHeight() const { return static_cast<int>(12 * mScale); }
    // The height of a box of pLines lines.
    int boxHeight(std::size_t pLines) const { return static_cast<int>(pLines) * lineHeight() + 2 * kPadding; }
    // About how many characters a line of a box pWidth pixels wide shows.
    std::size_t charactersAcross(int pWidth) const;

private:
    static constexpr int kPadding = 6;

    void begin();
    void end();

    const ffglhost::GLFunctions& mGl;
    float mScale = 2.0f;
};

}  // namespace ffgl_host_tool
