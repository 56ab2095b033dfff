/*
 * Turns an ISF shader file into an effect when the plugin loads, and later into the sources for a
 * build. Loading takes the text through the header parser, the parameter list, the run plan and a
 * check of the pass sizes, and stops at the first fault. The read methods work on what load
 * stored: one reads the shader files afresh, so that edits to their code count, and the other
 * decodes the images the header imports. Faults are shown to the user here, so callers get only an
 * empty optional or false.
 */
#include "shader_plugin/IsfEffect.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Alert.h"
#include "isf/SizeExpression.h"
#include "platform/FileRead.h"
#include "shader_plugin/IsfParameters.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {
namespace {

constexpr const char* kFixAndReload = "\nThe plugin builds no instances of it; correct the file, then load the plugin again.";

bool readText(const std::string& pPath, std::string& pText)
{
    const platform::FileReadStatus read = platform::readRegularFile(pPath, pack::kShaderFileLimit, pText);
    if (read == platform::FileReadStatus::Read) return true;
    alertUnreadableShader(pPath, read);
    return false;
}

void alertInvalid(const std::string& pPath, const std::string& pWhere, const std::string& pReason)
{
    const std::string text = pPath + ": " + pWhere + pReason + kFixAndReload;
    platform::alert(text.c_str(), "Invalid ISF file");
}

std::optional<isf::Document> readHeader(const std::string& pPath, const std::string& pText)
{
    isf::ParsedDocument parsed = isf::parseDocument(pText);
    if (!parsed.mDocument) {
        alertInvalid(pPath,
                     "line " + std::to_string(parsed.mFault.mLine) + ", column " + std::to_string(parsed.mFault.mColumn) +
                         ": ",
                     parsed.mFault.mReason);
        return std::nullopt;
    }
    // A member is not moved implicitly on return: without std::move the whole document would be
    // copied.
    return std::move(parsed.mDocument);
}

}  // namespace

// For "glow.fs" this tries "glow.vs" and then "glow.vert", so the first wins when both exist. A
// path that can't be examined counts as absent, because exists reports through the error code
// instead of throwing. An empty result means there is no vertex file.
std::string findIsfVertexShader(const std::string& pPath)
{
    const std::filesystem::path fragment(pPath);
    for (const char* extension : {".vs", ".vert"}) {
        std::filesystem::path vertex = fragment;
        vertex.replace_extension(extension);
        std::error_code error;
        if (std::filesystem::exists(vertex, error)) return vertex.string();
    }
    return {};
}

std::optional<IsfEffect> IsfEffect::load(const std::string& pPath)
{
    IsfEffect effect;
    effect.mPath = pPath;
    std::string text;
    if (!readText(pPath, text)) return std::nullopt;
    std::optional<isf::Document> document = readHeader(pPath, text);
    if (!document) return std::nullopt;
    // Stored before the steps below, which all read the effect's own copy.
    effect.mDocument = std::move(*document);
    // The optional works the other way round here and for planRun: a value is the reason for
    // failing, and an empty one means success.
    if (const auto reason = isfParameters(effect.mDocument, effect.mParameters)) {
        alertInvalid(pPath, "", *reason);
        return std::nullopt;
    }
    if (const auto reason = isf::planRun(effect.mDocument, effect.mPlan)) {
        alertInvalid(pPath, "", *reason);
        return std::nullopt;
    }
    for (const isf::Pass& pass : effect.mDocument.mPasses)
        for (const std::string* side : {&pass.mWidth, &pass.mHeight}) {
            // A pass may leave out either side; only the sides that are written are parsed, so
            // that a faulty one is reported at load.
            if (side->empty()) continue;
            const isf::SizeExpression expression(*side, effect.mDocument.mInputs);
            if (!expression.ok()) {
                alertInvalid(pPath, "", std::string(expression.fault()));
                return std::nullopt;
            }
        }
    effect.mVertexPath = findIsfVertexShader(pPath);
    return effect;
}

// Appends the vertex source, then the fragment source. The entries point into this effect's paths
// and into pTranslation, so both must outlive pSources and stay where they are.
bool IsfEffect::readSources(isf::Translation& pTranslation, std::vector<SourceFile>& pSources) const
{
    std::string fragment;
    if (!readText(mPath, fragment)) return false;
    std::optional<std::string> vertex;
    // The string is created only when a vertex file was found at load; otherwise translate gets an
    // empty optional.
    if (!mVertexPath.empty() && !readText(mVertexPath, vertex.emplace())) return false;

    const std::optional<isf::Document> document = readHeader(mPath, fragment);
    if (!document) return false;
    if (document->mInputs != mDocument.mInputs) {
        const std::string text = mPath +
                                 ": its INPUTS changed since the plugin was loaded, and a host learns the parameters "
                                 "only then.\nLoad the plugin again to take the new inputs.";
        platform::alert(text.c_str(), "ISF file changed");
        return false;
    }
    if (const auto fault = isf::translate(*document, fragment, vertex, pTranslation)) {
        const std::string& path = fault->mInVertexShader ? mVertexPath : mPath;
        alertInvalid(path, "line " + std::to_string(fault->mLine) + ": ", fault->mReason);
        return false;
    }
    // The default vertex shader's errors would be the plugin's own: they are
    // shown under the ISF file's name.
    const std::string& vertexPath = pTranslation.mVertex.mFromFile ? mVertexPath : mPath;
    // Moved: the texts are held once, by the build, then by its draw check.
    pSources.push_back(
        SourceFile{&vertexPath, GL_VERTEX_SHADER, std::move(pTranslation.mVertex.mText), &pTranslation.mVertex.mLines});
    pSources.push_back(
        SourceFile{&mPath, GL_FRAGMENT_SHADER, std::move(pTranslation.mFragment.mText), &pTranslation.mFragment.mLines});
    return true;
}

// Paths in the header are taken from the folder of the ISF file. Images are appended in the order
// of mImported, and those already decoded stay in pImages when a later one fails.
bool IsfEffect::readImportedImages(std::vector<DecodedImage>& pImages) const
{
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
    for (const isf::ImportedImage& imported : mDocument.mImported) {
        const std::string path = (folder / imported.mPath).string();
        DecodedImage image;
        std::string reason;
        if (!readImageFile(path, image, reason)) {
            const std::string text = path + "\n" + reason + "\nThe ISF file " + mPath + " imports it as " +
                                     imported.mName + "; put the image there, or correct its PATH.";
            platform::alert(text.c_str(), "Can't open image file");
            return false;
        }
        pImages.push_back(std::move(image));
    }
    return true;
}

}  // namespace shader_plugin
