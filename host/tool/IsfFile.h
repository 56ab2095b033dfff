// An ISF file as the tool reads it: through the format's own reader, the
// one the plugin uses, so that the tool and the plugin never disagree about
// a header.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "isf/Document.h"

namespace ffgl_host_tool {

struct IsfHeader {
    bool mRead = false;  // false: the file is missing or cannot be read
    std::optional<isf::Document> mDocument;
    // Where and why a header that was read was refused ("line 3, column 9:
    // ...").
    std::string mFault;
};

// pText, when given, receives the file's text.
IsfHeader readIsfHeader(const std::string& pPath, std::string* pText = nullptr);

// What the tool calls a file of this kind: "ISF filter", "ISF generator"
// or "ISF transition".
std::string isfKindText(isf::Kind pKind);

// Where the plugin opens an IMPORTED image of the ISF file pFragment: its
// PATH taken from the file's folder.
std::string importedImagePath(const std::string& pFragment, const isf::ImportedImage& pImage);

// The names the plugin looks for the file's vertex shader under, in its
// order: NAME.vs, then NAME.vert, beside it.
std::vector<std::string> isfVertexCandidates(const std::string& pFragment);

// The first of those that exists, or empty: the plugin's default then.
std::string findIsfVertexShader(const std::string& pFragment);

// False when pPath is no regular file that can be read.
bool readWholeText(const std::string& pPath, std::string& pText);

}  // namespace ffgl_host_tool
