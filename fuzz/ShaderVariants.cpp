/*
 * Keeps a table of fragment shader sources with the outcome expected of each and puts one at a
 * time on disk for a plugin to load. The INI and vertex file are written once by writeShaderPack;
 * installShaderVariant then swaps the fragment file beside them. Both use relative names, so the
 * current directory must not change between the calls.
 */
#include "ShaderVariants.h"

#include <filesystem>
#include <iterator>
#include <string_view>

#include "FuzzSupport.h"

namespace fuzz {
namespace {

struct VariantSource {
    ShaderVariant mVariant;
    const char* mSource;  // null: no file at all; "/": a directory in its place
};

const VariantSource kVariants[] = {
    {{"pass", true, nullptr},
     "#version 120\nuniform sampler2D t;\nvoid main() { gl_FragColor = texture2D(t, gl_TexCoord[0].st); }\n"},
    {{"invert", true, nullptr},
     "#version 120\nuniform sampler2D t;\n"
     "void main() { vec4 c = texture2D(t, gl_TexCoord[0].st); gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n"},
    {{"compile error", false, kFragmentPath}, "#version 120\nvoid main() { gl_FragColor = undeclared; }\n"},
    {{"empty file", false, kFragmentPath}, ""},
    {{"link error", false, "Linker Error"}, "#version 120\nvec4 missing();\nvoid main() { gl_FragColor = missing(); }\n"},
    {{"missing file", false, "Can't open shader file"}, nullptr},
    {{"directory", false, "Can't open shader file"}, "/"},
};

}  // namespace

void writeShaderPack(const std::string& pIniPath)
{
    writeFileBytes(pIniPath,
                   "[plugin]\nid = FUZZ\nname = plugMain fuzzer\n"
                   "[shader]\nvertex = quad.vert\nfragment = " + std::string(kFragmentPath) + "\n");
    writeFileBytes("quad.vert",
                   "#version 120\nvoid main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n");
}

std::size_t shaderVariantCount() { return std::size(kVariants); }

const ShaderVariant& installShaderVariant(std::size_t pIndex)
{
    // With 7 entries, 9 % 7 picks index 2, the compile error.
    const VariantSource& chosen = kVariants[pIndex % std::size(kVariants)];
    // The last variant may have left a directory, which cannot be opened for writing as a file,
    // and the missing-file variant needs nothing here. An absent path is no error for remove_all.
    std::filesystem::remove_all(kFragmentPath);
    if (chosen.mSource == nullptr) return chosen.mVariant;
    if (std::string_view(chosen.mSource) == "/")
        std::filesystem::create_directory(kFragmentPath);
    else
        writeFileBytes(kFragmentPath, chosen.mSource);
    return chosen.mVariant;
}

}  // namespace fuzz
