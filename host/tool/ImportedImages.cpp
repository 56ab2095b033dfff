/*
 * Checks the images an ISF header imports and turns them into a list of copies to make. For each
 * entry in turn, the PATH is judged as text first, then the source file is resolved and its size,
 * signature and decoding are tested. The first image to fail throws, so a caller gets either the
 * full list or none of it. The code here writes nothing to disk itself.
 */
#include "ImportedImages.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "IsfFile.h"
#include "PluginFolder.h"
#include "ffglhost/HostError.h"
#include "ffglhost/Image.h"

namespace ffgl_host_tool {
namespace {

namespace fs = std::filesystem;
using ffglhost::ErrorKind;
using ffglhost::HostError;

[[noreturn]] void refuse(const std::string& pReason) { throw HostError(ErrorKind::Usage, pReason); }

// The plugin's limits: PNG or JPEG, at most 64 MiB.
void refuseUnreadableImage(const std::string& pNamed, const fs::path& pFrom)
{
    constexpr std::uintmax_t kMostBytes = 64u << 20;
    const std::string at = pNamed + ", " + pFrom.string() + ",";
    std::error_code error;
    if (!existsAtAll(pFrom)) refuse(at + " is missing: put the image there, or correct PATH, then import it again");
    if (!fs::is_regular_file(pFrom, error))
        refuse(at + " is no ordinary file: give PATH of the image file, then import it again");
    // The comparison is strict, so a file of exactly 67108864 bytes passes. It comes before the
    // file is opened, so an oversized one is refused without being decoded.
    if (fs::file_size(pFrom, error) > kMostBytes)
        refuse(at + " is larger than 64 MiB, the most the plugin reads: make it smaller, then import it again");
    std::ifstream in(pFrom, std::ios::binary);
    char start[8] = {};
    // A file shorter than eight bytes fails this read too, and is refused here.
    if (!in.read(start, sizeof start)) refuse(at + " cannot be read: check that it is an image file that may be read");
    const std::string_view signature(start, sizeof start);
    const bool png = signature == std::string_view("\x89PNG\r\n\x1a\n", 8);
    const bool jpeg = signature.starts_with("\xFF\xD8\xFF");
    if (!png && !jpeg)
        refuse(at + " is no PNG or JPEG file, the images the plugin reads: convert it, then import it again");
    try {
        // The decoded image is dropped; what counts is whether decoding throws. The signature
        // covers just the first bytes, so a damaged file can pass it and still fail here.
        ffglhost::loadImage(pFrom.string());
    } catch (const HostError& failure) {
        refuse(at + " cannot be decoded (" + failure.what() + "): save it again as PNG, then import it again");
    }
}

}  // namespace

// A PATH that is absolute or climbs out of the file's folder is refused
// rather than followed: its copy would land outside the plugin's own
// folder, or in shaders/isf/, which every plugin of the folder shares.
std::vector<ImageCopy> importedImagesToCopy(const fs::path& pFile, const isf::Document& pDocument)
{
    std::vector<ImageCopy> images;
    for (const isf::ImportedImage& image : pDocument.mImported) {
        const fs::path path(image.mPath);
        const std::string named = "its IMPORTED image " + image.mName + " (PATH \"" + image.mPath + "\")";
        if (path.has_root_path())
            refuse(named + " is absolute, and an import copies images into the plugin's folder: place the image "
                           "beside the file, give PATH relative to it, then import it again");
        // Normalising folds inner steps, so testing the first element is enough: a/../b.png
        // becomes b.png and passes, a/../../b.png becomes ../b.png and is refused.
        const fs::path normal = path.lexically_normal();
        if (!normal.empty() && *normal.begin() == "..")
            refuse(named + " leads out of the file's folder, where a copy would be written outside the plugin's "
                           "own: move the image beside the file or below it, change PATH to match, then import it "
                           "again");
        const fs::path from = importedImagePath(pFile.string(), image);
        refuseUnreadableImage(named, from);
        images.push_back({from, path});
    }
    return images;
}

std::vector<fs::path> distinctFiles(const std::vector<ImageCopy>& pImages)
{
    std::vector<fs::path> files;
    // PATHs are compared as normalised text: img/a.png and ./img/a.png count as one file, kept at
    // its first place in the list.
    for (const ImageCopy& image : pImages)
        if (std::find(files.begin(), files.end(), image.mPath.lexically_normal()) == files.end())
            files.push_back(image.mPath.lexically_normal());
    return files;
}

}  // namespace ffgl_host_tool
