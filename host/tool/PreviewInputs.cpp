#include "PreviewInputs.h"

#include <glob.h>

#include <algorithm>
#include <filesystem>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

std::vector<std::string> expandInput(const std::string& pInput)
{
    std::error_code error;
    if (std::filesystem::is_directory(pInput, error)) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(pInput, error))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    if (pInput.find_first_of("*?[") == std::string::npos) return {pInput};
    glob_t found{};
    std::vector<std::string> files;
    if (glob(pInput.c_str(), 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i) files.push_back(found.gl_pathv[i]);
    globfree(&found);
    return files;
}

}  // namespace

std::vector<ffglhost::Image> loadPreviewInputs(const std::string& pInput, std::uint32_t pWidth,
                                               std::uint32_t pHeight, const std::string& pOption)
{
    if (pInput.empty()) return {ffglhost::makeTestPattern(pWidth, pHeight)};
    const std::vector<std::string> files = expandInput(pInput);
    const bool single = files.size() == 1 && files.front() == pInput;
    std::vector<ffglhost::Image> images;
    for (const std::string& file : files) {
        try {
            images.push_back(ffglhost::loadImage(file));
        } catch (const HostError&) {
            // A folder may hold other files; a single file must read.
            if (single) throw;
        }
    }
    if (images.empty())
        throw HostError(ErrorKind::Image, pOption + " " + pInput +
                                              ": no image found there; give an image file, a folder of images or a "
                                              "pattern such as 'shots/*.png'");
    return images;
}

}  // namespace ffgl_host_tool
