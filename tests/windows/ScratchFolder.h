// A fresh folder under the Windows temporary folder that is the process's
// current directory while it lives, as a host's folder would be: the plugin
// resolves .\shaders\ against it. Removed again, with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace windows_test {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // pRelative uses '/' or '\'; folders on the way are created.
    void write(const std::string& pRelative, const std::string& pContent) const;
    // A file of the example pack (shaders/ of the source tree), to the same
    // place below this folder, or below pBelow in it: "shaders/Invert.ini",
    // "shaders/glsl/invert.frag".
    void copyFromPack(const std::string& pRelative, const std::string& pBelow = "") const;
    // The built DLL copied to pRelative; answers the copy's full Windows path.
    std::string copyPlugin(const std::string& pRelative) const;
    // The shader check's helper, into pFolder (relative), where copies of the
    // DLL placed there find it.
    void copyShaderCheckHelper(const std::string& pFolder = ".") const;

private:
    std::filesystem::path mPath;
    std::filesystem::path mPrevious;
};

// A path of the Linux side as Wine's drive Z: shows it.
std::filesystem::path fromUnixPath(const std::string& pUnixPath);

}  // namespace windows_test
