#include "ffglhost/OutputOverInputs.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <regex>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

// A regular file by what names it and what it is, links followed: only
// that tells an output that is an input from one named alike.
struct RegularFile {
    dev_t mDevice;
    ino_t mInode;
    std::string mFile;
    const InputInfo* mInput;  // null for an output's file
};

void addIfRegular(std::vector<RegularFile>& pFiles, const std::string& pPath, const InputInfo* pInput)
{
    struct stat file {};
    if (::stat(pPath.c_str(), &file) == 0 && S_ISREG(file.st_mode))
        pFiles.push_back(RegularFile{file.st_dev, file.st_ino, pPath, pInput});
}

// The frame number a name of the sequence holds between pPrefix and
// pSuffix, or 0 when it holds none: digits, after the spaces of a "%4d".
unsigned long long numberIn(const std::string& pName, const std::string& pPrefix, const std::string& pSuffix)
{
    if (pName.size() <= pPrefix.size() + pSuffix.size() || pName.compare(0, pPrefix.size(), pPrefix) != 0 ||
        pName.compare(pName.size() - pSuffix.size(), pSuffix.size(), pSuffix) != 0)
        return 0;
    static const std::regex kNumber(" *[0-9]{1,10}");
    const std::string middle = pName.substr(pPrefix.size(), pName.size() - pPrefix.size() - pSuffix.size());
    if (!std::regex_match(middle, kNumber)) return 0;
    const unsigned long long number = std::stoull(middle);
    return number <= INT_MAX ? number : 0;
}

// The regular files that exist now among those pOutput would write: its name
// (for standard output "/dev/stdout"), or for several image files every file
// of the output's folder whose name the numbering gives to one of frames 1
// to pOutput.mFrames (to any frame when the count is not known). One listing
// of the folder, however many frames, and one stat of each file found.
std::vector<RegularFile> existingOutputFiles(const OutputOptions& pOutput)
{
    std::vector<RegularFile> files;
    if (pOutput.mName == "-") {
        addIfRegular(files, "/dev/stdout", nullptr);
        return files;
    }
    const std::uint64_t count = pOutput.mFrames.value_or(0);
    if (!isImageFormat(pOutput.mFormat) || count == 1) {
        addIfRegular(files, pOutput.mName, nullptr);
        return files;
    }

    // What comes before and after the number in every name of the sequence.
    std::string prefix, suffix;
    if (!splitNumberPattern(pOutput.mName, prefix, suffix)) {
        // As sequenceFileName numbers it: "-0001" before the extension.
        const std::size_t dot = extensionStart(pOutput.mName);
        prefix = pOutput.mName.substr(0, dot) + "-";
        suffix = pOutput.mName.substr(dot);
    }
    // The folder that holds the part with the number: a pattern may number
    // folders too (shots%02d/frame.png).
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
    const std::size_t below = suffix.find('/');
    const std::string rest = below == std::string::npos ? std::string() : suffix.substr(below);

    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string candidate = folder + entry.path().filename().string() + rest;
        const unsigned long long number = numberIn(candidate, prefix, suffix);
        if (number == 0 || (count != 0 && number > count)) continue;
        if (sequenceFileName(pOutput.mName, number, count) == candidate) addIfRegular(files, candidate, nullptr);
    }
    return files;
}

}  // namespace

void refuseOutputOverInputs(const OutputOptions& pOutput, const std::vector<const InputInfo*>& pInputs)
{
    // Usually nothing exists yet under the output's names, and the inputs'
    // files (a sequence's may be thousands) need no look.
    const std::vector<RegularFile> existing = existingOutputFiles(pOutput);
    if (existing.empty()) return;
    std::vector<RegularFile> read;
    for (const InputInfo* input : pInputs)
        for (const std::string& file : input->mFiles) addIfRegular(read, file, input);
    if (read.empty()) return;

    for (const RegularFile& file : existing) {
        const std::string& written = file.mFile;
        for (const RegularFile& input : read) {
            if (input.mDevice != file.mDevice || input.mInode != file.mInode) continue;
            const bool standardInput = input.mFile == "/dev/stdin";
            const std::string inputName =
                standardInput ? "standard input"
                              : input.mFile + (input.mInput->mName != input.mFile ? " of " + input.mInput->mName : "");
            const std::string output = pOutput.mName == "-"          ? "standard output"
                                       : written == pOutput.mName ? "the output " + pOutput.mName
                                                                 : "the output " + pOutput.mName + " would write " +
                                                                       written + ", which";
            throw HostError(ErrorKind::Usage,
                            output + " is the input " + inputName + " (the same file" +
                                (written == input.mFile ? "" : ", through a link or another spelling of its path") +
                                "); writing it would destroy the input, so nothing was written: give -o a name that "
                                "no input has");
        }
    }
}

}  // namespace ffglhost
