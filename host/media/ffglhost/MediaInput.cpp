/*
 * Decides from a name alone, or from a brief look at the file system, which reader opens an input.
 * openInput runs the tests in a fixed order, from standard input through folders and number
 * patterns to extensions, and falls back on trying one reader after the other. The name helpers it
 * uses also serve the output side, so both agree on what counts as a pattern or an extension.
 */
#include "ffglhost/MediaInput.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

#include "ffglhost/HostError.h"
#include "ffglhost/ImageInput.h"
#include "ffglhost/VideoInput.h"

namespace ffglhost {

namespace {

// pConversion keeps iterators into pName, so the string has to outlive every use of the match.
// "%04d" and "%d" qualify; "100%%d" does not, as it has two percent signs.
bool findConversion(const std::string& pName, std::smatch& pConversion)
{
    // A name is a format string only with one conversion and no other '%'.
    static const std::regex kPattern("%0?[0-9]{0,2}d");
    return std::count(pName.begin(), pName.end(), '%') == 1 && std::regex_search(pName, pConversion, kPattern);
}

}  // namespace

bool isNumberPattern(const std::string& pName)
{
    std::smatch conversion;
    return findConversion(pName, conversion);
}

bool splitNumberPattern(const std::string& pName, std::string& pBefore, std::string& pAfter)
{
    std::smatch conversion;
    if (!findConversion(pName, conversion)) return false;
    // Both parts are read out of pName through the match, so pBefore must not be the same string
    // as pName: assigning it would spoil the suffix.
    pBefore = conversion.prefix();
    pAfter = conversion.suffix();
    return true;
}

std::size_t extensionStart(const std::string& pName)
{
    const std::size_t slash = pName.rfind('/');
    const std::size_t dot = pName.rfind('.');
    // In "shots.v2/frame" the last dot comes before the last slash, so the name has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return pName.size();
    return dot;
}

std::string lowerExtension(const std::string& pName)
{
    const std::size_t dot = extensionStart(pName);
    if (dot == pName.size()) return {};
    std::string extension = pName.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, which a plain char of a non-ASCII
    // name may be; hence the unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char pCharacter) { return static_cast<char>(std::tolower(pCharacter)); });
    return extension;
}

bool isStillImageExtension(const std::string& pExtension)
{
    // GIF is left to FFmpeg, which reads every frame of an animation.
    static const char* const kExtensions[] = {"png", "jpg", "jpeg", "bmp", "tga", "psd", "hdr", "pnm", "ppm", "pgm"};
    // Compares text, as pExtension is a std::string, and expects the form lowerExtension gives:
    // lower case and no dot.
    return std::find(std::begin(kExtensions), std::end(kExtensions), pExtension) != std::end(kExtensions);
}

std::unique_ptr<MediaInput> openInput(const std::string& pName, const InputOptions& pOptions)
{
    if (pName == "-") return openStandardInput(pOptions);
    std::error_code error;
    // Comes before the pattern test, so an existing folder with "%d" in its name opens as a
    // folder. The error code keeps a failed lookup from throwing; it counts as no folder.
    if (std::filesystem::is_directory(pName, error)) return openImageFolder(pName);
    // Has to precede the extension test, or "frames/%04d.png" would be opened as one image of that
    // literal name.
    if (isNumberPattern(pName)) return openImagePattern(pName);
    const std::string extension = lowerExtension(pName);
    if (isStillImageExtension(extension)) return openImageFile(pName);
    if (extension == "gif" || !std::filesystem::exists(pName, error)) return openVideoFile(pName);
    // An unknown name may still be an image that stb reads; otherwise it
    // is FFmpeg's, and when FFmpeg cannot read it either, both reasons
    // are worth showing.
    try {
        return openImageFile(pName);
    } catch (const HostError& pImageError) {
        try {
            return openVideoFile(pName);
        } catch (const HostError& pVideoError) {
            throw HostError(ErrorKind::Image, std::string(pImageError.what()) + "; nor is it a video: " +
                                                  pVideoError.what());
        }
    }
}

}  // namespace ffglhost
