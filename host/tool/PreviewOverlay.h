// What the preview writes over the picture: a failed build's error at the
// top, wrapped at the window's width; the parameters at the top right, or
// only the one selected where the whole list would cover much of the
// picture; the rates at the bottom, with the keys where there is room.
#pragma once

#include <cstddef>

#include "LiveEffect.h"
#include "Overlay.h"

namespace ffgl_host_tool {

struct PreviewStatus {
    double mFps = 0;
    double mPluginMs = 0;  // code 17 until glFinish
    double mTime = 0;      // code 20's
    bool mPaused = false;
    std::size_t mSelected = 0;  // the parameter the arrow keys change
};

// Needs the window's context current, after PreviewWindow::showPicture.
void drawPreviewOverlay(Overlay& pOverlay, LiveEffect& pEffect, const PreviewStatus& pStatus, int pWidth, int pHeight);

}  // namespace ffgl_host_tool
