// A parameter the INI declares for its shaders, one `plugin.parameter` line
// each: KIND NAME [DEFAULT [MIN MAX]], the numbers in the shader's units.
// The host sees it as a FreeFrame parameter with a normalised value; the
// shader gets MIN + value x (MAX - MIN) in the uniform of the same name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Long is a choice among steps, which only an ISF file declares.
enum class ParameterKind { Float, Bool, Event, Red, Green, Blue, Alpha, XPos, YPos, Long };

struct ParameterDeclaration {
    ParameterKind mKind = ParameterKind::Float;
    std::string mName;  // what hosts show; for an INI's, a GLSL identifier of at most 16 characters
    float mDefault = 0.0f;
    float mMin = 0.0f;
    float mMax = 1.0f;

    // The uniform the parameter sets when it is not mName, and which of its
    // components: an ISF point sets x and y of one vec2, a colour r, g, b
    // and a of one vec4, each from a parameter of its own.
    std::string mUniform;
    std::uint8_t mComponent = 0;
    // A Long's steps: the int uniform gets mSteps[i] for the step i that
    // the value from mMin = 0 to mMax = steps - 1 rounds to; code 7 shows
    // mStepLabels[i] where there is one.
    std::vector<int> mSteps;
    std::vector<std::string> mStepLabels;
    // A position whose range is the render size in pixels: the value from 0
    // to 1 times the viewport's width or height.
    bool mInPixels = false;

    const std::string& uniformName() const { return mUniform.empty() ? mName : mUniform; }

    bool operator==(const ParameterDeclaration&) const = default;
};

// The longest name a host shows.
inline constexpr std::size_t kMaxParameterName = 16;

// The most parameters an INI may declare (a color counts four, a point two).
// Hosts show a few dozen at most; the bound keeps a file of thousands of
// lines from making the host's first call slow.
inline constexpr std::size_t kMaxParameters = 256;

// Reads one declaration. Returns the reason it is refused, in words a shader
// author can act on, or nothing when pDeclaration was filled.
std::optional<std::string> parseParameterDeclaration(std::string_view pText, ParameterDeclaration& pDeclaration);

// Reads one plugin.parameter line into the parameters it gives: one for
// the kinds above and for int and choice (a Long, stepped), four for color
// (red, green, blue, alpha of one vec4), two for point (xpos and ypos of
// one vec2), named "NAME r" ... and "NAME x", "NAME y". Returns the reason
// it is refused, or nothing when pDeclarations was filled.
std::optional<std::string> parseParameterLine(std::string_view pText, std::vector<ParameterDeclaration>& pDeclarations);

// Why pName cannot be a parameter's (or a color's or point's) name, or
// nothing.
std::optional<std::string> parameterNameFault(std::string_view pName);

// Letters, digits and '_', not starting with a digit: a name GLSL takes.
bool isGlslIdentifier(std::string_view pName);

// A display name: pBase cut at a character boundary so that pSuffix (" x")
// fits in 16 bytes after it.
std::string parameterName(const std::string& pBase, const std::string& pSuffix);

}  // namespace pack
