#include "ffglhost/OutputOverInputs.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <regex>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

struct InputFile {
    dev_t device;
    ino_t inode;
    std::string file;
    const InputInfo* input;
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
    if (pOutput.name == "-") return {"/dev/stdout"};
    const std::uint64_t count = pOutput.frames.value_or(0);
    if (!isImageFormat(pOutput.format) || count == 1)
        return std::filesystem::exists(pOutput.name, error) ? std::vector<std::string>{pOutput.name}
                                                            : std::vector<std::string>{};

    // What comes before and after the number in every name of the sequence.
    std::string prefix, suffix;
    static const std::regex kConversion("%0?[0-9]{0,2}d");
    std::smatch conversion;
    if (isNumberPattern(pOutput.name) && std::regex_search(pOutput.name, conversion, kConversion)) {
        prefix = conversion.prefix();
        suffix = conversion.suffix();
    } else {
        // As sequenceFileName numbers it: "-0001" before the extension.
        const std::size_t slash = pOutput.name.rfind('/');
        std::size_t dot = pOutput.name.rfind('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = pOutput.name.size();
        prefix = pOutput.name.substr(0, dot) + "-";
        suffix = pOutput.name.substr(dot);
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
        if (sequenceFileName(pOutput.name, number, count) == candidate && std::filesystem::exists(candidate, error))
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
        for (const std::string& file : input->files) {
            struct stat status {};
            if (regularFile(file, status)) read.push_back(InputFile{status.st_dev, status.st_ino, file, input});
        }
    if (read.empty()) return;

    for (const std::string& written : existing) {
        struct stat status {};
        if (!regularFile(written, status)) continue;
        for (const InputFile& input : read) {
            if (input.device != status.st_dev || input.inode != status.st_ino) continue;
            const bool standardInput = input.file == "/dev/stdin";
            const std::string inputName =
                standardInput ? "standard input"
                              : input.file + (input.input->name != input.file ? " of " + input.input->name : "");
            const std::string output = pOutput.name == "-"          ? "standard output"
                                       : written == pOutput.name ? "the output " + pOutput.name
                                                                 : "the output " + pOutput.name + " would write " +
                                                                       written + ", which";
            throw HostError(ErrorKind::Usage,
                            output + " is the input " + inputName + " (the same file" +
                                (written == input.file ? "" : ", through a link or another spelling of its path") +
                                "); writing it would destroy the input, so nothing was written: give -o a name that "
                                "no input has");
        }
    }
}

}  // namespace ffglhost
