/*
 * Reads ISF files and the files that belong to them: text goes through readWholeText into the
 * format's parser, and the paths of images and vertex shaders are derived from the fragment file's
 * own path.
 */
#include "IsfFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ffgl_host_tool {

bool readWholeText(const std::string& pPath, std::string& pText)
{
    std::error_code error;
    // The error_code overload turns a missing path into false instead of an exception.
    if (!std::filesystem::is_regular_file(pPath, error)) return false;
    std::ifstream file(pPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // An empty file sets the fail bit of text, not of file, so it still counts as read.
    if (!file) return false;
    pText = text.str();
    return true;
}

IsfHeader readIsfHeader(const std::string& pPath, std::string* pText)
{
    IsfHeader header;
    std::string text;
    header.mRead = readWholeText(pPath, text);
    if (!header.mRead) return header;
    isf::ParsedDocument parsed = isf::parseDocument(text);
    if (parsed.mDocument)
        header.mDocument = std::move(parsed.mDocument);
    else
        header.mFault = "line " + std::to_string(parsed.mFault.mLine) + ", column " +
                       std::to_string(parsed.mFault.mColumn) + ": " + parsed.mFault.mReason;
    // Reached for a refused header too, so the caller gets the text along with mFault; an
    // unreadable file leaves pText untouched.
    if (pText != nullptr) *pText = std::move(text);
    return header;
}

std::string isfKindText(isf::Kind pKind)
{
    switch (pKind) {
    // A file whose images have other names runs as a filter too: the
    // host's first input is its first image.
    case isf::Kind::Filter:
    case isf::Kind::Other: return "ISF filter";
    case isf::Kind::Generator: return "ISF generator";
    case isf::Kind::Transition: return "ISF transition";
    }
    return "ISF file";
}

std::string importedImagePath(const std::string& pFragment, const isf::ImportedImage& pImage)
{
    // An absolute mPath replaces the folder; otherwise a/b.fs with c.png gives a/c.png.
    return (std::filesystem::path(pFragment).parent_path() / pImage.mPath).string();
}

std::vector<std::string> isfVertexCandidates(const std::string& pFragment)
{
    std::vector<std::string> candidates;
    // Just the last extension is swapped: a.b.fs gives a.b.vs.
    for (const char* extension : {".vs", ".vert"})
        candidates.push_back(std::filesystem::path(pFragment).replace_extension(extension).string());
    return candidates;
}

std::string findIsfVertexShader(const std::string& pFragment)
{
    std::error_code error;
    for (const std::string& candidate : isfVertexCandidates(pFragment))
        if (std::filesystem::exists(candidate, error)) return candidate;
    return {};
}

}  // namespace ffgl_host_tool
