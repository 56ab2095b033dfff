#include "ffglhost/OutputOverInputs.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <regex>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

struct InputFile {
    dev_t mDevice;
    ino_t mInode;
    std::string mFile;
    const InputInfo* mInput;
};

bool regularFile(const std::string& pPath, struct stat& pFile)
{
    return ::stat(pPath.c_str(), &pFile) == 0 && S_ISREG(pFile.st_mode);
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

}  // namespace

std::vector<std::string> existingOutputFiles(const OutputOptions& pOutput)
{
    std::error_code error;
    if (pOutput.mName == "-") return {"/dev/stdout"};
    const std::uint64_t count = pOutput.mFrames.value_or(0);
    if (!isImageFormat(pOutput.mFormat) || count == 1)
        return std::filesystem::exists(pOutput.mName, error) ? std::vector<std::string>{pOutput.mName}
                                                            : std::vector<std::string>{};

    // What comes before and after the number in every name of the sequence.
    std::string prefix, suffix;
    static const std::regex kConversion("%0?[0-9]{0,2}d");
    std::smatch conversion;
    if (isNumberPattern(pOutput.mName) && std::regex_search(pOutput.mName, conversion, kConversion)) {
        prefix = conversion.prefix();
        suffix = conversion.suffix();
    } else {
        // As sequenceFileName numbers it: "-0001" before the extension.
        const std::size_t slash = pOutput.mName.rfind('/');
        std::size_t dot = pOutput.mName.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = pOutput.mName.size();
        prefix = pOutput.mName.substr(0, dot) + "-";
        suffix = pOutput.mName.substr(dot);
    }
    // The folder that holds the part with the number: a pattern may number
    // folders too (shots%02d/frame.png).
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
    const std::size_t below = suffix.find('/');
    const std::string rest = below == std::string::npos ? std::string() : suffix.substr(below);

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string candidate = folder + entry.path().filename().string() + rest;
        const unsigned long long number = numberIn(candidate, prefix, suffix);
        if (number == 0 || (count != 0 && number > count)) continue;
        if (sequenceFileName(pOutput.mName, number, count) == candidate && std::filesystem::exists(candidate, error))
            files.push_back(candidate);
    }
    return files;
}

void refuseOutputOverInputs(const OutputOptions& pOutput, const std::vector<const InputInfo*>& pInputs)
{
    // Usually nothing exists yet under the output's names, and the inputs'
    // files (a sequence's may be thousands) need no look.
    const std::vector<std::string> existing = existingOutputFiles(pOutput);
    if (existing.empty()) return;
    std::vector<InputFile> read;
    for (const InputInfo* input : pInputs)
        for (const std::string& file : input->mFiles) {
            struct stat status {};
            if (regularFile(file, status)) read.push_back(InputFile{status.st_dev, status.st_ino, file, input});
        }
    if (read.empty()) return;

    for (const std::string& written : existing) {
        struct stat status {};
        if (!regularFile(written, status)) continue;
        for (const InputFile& input : read) {
            if (input.mDevice != status.st_dev || input.mInode != status.st_ino) continue;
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
