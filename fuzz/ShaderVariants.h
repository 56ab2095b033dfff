// What the plugMain fuzzer's instances are built from: one INI naming a
// vertex and a fragment file, and a table of fragment files that either
// build or fail in each of the ways the plugin reports. The files are read
// again for every instance, so switching the variant between calls changes
// what the next code 18 finds.
#pragma once

#include <cstddef>
#include <string>

namespace fuzz {

struct ShaderVariant {
    const char* mName;
    bool mBuilds;
    const char* mFailureCaption;  // the one alert a failed build shows; null when it builds
};

constexpr const char* kFragmentPath = "effect.frag";  // as the INI names it

// Writes the INI at pIniPath and the vertex file it names.
void writeShaderPack(const std::string& pIniPath);

std::size_t shaderVariantCount();
// Puts variant pIndex (taken modulo the count) in place of the fragment
// file and returns it.
const ShaderVariant& installShaderVariant(std::size_t pIndex);

}  // namespace fuzz
