/*
 * Creates a scratch folder, makes it the current directory and fills it with test files, pack
 * files and copies of the DLL. Relative targets are resolved against the stored path, not the
 * current directory. The destructor restores the previous directory.
 */
#include "ScratchFolder.h"

#include <windows.h>

#include <fstream>
#include <stdexcept>

namespace windows_test {
namespace fs = std::filesystem;

// For example, /tmp/a.dll becomes Z:\tmp\a.dll.
fs::path fromUnixPath(const std::string& pUnixPath) { return fs::path("Z:" + pUnixPath).make_preferred(); }

ScratchFolder::ScratchFolder() : mPrevious(fs::current_path())
{
    static int sCount = 0;
    mPath = fs::temp_directory_path() /
            ("shadeweaver-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount));
    // The process id and counter keep live folders apart; this clears leftovers of an earlier
    // process with the same id.
    fs::remove_all(mPath);
    fs::create_directories(mPath);
    fs::current_path(mPath);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Left first, since Windows does not remove a current directory; error codes keep the
    // destructor from throwing.
    fs::current_path(mPrevious, ignored);
    fs::remove_all(mPath, ignored);
}

void ScratchFolder::write(const std::string& pRelative, const std::string& pContent) const
{
    const fs::path file = (mPath / pRelative).make_preferred();
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << pContent;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ScratchFolder::copyFromPack(const std::string& pRelative, const std::string& pBelow) const
{
    // Drops the leading folder: shaders/glsl/invert.frag is read from glsl/invert.frag below the
    // pack, while the target keeps the whole path.
    const fs::path from = (fromUnixPath(SHADER_PACK_DIR) / fs::path(pRelative).lexically_relative("shaders")).make_preferred();
    const fs::path to = (mPath / pBelow / pRelative).make_preferred();
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string ScratchFolder::copyPlugin(const std::string& pRelative) const
{
    const fs::path to = (mPath / pRelative).make_preferred();
    fs::create_directories(to.parent_path());
    fs::copy_file(fromUnixPath(PLUGIN_PATH), to, fs::copy_options::overwrite_existing);
    return to.string();
}

void ScratchFolder::copyShaderCheckHelper(const std::string& pFolder) const
{
    const fs::path from = fromUnixPath(SHADER_CHECK_PATH);
    // Unlike the other copies, this creates no folder, so pFolder must already exist.
    fs::copy_file(from, (mPath / pFolder / from.filename()).make_preferred(), fs::copy_options::overwrite_existing);
}

}  // namespace windows_test
