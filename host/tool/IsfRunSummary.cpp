#include "IsfRunSummary.h"

#include <algorithm>

#include "IsfFile.h"
#include "PluginFolder.h"
#include "isf/RunPlan.h"
#include "isf/SizeExpression.h"

namespace ffgl_host_tool {
namespace {

std::string joined(const std::vector<std::string>& pParts, const char* pBetween)
{
    std::string text;
    for (std::size_t i = 0; i < pParts.size(); ++i) text += (i == 0 ? "" : pBetween) + pParts[i];
    return text;
}

// Info's line "LABEL        N: a, b, c", or, when that would be long, the
// count on it and each part on a line of its own, numbered as info lists
// parameters.
std::vector<std::string> tableLines(const std::string& pLabel, const std::vector<std::string>& pParts,
                                    const std::string& pAfter = {})
{
    constexpr std::size_t kColumn = 13;
    constexpr std::size_t kLongest = 110;
    const std::string start = pLabel + std::string(kColumn - std::min(pLabel.size(), kColumn - 1), ' ') +
                              std::to_string(pParts.size());
    const std::string line = start + ": " + joined(pParts, ", ") + pAfter;
    if (line.size() <= kLongest) return {line};
    std::vector<std::string> lines = {start + pAfter};
    for (std::size_t i = 0; i < pParts.size(); ++i) lines.push_back("  " + std::to_string(i + 1) + "  " + pParts[i]);
    return lines;
}

// "inputImage (input 1), mask (input 2, --input2; transparent black when
// not given)": which of the host's inputs reaches which image.
std::vector<std::string> hostInputsLines(const isf::RunPlan& pPlan)
{
    std::vector<std::string> parts;
    for (const isf::ImageSource& image : pPlan.mImages) {
        if (image.mOrigin != isf::ImageOrigin::HostInput) continue;
        std::string part = image.mName + " (input " + std::to_string(image.mIndex + 1);
        if (image.mIndex == 1) part += ", --input2";
        if (image.mIndex >= pPlan.mMinimumInputs) part += "; transparent black when not given";
        parts.push_back(part + ")");
    }
    return tableLines("image inputs", parts);
}

// The size a pass draws at, as the file writes it; empty for the render
// size. A formula the plugin would refuse says so.
std::string sizeText(const isf::PassPlan& pPass, const isf::Document& pDocument)
{
    if (pPass.mWidth.empty() && pPass.mHeight.empty()) return {};
    std::string faults;
    for (const std::string& formula : {pPass.mWidth, pPass.mHeight})
        if (!formula.empty())
            if (const isf::SizeExpression expression(formula, pDocument.mInputs); !expression.ok())
                faults += std::string(", refused: ") + std::string(expression.fault());
    return (pPass.mWidth.empty() ? "$WIDTH" : pPass.mWidth) + " x " +
           (pPass.mHeight.empty() ? "$HEIGHT" : pPass.mHeight) + faults;
}

// "blurH ($WIDTH/2 x $HEIGHT/2), blurV (float, persistent), the output":
// each pass by the buffer it draws into, with what the plugin makes of it.
std::vector<std::string> passesLines(const isf::RunPlan& pPlan, const isf::Document& pDocument)
{
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < pPlan.mPasses.size(); ++i) {
        const isf::PassPlan& pass = pPlan.mPasses[i];
        if (!pass.mBuffer) {
            parts.push_back("the output");
            continue;
        }
        const isf::BufferPlan& buffer = pPlan.mBuffers[*pass.mBuffer];
        std::vector<std::string> traits;
        if (buffer.mFloat) traits.push_back("float");
        if (buffer.mPersistent) traits.push_back("persistent");
        if (const std::string size = sizeText(pass, pDocument); !size.empty()) traits.push_back(size);
        if (i + 1 == pPlan.mPasses.size()) traits.push_back("then shown");
        parts.push_back(buffer.mName + (traits.empty() ? "" : " (" + joined(traits, ", ") + ")"));
    }
    return tableLines("passes", parts);
}

std::vector<std::string> importedLines(const std::string& pFragment, const isf::Document& pDocument)
{
    std::vector<std::string> parts;
    for (const isf::ImportedImage& image : pDocument.mImported)
        parts.push_back(image.mName + " (" + image.mPath +
                        (existsAtAll(importedImagePath(pFragment, image)) ? "" : ", missing") + ")");
    return tableLines("imported", parts);
}

std::vector<std::string> audioLines(const isf::RunPlan& pPlan)
{
    std::vector<std::string> parts;
    for (const isf::ImageSource& image : pPlan.mImages)
        if (image.mOrigin == isf::ImageOrigin::Audio)
            parts.push_back(image.mName + " (" + (image.mSpectrum ? "FFT, " : "") + std::to_string(image.mSamples) +
                            " samples)");
    if (parts.empty()) return {};
    return tableLines("audio", parts, "; silence: FreeFrame GL carries no audio");
}

}  // namespace

std::vector<std::string> describeIsfRun(const std::string& pFragment, const isf::Document& pDocument)
{
    isf::RunPlan plan;
    if (const auto fault = isf::planRun(pDocument, plan)) return {"fault        the plugin will not run it: " + *fault};
    std::vector<std::string> lines;
    const auto add = [&lines](const std::vector<std::string>& pMore) {
        lines.insert(lines.end(), pMore.begin(), pMore.end());
    };
    if (plan.mMaximumInputs > 1) add(hostInputsLines(plan));
    if (!pDocument.mPasses.empty()) add(passesLines(plan, pDocument));
    if (!pDocument.mImported.empty()) add(importedLines(pFragment, pDocument));
    add(audioLines(plan));
    return lines;
}

}  // namespace ffgl_host_tool
