/*
 * Works out the output format, names the files of a numbered sequence and opens the writer for the
 * format. One table, kFormats, links formats, their names and their extensions, and both the
 * choice of a format and the way back to its name search it. Raw RGBA is written here by
 * RawOutput, while images and the remaining formats go to their own writers. A writer takes its
 * frames through write and needs finish at the end, since a raw file is committed only there.
 */
#include "ffglhost/MediaOutput.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ffglhost/DescriptorIo.h"
#include "ffglhost/HostError.h"
#include "ffglhost/ImageFilesOutput.h"
#include "ffglhost/MediaInput.h"
#include "ffglhost/VideoOutput.h"
#include "ffglhost/WholeFile.h"

namespace ffglhost {
namespace {

// mName is also the first extension in every row, and the second extension may be null.
// chooseOutputFormat relies on both: for a forced name it tests only mName and the second
// extension.
struct FormatName {
    OutputFormat mFormat;
    const char* mName;
    const char* mExtensions[2];
};

// A format without a row here can be neither chosen by name nor by extension, and outputFormatName
// gives "?" for it.
const FormatName kFormats[] = {
    {OutputFormat::Png, "png", {"png", nullptr}},
    {OutputFormat::Jpeg, "jpg", {"jpg", "jpeg"}},
    {OutputFormat::Mp4, "mp4", {"mp4", nullptr}},
    {OutputFormat::Mkv, "mkv", {"mkv", nullptr}},
    {OutputFormat::Mov, "mov", {"mov", nullptr}},
    {OutputFormat::Y4m, "y4m", {"y4m", nullptr}},
    {OutputFormat::Rgba, "rgba", {"rgba", "raw"}},
};

// Raw RGBA frames, top row first, one after the other with nothing between,
// to standard output or a file.
class RawOutput : public MediaOutput {
public:
    explicit RawOutput(const OutputOptions& pOptions) : mOptions(pOptions)
    {
        if (pOptions.mName == "-") {
            mFile = STDOUT_FILENO;
        } else {
            // mFile is borrowed from the WholeFile, so mWhole has to stay alive for as long as
            // frames are written.
            mWhole = std::make_unique<WholeFile>(pOptions.mName);
            mFile = mWhole->descriptor();
        }
    }

    void write(const VideoFrame& pFrame) override
    {
        const std::vector<std::uint8_t>& pixels = pFrame.mImage->mPixels;
        // mFrames counts completed writes only, so the frame that failed is mFrames + 1: after 4
        // good frames the message names frame 5.
        if (const int error = writeAll(mFile, pixels.data(), pixels.size()); error != 0)
            throw HostError(ErrorKind::Image, "cannot write frame " + std::to_string(mFrames + 1) + " to " +
                                                  shownName() + ": " + std::strerror(error) +
                                                  (mFile == STDOUT_FILENO ? "; the reader stopped reading" : ""));
        ++mFrames;
    }

    void finish() override
    {
        // Standard output has no WholeFile, hence nothing to commit.
        if (mWhole) mWhole->commit();
    }

    std::string summary() const override
    {
        return "wrote " + std::to_string(mFrames) + " raw RGBA frames of " + std::to_string(mOptions.mWidth) + "x" +
               std::to_string(mOptions.mHeight) + " to " + shownName();
    }

private:
    std::string shownName() const { return mFile == STDOUT_FILENO ? "standard output" : mOptions.mName; }

    OutputOptions mOptions;
    std::unique_ptr<WholeFile> mWhole;  // null for standard output
    int mFile = -1;
    std::uint64_t mFrames = 0;
};

}  // namespace

std::string knownOutputFormats()
{
    return "png (PNG files), jpg (JPEG files), mp4, mkv, mov (video), y4m (YUV4MPEG2 frames), rgba (raw RGBA "
           "frames); '-' writes y4m, or rgba with --format rgba, to standard output";
}

const char* outputFormatName(OutputFormat pFormat)
{
    for (const FormatName& known : kFormats)
        if (known.mFormat == pFormat) return known.mName;
    return "?";
}

bool isImageFormat(OutputFormat pFormat) { return pFormat == OutputFormat::Png || pFormat == OutputFormat::Jpeg; }

OutputFormat chooseOutputFormat(const std::string& pName, const std::string& pForced)
{
    // A forced format wins over the name, "-" included. It is compared as typed: "jpeg" and "raw"
    // match as second extensions, but "PNG" does not, whereas an extension in pName is put in
    // lower case first.
    if (!pForced.empty()) {
        for (const FormatName& known : kFormats)
            if (pForced == known.mName || (known.mExtensions[1] && pForced == known.mExtensions[1])) return known.mFormat;
        throw HostError(ErrorKind::Usage, "--format '" + pForced + "' is not a format ffgl-host writes; it writes " +
                                              knownOutputFormats());
    }
    if (pName == "-") return OutputFormat::Y4m;
    const std::string extension = lowerExtension(pName);
    for (const FormatName& known : kFormats)
        for (const char* candidate : known.mExtensions)
            if (candidate && extension == candidate) return known.mFormat;
    throw HostError(ErrorKind::Usage, "cannot tell what to write to " + pName +
                                          (extension.empty() ? ": it has no extension" : ": '." + extension +
                                                                                             "' is not a format ffgl-host writes") +
                                          "; end the name with one of " + knownOutputFormats() +
                                          ", or give --format");
}

// refuseOutputOverInputs calls this to check which existing files an output would hit, and builds
// the "-" before the number itself. A change to the numbering here has to be made there too.
std::string sequenceFileName(const std::string& pName, std::uint64_t pIndex, std::uint64_t pCount)
{
    // Only a count known to be 1 keeps the name, even one with a conversion in it; with 0, for
    // unknown, the first frame is numbered already.
    if (pCount == 1) return pName;
    if (isNumberPattern(pName)) {
        char name[4096];
        // pName serves as the format string itself, which works because isNumberPattern admits
        // exactly one %d conversion and no other percent sign. That conversion reads an int, hence
        // the cast. Frame 7 of "out-%03d.png" becomes "out-007.png".
        std::snprintf(name, sizeof name, pName.c_str(), static_cast<int>(pIndex));
        return name;
    }
    const std::size_t dot = extensionStart(pName);
    char number[32];
    // The width is a minimum, chosen from the count so that names sort in frame order. Frame 7 of
    // "out.png" gives "out-0007.png" for 300 frames and "out-00000007.png" for 12000; with an
    // unknown count, frame 12345 simply takes five digits.
    std::snprintf(number, sizeof number, "-%0*llu", pCount >= 10000 ? 8 : 4, static_cast<unsigned long long>(pIndex));
    return pName.substr(0, dot) + number + pName.substr(dot);
}

std::unique_ptr<MediaOutput> openOutput(const OutputOptions& pOptions)
{
    switch (pOptions.mFormat) {
    case OutputFormat::Png:
    case OutputFormat::Jpeg:
        return openImageFilesOutput(pOptions);
    case OutputFormat::Rgba:
        return std::make_unique<RawOutput>(pOptions);
    // Takes Y4M as well as MP4, MKV and MOV, and any format added to the enum without a case of
    // its own.
    default:
        return openVideoOutput(pOptions);
    }
}

}  // namespace ffglhost
