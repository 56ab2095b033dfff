// An ISF file as the plugin runs it: its header read and judged once, when
// the plugin loads (the host learns its parameters and kind then), its
// shaders read and translated afresh for every instance, so that an edited
// body shows up in the next instance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "isf/Document.h"
#include "isf/RunPlan.h"
#include "isf/Translation.h"
#include "shader_plugin/ImageFile.h"
#include "pack/ParameterDeclaration.h"
#include "shader_plugin/ShaderCheck.h"

namespace shader_plugin {

class IsfEffect {
public:
    // Reads the file at pPath and its header, and the vertex shader beside
    // it (NAME.vs, else NAME.vert) if there is one. What the user must fix
    // (a file that cannot be read, a malformed header, an input that cannot
    // be a parameter, a buffer named like an input, a size expression that
    // cannot be read) is alerted, naming the file; the result is then empty.
    static std::optional<IsfEffect> load(const std::string& pPath);

    const isf::Document& document() const { return mDocument; }
    const std::vector<pack::ParameterDeclaration>& parameters() const { return mParameters; }
    const std::string& path() const { return mPath; }
    const std::string& vertexPath() const { return mVertexPath; }  // empty: the default one
    // What a host runs: the images, buffers and passes, and the input
    // frames it takes. A file that takes none is a source.
    const isf::RunPlan& plan() const { return mPlan; }
    bool isGenerator() const { return mPlan.mMaximumInputs == 0; }

    // Reads and decodes the IMPORTED images, paths taken from the ISF
    // file's folder, in the document's order. False after an alert naming
    // the first that cannot be read.
    bool readImportedImages(std::vector<DecodedImage>& pImages) const;

    // Reads the files again and translates them into pSources (vertex, then
    // fragment), whose texts and line maps pTranslation holds. False after
    // an alert: a file that cannot be read, a header whose inputs changed
    // since the plugin loaded, an IMG_ call without an image.
    bool readSources(isf::Translation& pTranslation, std::vector<SourceFile>& pSources) const;

private:
    std::string mPath;
    std::string mVertexPath;
    isf::Document mDocument;
    std::vector<pack::ParameterDeclaration> mParameters;
    isf::RunPlan mPlan;
};

// The file's vertex shader beside pPath: NAME.vs, else NAME.vert, else empty.
std::string findIsfVertexShader(const std::string& pPath);

}  // namespace shader_plugin
