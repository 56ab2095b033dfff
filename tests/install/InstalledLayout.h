// What an install of the project must hold, derived from the source tree so
// that a new effect or shader is expected without editing the test: the
// plugin folder (the library, one copy per pack INI, shaders/ as in the
// source), the host tool, its manual page and the documents. Nothing else
// may be there.
#pragma once

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace install_test {

// Every regular file below pRoot, as paths relative to it.
inline std::set<std::string> filesBelow(const std::filesystem::path& pRoot)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pRoot))
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(pRoot).string());
    return files;
}

inline std::set<std::string> expectedLayout()
{
    const std::filesystem::path source = SOURCE_DIR;
    std::set<std::string> files = {
        "bin/ffgl-host",
        "lib/ffgl/shadeweaver-shader-check",  // beside the library, where it looks for its helper
        "share/doc/shadeweavergl/README.md",
        "share/doc/shadeweavergl/changelog.gz",
        "share/doc/shadeweavergl/copyright",  // Debian's machine-readable form
        "share/man/man1/ffgl-host.1.gz",
        "share/doc/shadeweavergl/examples/sample.png",
    };
    // The README's pages of internals, beside it as it links them.
    for (const auto& entry : std::filesystem::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            files.insert("share/doc/shadeweavergl/docs/" + entry.path().filename().string());
#ifdef SHADEWEAVER_GST_PLUGIN
    files.insert(SHADEWEAVER_GST_PLUGIN);  // the GStreamer elements, where tests/gst/CMakeLists.txt says
#endif
    for (const auto& entry : std::filesystem::directory_iterator(source / "shaders"))
        if (entry.path().extension() == ".ini") {
            files.insert("lib/ffgl/" + entry.path().stem().string() + ".so");
            files.insert("lib/ffgl/shaders/" + entry.path().filename().string());
        }
    for (const auto& entry : std::filesystem::directory_iterator(source / "shaders" / "glsl"))
        files.insert("lib/ffgl/shaders/glsl/" + entry.path().filename().string());
    // The pack's ISF files, one folder each.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "shaders" / "isf"))
        if (entry.is_regular_file())
            files.insert("lib/ffgl/shaders/isf/" +
                         entry.path().lexically_relative(source / "shaders" / "isf").generic_string());
    return files;
}

inline std::vector<std::string> packEffects()
{
    std::vector<std::string> effects;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOURCE_DIR) / "shaders"))
        if (entry.path().extension() == ".ini") effects.push_back(entry.path().stem().string());
    return effects;
}

// The names of an ELF file's sections; empty when it is no 64-bit ELF file.
inline std::set<std::string> elfSections(const std::filesystem::path& pFile)
{
    std::ifstream in(pFile, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header) return names;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
    auto section = [&](std::size_t pIndex) {
        Elf64_Shdr entry{};
        const std::size_t at = header.e_shoff + pIndex * sizeof entry;
        if (at + sizeof entry <= bytes.size()) std::memcpy(&entry, bytes.data() + at, sizeof entry);
        return entry;
    };
    const Elf64_Shdr strings = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const std::size_t at = strings.sh_offset + section(i).sh_name;
        if (at < bytes.size()) names.insert(std::string(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at)));
    }
    return names;
}

}  // namespace install_test
