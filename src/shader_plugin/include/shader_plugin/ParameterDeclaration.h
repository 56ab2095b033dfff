// A parameter the INI declares for its shaders, one `plugin.parameter` line
// each: KIND NAME [DEFAULT [MIN MAX]], the numbers in the shader's units.
// The host sees it as a FreeFrame parameter with a normalised value; the
// shader gets MIN + value x (MAX - MIN) in the uniform of the same name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shader_plugin {

enum class ParameterKind { Float, Bool, Event, Red, Green, Blue, Alpha, XPos, YPos };

struct ParameterDeclaration {
    ParameterKind mKind = ParameterKind::Float;
    std::string mName;  // a GLSL identifier of at most 16 characters
    float mDefault = 0.0f;
    float mMin = 0.0f;
    float mMax = 1.0f;

    bool operator==(const ParameterDeclaration&) const = default;
};

// The longest name a host shows.
inline constexpr std::size_t kMaxParameterName = 16;

// Reads one declaration. Returns the reason it is refused, in words a shader
// author can act on, or nothing when pDeclaration was filled.
std::optional<std::string> parseParameterDeclaration(std::string_view pText, ParameterDeclaration& pDeclaration);

// The FreeFrame parameter type that hosts see for a kind.
std::uint32_t freeFrameTypeOf(ParameterKind pKind);

// The word for a kind in the INI ("float", "xpos"...).
const char* kindWord(ParameterKind pKind);

// True for names that the plugin sets itself (TIME, iResolution...): a
// parameter may not take them.
bool isBuiltInUniformName(std::string_view pName);

}  // namespace shader_plugin
