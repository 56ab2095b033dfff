/*
 * Reads still images as a sequence of video frames. The open functions turn a file, a numbered
 * pattern or a folder into a list of paths and hand it to one input class, whose constructor reads
 * the header of the first file. The other files are opened only when read() reaches them, one for
 * each call, so a damaged one shows as an exception at that point.
 */
#include "ffglhost/ImageInput.h"

#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

// Image size from the file's header only, so that a bad file among many is
// reported before any frame is drawn.
void readHeader(const std::string& pPath, std::uint32_t& pWidth, std::uint32_t& pHeight)
{
    // Opening the file first tells a wrong path, reported with the system's reason, from a format
    // that stb cannot read.
    if (!std::ifstream(pPath))
        throw HostError(ErrorKind::Image,
                        "cannot read image " + pPath + ": " + std::strerror(errno) + "; check the path");
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(pPath.c_str(), &width, &height, &channels))
        throw HostError(ErrorKind::Image, "cannot read image " + pPath + ": " + stbi_failure_reason() +
                                              "; give a PNG, JPEG, BMP, TGA, GIF, PSD, HDR or PNM file");
    pWidth = static_cast<std::uint32_t>(width);
    pHeight = static_cast<std::uint32_t>(height);
}

std::shared_ptr<const Image> decode(const std::string& pPath, FramePool& pPool)
{
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb return four channels whatever the file holds, which the row size below
    // relies on; channels receives the file's own count and is not used.
    stbi_uc* data = stbi_load(pPath.c_str(), &width, &height, &channels, 4);
    if (data == nullptr)
        throw HostError(ErrorKind::Image, "cannot read image " + pPath + ": " + stbi_failure_reason() +
                                              "; give a PNG, JPEG, BMP, TGA, GIF, PSD, HDR or PNM file");
    std::shared_ptr<Image> image = pPool.acquire(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    // Bottom row first, as the texture takes it: the copy out of stb's
    // buffer is made anyway, and the upload then needs none of its own.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // With a height of 3, stb's row 0 goes to row 2 of the image, row 1 stays and row 2 goes to
    // row 0.
    for (int row = 0; row < height; ++row)
        std::memcpy(image->mPixels.data() + rowBytes * static_cast<std::size_t>(height - 1 - row),
                    data + rowBytes * static_cast<std::size_t>(row), rowBytes);
    stbi_image_free(data);
    return image;
}

class ImageListInput : public MediaInput {
public:
    // The files are read from mInfo.mFiles, the list info() shows.
    ImageListInput(const std::string& pName, std::vector<std::string> pFiles)
    {
        mInfo.mName = pName;
        // The count has to be taken before the list is moved from.
        mInfo.mFrames = pFiles.size();
        mInfo.mFiles = std::move(pFiles);
        // front() needs at least one path, which each open function ensures. The size shown is
        // that of the first file; the others are decoded at their own size.
        readHeader(mInfo.mFiles.front(), mInfo.mWidth, mInfo.mHeight);
    }

    std::optional<VideoFrame> read(FramePool& pPool) override
    {
        if (mNext == mInfo.mFiles.size()) return std::nullopt;
        // The index moves on before the file is decoded, so after a failed decode the next call
        // goes to the following file. Each frame carries the time 0.0.
        return VideoFrame{decode(mInfo.mFiles[mNext++], pPool), 0.0, RowOrder::BottomFirst};
    }

    void rewind() override { mNext = 0; }

private:
    std::size_t mNext = 0;
};

std::string numbered(const std::string& pPattern, int pNumber)
{
    char name[4096];
    std::snprintf(name, sizeof name, pPattern.c_str(), pNumber);
    return name;
}

}  // namespace

std::unique_ptr<MediaInput> openImageFile(const std::string& pPath)
{
    return std::make_unique<ImageListInput>(pPath, std::vector<std::string>{pPath});
}

std::unique_ptr<MediaInput> openImagePattern(const std::string& pPattern)
{
    std::error_code error;
    // A sequence may start at any number from 0 to 4; first ends as 5 when none of these files
    // exists.
    int first = 0;
    while (first <= 4 && !std::filesystem::exists(numbered(pPattern, first), error)) ++first;
    if (first > 4)
        throw HostError(ErrorKind::Image, "no image of the sequence " + pPattern + ": neither " +
                                              numbered(pPattern, 0) + " nor " + numbered(pPattern, 1) +
                                              " exists; check the pattern and folder");
    std::vector<std::string> files;
    // The sequence ends at the first gap: with files 1, 2, 3 and 5, the list holds 1 to 3.
    for (int number = first; std::filesystem::exists(numbered(pPattern, number), error); ++number)
        files.push_back(numbered(pPattern, number));
    return std::make_unique<ImageListInput>(pPattern, std::move(files));
}

std::unique_ptr<MediaInput> openImageFolder(const std::string& pFolder)
{
    std::vector<std::string> files;
    std::error_code error;
    // Given an error code, a folder that cannot be opened yields no entries instead of throwing,
    // and the check after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(pFolder, error))
        if (entry.is_regular_file(error) && isStillImageExtension(lowerExtension(entry.path().string())))
            files.push_back(entry.path().string());
    if (error)
        throw HostError(ErrorKind::Image, "cannot read folder " + pFolder + ": " + error.message());
    if (files.empty())
        throw HostError(ErrorKind::Image, "folder " + pFolder +
                                              " holds no image file (PNG, JPEG, BMP, TGA, PSD, HDR or PNM): "
                                              "give a folder of frames or a pattern such as frames/%04d.png");
    // A directory lists its entries in no set order. Paths sort by character, so frame10.png comes
    // before frame2.png, while frame02.png comes before frame10.png.
    std::sort(files.begin(), files.end());
    return std::make_unique<ImageListInput>(pFolder, std::move(files));
}

}  // namespace ffglhost
