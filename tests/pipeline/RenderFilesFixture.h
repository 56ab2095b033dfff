// ffgl-host render run as a user runs it, over real files that FFmpeg's own
// tools make in a folder of the test's own, through the probe plugin passing
// its input through, so that what goes wrong is the host's.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../host/RunTool.h"

namespace render_test {

// 4 s of FFmpeg's test pattern at 25 fps, 100 frames, every one a key frame
// so that the damage of one packet stays in that frame; the output's name
// and options follow.
inline constexpr const char* kWhole =
    "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=4 -c:v libx264 -g 1 -bf 0 ";

// A shell command overwriting packet pPacket (from 1) of pFile's video with
// 'A's, in place. The fields are asked in the order ffprobe prints them
// whatever the order asked, so $1 is the size and $2 the offset.
inline std::string damagePacket(const std::string& pFile, int pPacket)
{
    return "set -- $(ffprobe -v error -select_streams v -show_entries packet=size,pos -of csv=p=0 '" + pFile +
           "' | sed -n " + std::to_string(pPacket) + "p | tr , ' ') && head -c $1 /dev/zero | tr '\\0' A | dd of='" +
           pFile + "' bs=1 seek=$2 conv=notrunc 2>/dev/null";
}

inline std::string bytesOf(const std::filesystem::path& pPath)
{
    std::ifstream in(pPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline ::testing::AssertionResult contains(const std::string& pText, const std::string& pPart)
{
    if (pText.find(pPart) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << pPart << "' is not in:\n" << pText;
}

class RenderFilesTest : public ::testing::Test {
protected:
    std::string file(const std::string& pName) const { return mDir.file(pName); }

    // pText with every "$DIR" replaced by the test's folder.
    std::string inFolder(std::string pText) const
    {
        for (std::size_t at = pText.find("$DIR"); at != std::string::npos; at = pText.find("$DIR", at))
            pText.replace(at, 4, mDir.path().string());
        return pText;
    }

    // pCommand with /bin/sh in the test's folder; its exit status.
    int shell(const std::string& pCommand) const
    {
        const int status = std::system(("cd '" + mDir.path().string() + "' && " + inFolder(pCommand)).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // render's command line through the probe, "$DIR" replaced.
    std::vector<std::string> renderArguments(const std::vector<std::string>& pArguments) const
    {
        std::vector<std::string> arguments = {FFGL_HOST_PATH, "render", PROBE_PATH, "-p", "Pass through=1", "--quiet"};
        for (const std::string& argument : pArguments) arguments.push_back(inFolder(argument));
        return arguments;
    }

    test_support::CommandRun render(const std::vector<std::string>& pArguments) const
    {
        return test_support::runCommand(renderArguments(pArguments));
    }

    // Every file and link below the folder: a file's bytes, a link's target.
    std::map<std::string, std::string> contents() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mDir.path())) {
            const std::string name = std::filesystem::relative(entry.path(), mDir.path()).string();
            if (entry.is_symlink())
                found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                found[name] = bytesOf(entry.path());
        }
        return found;
    }

    // The names whose bytes differ between pBefore and pAfter, or that only
    // one has: a short message instead of two folders' bytes.
    static std::vector<std::string> changes(const std::map<std::string, std::string>& pBefore,
                                            const std::map<std::string, std::string>& pAfter)
    {
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : pBefore)
            if (!pAfter.contains(name) || pAfter.at(name) != bytes) changed.push_back(name);
        for (const auto& [name, bytes] : pAfter)
            if (!pBefore.contains(name)) changed.push_back(name + " (new)");
        return changed;
    }

    // What render left of its temporary files (.NAME.partial-XXXXXX).
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> left;
        for (const auto& [name, bytes] : contents())
            if (name.find(".partial-") != std::string::npos) left.push_back(name);
        return left;
    }

    test_support::ScratchFolder mDir;
};

}  // namespace render_test
