/*
 * Has a separate ffgl-host process draw the reference picture, exchanging images with it as PNG
 * files in a scratch folder local to the call.
 */
#include "HostReference.h"

#include <gtest/gtest.h>

#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"

namespace gst_test {

Image renderWithHost(const std::vector<std::string>& pPlugins, const std::vector<std::string>& pParameters,
                     const Image* pInput, std::uint32_t pWidth, std::uint32_t pHeight)
{
    const test_support::ScratchFolder folder("shadeweaver-gst-reference");
    std::vector<std::string> command = {FFGL_HOST_PATH, "render"};
    for (const std::string& plugin : pPlugins) command.push_back(std::string(PLUGIN_DIR) + "/" + plugin);
    if (pInput != nullptr) {
        ffglhost::savePng(*pInput, folder.file("in.png"));
        command.insert(command.end(), {"-i", folder.file("in.png")});
    } else {
        // With no input picture to take a size from, it is spelled out: 240 and 160 become --size
        // 240x160.
        command.insert(command.end(), {"--size", std::to_string(pWidth) + "x" + std::to_string(pHeight)});
    }
    for (const std::string& parameter : pParameters) command.insert(command.end(), {"-p", parameter});
    command.insert(command.end(), {"-o", folder.file("out.png"), "--frames", "1", "--quiet"});
    const test_support::CommandRun run = test_support::runCommand(command, SOURCE_DIR);
    EXPECT_EQ(run.mStatus, 0) << test_support::describe(run);
    // EXPECT_EQ records the failure but lets the function go on, so the status is tested again
    // before a picture that may not exist is loaded.
    if (run.mStatus != 0) return {};
    return ffglhost::loadImage(folder.file("out.png"));
}

}  // namespace gst_test
