#include "isf/Translation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "isf/SourceScan.h"

namespace isf {
namespace {

enum class Stage { Vertex, Fragment };

// The GLSL dialect a stage is written in, from its #version line.
struct Dialect {
    int mVersion = 110;
    bool mCore = false;  // 1.40 and later without "compatibility": no gl_Vertex

    bool modern() const { return mVersion >= 130; }
};

// A file without a #version line is compiled as GLSL 1.20, which ISF files
// are written for: its array constructors and const arrays are not 1.10's,
// and everything of 1.10 they use is 1.20's too. One that uses what only
// later versions have (unsigned integers mixed with ints and floats, bitwise
// operators) was written for the 4.x compilers of today's ISF hosts, and is
// compiled as 4.00 of the compatibility profile, which still has
// gl_FragColor, texture2D and varying. 1.20 stays the rule, since later
// versions forbid redefining built-in functions, which older files do.
std::optional<Directive> versionFor(const ScannedSource& pScanned)
{
    if (pScanned.mVersion) return pScanned.mVersion;
    return Directive{0, pScanned.mNeedsLaterGlsl ? "#version 400 compatibility" : "#version 120"};
}

Dialect dialectOf(const std::optional<Directive>& pVersion)
{
    Dialect dialect;
    if (!pVersion) return dialect;
    const std::string& text = pVersion->mText;
    const std::size_t number = text.find_first_of("0123456789");
    if (number == std::string::npos) return dialect;
    dialect.mVersion = std::atoi(text.c_str() + number);
    const bool es = text.find(" es") != std::string::npos;
    dialect.mCore = !es && dialect.mVersion >= 140 && text.find("compatibility") == std::string::npos;
    return dialect;
}

const char* glslType(InputType pType)
{
    switch (pType) {
    case InputType::Event:
    case InputType::Bool: return "bool";
    case InputType::Long: return "int";
    case InputType::Float: return "float";
    case InputType::Point2D: return "vec2";
    case InputType::Color: return "vec4";
    case InputType::Image:
    case InputType::Audio:
    case InputType::AudioFFT: return "sampler2D";
    }
    return "float";
}

bool isImage(InputType pType)
{
    return pType == InputType::Image || pType == InputType::Audio || pType == InputType::AudioFFT;
}

// Every image a call may name: the image and audio inputs, the IMPORTED
// images and the passes' buffers, each once.
std::vector<std::string> imageNames(const Document& pDocument)
{
    std::vector<std::string> names;
    const auto add = [&names](const std::string& pName) {
        if (!pName.empty() && std::find(names.begin(), names.end(), pName) == names.end()) names.push_back(pName);
    };
    for (const Input& input : pDocument.mInputs)
        if (isImage(input.mType)) add(input.mName);
    for (const ImportedImage& image : pDocument.mImported) add(image.mName);
    for (const Pass& pass : pDocument.mPasses) add(pass.mTarget);
    return names;
}

// Builds a stage's text line by line, recording where each line came from.
class StageWriter {
public:
    void generated(const std::string& pLines)
    {
        std::size_t start = 0;
        while (start < pLines.size()) {
            const std::size_t end = pLines.find('\n', start);
            line(pLines.substr(start, end - start), 0);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    void line(std::string_view pText, int pFileLine)
    {
        mStage.mText.append(pText);
        mStage.mText += '\n';
        mStage.mLines.mFileLine.push_back(pFileLine);
    }

    // The file's text after its changes, each of its lines mapped to itself
    // but those in pMoved, whose text stands before the declarations and
    // which are left blank here.
    // pFileLines is the file's count: an IMG_ call whose image's name
    // stood on the file's last line, without a line end, took that line's
    // text into the line of the call, and the last line is left blank.
    void body(std::string_view pText, const std::vector<int>& pMoved, int pFileLines)
    {
        int fileLine = 1;
        std::size_t start = 0;
        const auto mapped = [&pMoved](int pLine) {
            return std::find(pMoved.begin(), pMoved.end(), pLine) == pMoved.end() ? pLine : 0;
        };
        while (start <= pText.size()) {
            const std::size_t end = pText.find('\n', start);
            if (end == std::string_view::npos) {
                if (start < pText.size()) line(pText.substr(start), mapped(fileLine++));
                break;
            }
            line(pText.substr(start, end - start), mapped(fileLine++));
            start = end + 1;
        }
        while (fileLine <= pFileLines) line("", mapped(fileLine++));
    }

    TranslatedStage take() { return std::move(mStage); }

private:
    TranslatedStage mStage;
};

bool uses(const std::vector<std::string>& pFunctions, const char* pName)
{
    return std::find(pFunctions.begin(), pFunctions.end(), pName) != pFunctions.end();
}

// The functions the IMG_ calls became, those of pFunctions and what they
// call. The image's texels from (0, 0) to its extent, never the padding of
// a larger texture, and half a texel in from its edges, as a texture clamped
// to its edge shows it. Only a fragment shader may bias a lookup.
std::string imageFunctions(const std::vector<std::string>& pFunctions, bool pFragment, const std::string& pSample)
{
    const bool pixel = uses(pFunctions, "isf_pixel");
    const bool thisPixel = uses(pFunctions, "isf_this_pixel");
    const bool norm = pixel || thisPixel || uses(pFunctions, "isf_norm_pixel");
    std::string text;
    if (norm) {
        text += "vec4 isf_norm_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent, vec2 isf_coord) {\n"
                "    vec2 isf_half = 0.5 * isf_extent / isf_size;\n"
                "    return " + pSample + "(isf_image, clamp(isf_coord * isf_extent, isf_half, isf_extent - isf_half));\n"
                "}\n";
        if (pFragment)
            text += "vec4 isf_norm_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent, vec2 isf_coord, float isf_bias) {\n"
                    "    vec2 isf_half = 0.5 * isf_extent / isf_size;\n"
                    "    return " + pSample + "(isf_image, clamp(isf_coord * isf_extent, isf_half, isf_extent - isf_half), isf_bias);\n"
                    "}\n";
    }
    if (pixel) {
        text += "vec4 isf_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent, vec2 isf_coord) {\n"
                "    return isf_norm_pixel(isf_image, isf_size, isf_extent, isf_coord / isf_size);\n"
                "}\n";
        if (pFragment)
            text += "vec4 isf_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent, vec2 isf_coord, float isf_bias) {\n"
                    "    return isf_norm_pixel(isf_image, isf_size, isf_extent, isf_coord / isf_size, isf_bias);\n"
                    "}\n";
    }
    if (thisPixel) {
        text += "vec4 isf_this_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent) {\n"
                "    return isf_norm_pixel(isf_image, isf_size, isf_extent, isf_FragNormCoord);\n"
                "}\n";
        if (pFragment)
            text += "vec4 isf_this_pixel(sampler2D isf_image, vec2 isf_size, vec2 isf_extent, float isf_bias) {\n"
                    "    return isf_norm_pixel(isf_image, isf_size, isf_extent, isf_FragNormCoord, isf_bias);\n"
                    "}\n";
    }
    if (uses(pFunctions, "isf_size")) text += "vec2 isf_size(vec2 isf_size) { return isf_size; }\n";
    return text;
}

std::string declarations(const Document& pDocument, Stage pStage, const Dialect& pDialect,
                         const std::vector<std::string>& pFunctions)
{
    const bool fragment = pStage == Stage::Fragment;
    const char* varying = pDialect.modern() ? (fragment ? "in" : "out") : "varying";
    const std::string sample = pDialect.modern() ? "texture" : "texture2D";
    std::string text =
        "uniform float TIME;\n"
        "uniform float TIMEDELTA;\n"
        "uniform int FRAMEINDEX;\n"
        "uniform vec4 DATE;\n"
        "uniform vec2 RENDERSIZE;\n"
        "uniform int PASSINDEX;\n";
    text += std::string(varying) + " vec2 isf_FragNormCoord;\n";
    text += "#define vv_FragNormCoord isf_FragNormCoord\n";
    for (const Input& input : pDocument.mInputs)
        if (!isImage(input.mType)) text += std::string("uniform ") + glslType(input.mType) + " " + input.mName + ";\n";
    for (const std::string& image : imageNames(pDocument))
        text += "uniform sampler2D " + image + ";\nuniform vec2 _" + image + "_imgSize;\nuniform vec2 _" + image +
                "_imgExtent;\nuniform vec4 _" + image + "_imgRect;\n";
    text += imageFunctions(pFunctions, fragment, sample);
    if (!fragment) {
        // The quad's corners run from -1 to 1 over the viewport, whatever
        // matrices the host left set.
        std::string position = "gl_Vertex";
        if (pDialect.mCore) {
            text += std::string("in vec4 ") + kPositionAttribute + ";\n";
            position = kPositionAttribute;
        }
        text += "void isf_vertShaderInit() {\n"
                "    gl_Position = vec4(" + position + ".xy, 0.0, 1.0);\n"
                "    isf_FragNormCoord = " + position + ".xy * 0.5 + 0.5;\n"
                "}\n"
                "#define vv_vertShaderInit isf_vertShaderInit\n";
    }
    return text;
}

int linesOf(std::string_view pText)
{
    if (pText.empty()) return 0;
    return static_cast<int>(std::count(pText.begin(), pText.end(), '\n')) + (pText.back() == '\n' ? 0 : 1);
}

// One stage: the file's #version and #extension lines first, then the
// declarations, then the file's text, lines in place.
TranslatedStage writeStage(const Document& pDocument, Stage pStage, const ScannedSource& pScanned,
                           const std::optional<Directive>& pVersion, int pFileLines)
{
    StageWriter writer;
    if (pVersion) writer.line(pVersion->mText, pVersion->mLine);
    for (const Directive& extension : pScanned.mExtensions) writer.line(extension.mText, extension.mLine);
    writer.generated(declarations(pDocument, pStage, dialectOf(pVersion), pScanned.mFunctions));
    std::vector<int> moved;
    if (pScanned.mVersion) moved.push_back(pScanned.mVersion->mLine);
    for (const Directive& extension : pScanned.mExtensions) moved.push_back(extension.mLine);
    writer.body(pScanned.mText, moved, pFileLines);
    return writer.take();
}

}  // namespace

std::optional<TranslationFault> translate(const Document& pDocument, std::string_view pFragmentText,
                                          std::optional<std::string_view> pVertexText, Translation& pTranslation)
{
    const std::vector<std::string> images = imageNames(pDocument);
    ScannedSource fragment;
    if (auto fault = scanSource(pFragmentText, images, fragment))
        return TranslationFault{false, fault->mLine, std::move(fault->mReason)};
    const std::optional<Directive> fragmentVersion = versionFor(fragment);
    pTranslation.mFragment = writeStage(pDocument, Stage::Fragment, fragment, fragmentVersion, linesOf(pFragmentText));
    pTranslation.mFragment.mFromFile = true;

    ScannedSource vertex;
    if (pVertexText) {
        if (auto fault = scanSource(*pVertexText, images, vertex))
            return TranslationFault{true, fault->mLine, std::move(fault->mReason)};
        pTranslation.mVertex = writeStage(pDocument, Stage::Vertex, vertex, versionFor(vertex), linesOf(*pVertexText));
        pTranslation.mVertex.mFromFile = true;
    } else {
        // The default vertex shader speaks the fragment shader's version.
        vertex.mText = "void main() {\n    isf_vertShaderInit();\n}\n";
        pTranslation.mVertex = writeStage(pDocument, Stage::Vertex, vertex, fragmentVersion, 0);
        for (int& line : pTranslation.mVertex.mLines.mFileLine) line = 0;
        pTranslation.mVertex.mFromFile = false;
    }
    return std::nullopt;
}

}  // namespace isf
