// The IMPORTED images of an ISF file that import-isf copies along with it.
// The plugin opens each at its PATH from the copied file's folder, so a copy
// keeps the PATH as written, and an image the plugin could not open is
// refused at the import instead of alerted about at every load.
#pragma once

#include <filesystem>
#include <vector>

#include "isf/Document.h"

namespace ffgl_host_tool {

struct ImageCopy {
    std::filesystem::path mFrom;
    std::filesystem::path mPath;  // the PATH: relative, and inside the file's folder
};

// Every IMPORTED image of pDocument, the ISF file pFile's header, in file
// order. Throws HostError (Usage) with the reason, naming the image, for a
// PATH that is absolute or leads out of the file's folder, and for an image
// that is missing, unreadable, larger than the plugin reads or no PNG or
// JPEG.
std::vector<ImageCopy> importedImagesToCopy(const std::filesystem::path& pFile, const isf::Document& pDocument);

// The files of pImages, each once however many PATHs name it.
std::vector<std::filesystem::path> distinctFiles(const std::vector<ImageCopy>& pImages);

}  // namespace ffgl_host_tool
