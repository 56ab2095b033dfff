// Arbitrary bytes as an ISF file, through everything that reads one before
// OpenGL sees it: the header, the parameters a host would get, the plan of
// its passes and images with their size formulas, and the translation, with
// the bytes after a first zero byte as the file's vertex shader. Checked on every input:
//   - a refused header is placed inside the file;
//   - a translation keeps every line of the file, in order, in its map, and
//     a refused one names a line of the file;
//   - a compile log of any shape can be mapped;
//   - the same bytes as the INI's own shader, a glslViewer shader and a
//     Shadertoy shader (the part after the zero byte its image code) keep
//     every line of each file, in order, in their maps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isf/Dialects.h"
#include "isf/Document.h"
#include "isf/LineMap.h"
#include "isf/RunPlan.h"
#include "isf/SizeExpression.h"
#include "isf/Translation.h"
#include "shader_plugin/IsfParameters.h"

namespace {

[[noreturn]] void broken(const char* pWhat)
{
    std::fprintf(stderr, "isf fuzzer: %s\n", pWhat);
    std::abort();
}

int linesOf(std::string_view pText)
{
    if (pText.empty()) return 0;
    return static_cast<int>(std::count(pText.begin(), pText.end(), '\n')) + (pText.back() == '\n' ? 0 : 1);
}

// The file's own lines, in the order the map gives them, must be 1 to N.
void checkMap(const isf::TranslatedStage& pStage, int pFileLines)
{
    std::vector<int> own;
    for (int line : pStage.mLines.mFileLine)
        if (line != 0) own.push_back(line);
    // #version and #extension lines move before the declarations.
    std::sort(own.begin(), own.end());
    if (static_cast<int>(own.size()) != pFileLines) broken("a line of the file is missing from the map");
    for (int i = 0; i < pFileLines; ++i)
        if (own[static_cast<std::size_t>(i)] != i + 1) broken("the map holds a line twice");
    if (static_cast<int>(pStage.mLines.mFileLine.size()) != linesOf(pStage.mText)) broken("the map and the text differ");
}

// Each file's lines, 1 to N of its part, in order, and nothing else but the
// prelude's lines (0); an unchanged text has no map.
void checkDialect(const isf::DialectSource& pSource, const std::vector<std::string_view>& pParts)
{
    if (pSource.mLines.mFileLine.empty()) {
        if (pParts.size() != 1 || pSource.mText != pParts.front()) broken("a text changed without a map");
        return;
    }
    if (static_cast<int>(pSource.mLines.mFileLine.size()) != linesOf(pSource.mText)) broken("the map and the text differ");
    std::vector<int> next(pParts.size(), 1);
    for (int line = 1; line <= static_cast<int>(pSource.mLines.mFileLine.size()); ++line) {
        const int own = pSource.mLines.mFileLine[static_cast<std::size_t>(line - 1)];
        if (own == 0) continue;
        const auto part = static_cast<std::size_t>(pSource.mLines.partOf(line));
        if (part >= pParts.size() || own != next[part]++) broken("a file's lines are out of order in the map");
    }
    for (std::size_t part = 0; part < pParts.size(); ++part)
        if (next[part] != linesOf(pParts[part]) + 1) broken("a line of a file is missing from the map");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(pData), pSize);
    const std::size_t zero = bytes.find('\0');
    const std::string_view fragment = bytes.substr(0, zero);
    const std::optional<std::string_view> vertex =
        zero == std::string_view::npos ? std::nullopt : std::optional<std::string_view>(bytes.substr(zero + 1));

    checkDialect(isf::declareBuiltIns(fragment), {fragment});
    checkDialect(isf::translateGlslViewer(fragment), {fragment});
    std::vector<std::string_view> parts = {fragment};
    if (vertex) parts.push_back(*vertex);
    checkDialect(isf::translateShadertoy(parts), parts);

    const isf::ParsedDocument parsed = isf::parseDocument(fragment);
    if (!parsed.mDocument) {
        if (parsed.mFault.mLine < 1 || parsed.mFault.mLine > std::max(linesOf(fragment), 1) + 1 ||
            parsed.mFault.mColumn < 1 || parsed.mFault.mReason.empty())
            broken("a header fault is placed outside the file, or says nothing");
        return 0;
    }
    std::vector<pack::ParameterDeclaration> parameters;
    if (!shader_plugin::isfParameters(*parsed.mDocument, parameters))
        for (const auto& parameter : parameters)
            if (parameter.mName.size() > pack::kMaxParameterName || !(parameter.mMin < parameter.mMax) ||
                parameter.mDefault < parameter.mMin || parameter.mDefault > parameter.mMax)
                broken("a parameter a host cannot take");
    isf::RunPlan plan;
    if (!isf::planRun(*parsed.mDocument, plan) && plan.mPasses.empty()) broken("a plan without a pass");
    // Every size formula reads or says why, and works out to some number.
    const std::vector<double> values(parsed.mDocument->mInputs.size(), 0.5);
    for (const isf::Pass& pass : parsed.mDocument->mPasses)
        for (const std::string* side : {&pass.mWidth, &pass.mHeight}) {
            isf::SizeExpression expression(*side, parsed.mDocument->mInputs);
            if (!expression.ok() && expression.fault().empty()) broken("a size formula refused without a reason");
            if (expression.ok()) isf::toBufferSize(expression.evaluate(640, 360, values), 16384);
        }

    isf::Translation translation;
    if (const auto fault = isf::translate(*parsed.mDocument, fragment, vertex, translation)) {
        const int lines = linesOf(fault->mInVertexShader ? *vertex : fragment);
        if (fault->mLine < 1 || fault->mLine > lines || fault->mReason.empty())
            broken("a translation fault names no line of the file");
        return 0;
    }
    checkMap(translation.mFragment, linesOf(fragment));
    if (vertex) checkMap(translation.mVertex, linesOf(*vertex));
    isf::mapLogLines(fragment, translation.mFragment.mLines);
    return 0;
}
