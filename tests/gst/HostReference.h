// What ffgl-host render draws with the same plugins, as the user's tool
// draws it: the reference the elements' pictures are held against.
#pragma once

#include <string>
#include <vector>

#include "GstHarness.h"

namespace gst_test {

// Runs ffgl-host render on pInput (written to a PNG first; none for a
// source, then at pWidth x pHeight), the plugins of pPlugins (files of the
// build's plugins/ folder) and its --param settings, and gives the first
// frame it wrote. Fails the test when render fails.
Image renderWithHost(const std::vector<std::string>& pPlugins, const std::vector<std::string>& pParameters,
                     const Image* pInput, std::uint32_t pWidth = 0, std::uint32_t pHeight = 0);

}  // namespace gst_test
