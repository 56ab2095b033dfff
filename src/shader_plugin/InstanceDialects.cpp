// An instance of a Shadertoy or glslViewer shader: its files read and
// translated for the build, and its channels once the program linked.
// Part of the Instance class, whose build is Instance.cpp's.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Alert.h"
#include "platform/FileRead.h"
#include "shader_plugin/ImageFile.h"
#include "shader_plugin/Instance.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

// Reads the files in order, stopping at the first that cannot be read, and otherwise appends one
// fragment source. build() ignores the result and learns of a failure from pUnreadable. The
// appended source points at pDialect's line map and at paths in mConfiguration, so both must
// outlive the use of pSources.
bool Instance::readDialectSource(isf::DialectSource& pDialect, std::vector<SourceFile>& pSources,
                                 UnreadableFile& pUnreadable) const
{
    const bool shadertoy = !mConfiguration.mShadertoyFiles.empty();
    std::vector<std::string> texts;
    const auto read = [&](const std::string& pPath) {
        std::string& text = texts.emplace_back();
        const platform::FileReadStatus status = platform::readRegularFile(pPath, pack::kShaderFileLimit, text);
        if (status != platform::FileReadStatus::Read) pUnreadable = UnreadableFile{&pPath, status};
        return status == platform::FileReadStatus::Read;
    };
    if (shadertoy) {
        for (const std::string& path : mConfiguration.mShadertoyFiles)
            if (!read(path)) return false;
        // The views are made only once all files are read: growing texts earlier could move the
        // strings they point into.
        pDialect = isf::translateShadertoy(std::vector<std::string_view>(texts.begin(), texts.end()));
    } else {
        if (!read(mConfiguration.mGlslViewerFile)) return false;
        pDialect = isf::translateGlslViewer(texts.front());
    }
    const std::string& path = shadertoy ? mConfiguration.mShadertoyFiles.back() : mConfiguration.mGlslViewerFile;
    // The list of files goes along only when there are several. compileShader then captions an
    // error with the file the log's first message is about, and otherwise with this path.
    pSources.push_back(SourceFile{&path, GL_FRAGMENT_SHADER, std::move(pDialect.mText), &pDialect.mLines,
                                  shadertoy && mConfiguration.mShadertoyFiles.size() > 1
                                      ? &mConfiguration.mShadertoyFiles
                                      : nullptr});
    return true;
}

// Runs after linking, since the channels are prepared against mProgram. The images are all read
// before mChannels is made, so a bad path ends the build with no channels set up.
bool Instance::prepareChannels()
{
    std::array<DecodedImage, 3> images;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string& path = mConfiguration.mChannelImages[i];
        // An unset path leaves its image empty. Slot 0 belongs to shader.channel1 and iChannel1,
        // hence the i + 1 in the alert.
        if (path.empty()) continue;
        std::string reason;
        if (!readImageFile(path, images[i], reason)) {
            const std::string text = path + "\n" + reason + "\nshader.channel" + std::to_string(i + 1) +
                                     " names it for iChannel" + std::to_string(i + 1) +
                                     "; put a PNG or JPEG image there, or correct the path.";
            platform::alert(text.c_str(), "Can't open image file");
            return false;
        }
    }
    mChannels = std::make_unique<DialectChannels>();
    std::string fault;
    if (!mChannels->prepare(mProgram, images, fault)) {
        const std::string& path =
            mConfiguration.mShadertoyFiles.empty() ? mConfiguration.mGlslViewerFile : mConfiguration.mShadertoyFiles.back();
        const std::string text = path + ": " + fault;
        platform::alert(text.c_str(), "Can't run shader");
        return false;
    }
    return true;
}

}  // namespace shader_plugin
