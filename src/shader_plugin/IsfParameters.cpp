/*
 * Turns the inputs of an ISF header into the parameter declarations a host is shown. Each input
 * has its name checked and then gives, by its type, one declaration, two for a point, four for a
 * colour, or none for images and audio. The declarations of one input share its uniform and differ
 * in their component. Numbers from the header pass through helpers that fill in missing values and
 * put the range in order before a declaration is stored.
 */
#include "shader_plugin/IsfParameters.h"

#include <algorithm>
#include <cmath>

#include "pack/BuiltInNames.h"

namespace shader_plugin {
namespace {

// Lets the header give fewer numbers than a type has components: a colour DEFAULT of three numbers
// takes its alpha from the fallback. Infinities and NaN are replaced in the same way.
float valueAt(const std::vector<double>& pValues, std::size_t pIndex, float pFallback)
{
    if (pIndex >= pValues.size() || !std::isfinite(pValues[pIndex])) return pFallback;
    return static_cast<float>(pValues[pIndex]);
}

pack::ParameterDeclaration declare(pack::ParameterKind pKind, std::string pName, const isf::Input& pInput,
                                   std::uint8_t pComponent)
{
    pack::ParameterDeclaration declaration;
    declaration.mKind = pKind;
    declaration.mName = std::move(pName);
    // The uniform is always the input's NAME, while the shown name may come from its LABEL.
    declaration.mUniform = pInput.mName;
    declaration.mComponent = pComponent;
    return declaration;
}

// MIN and MAX as a range hosts can step through: MIN below MAX, and a
// DEFAULT inside them.
void setRange(pack::ParameterDeclaration& pDeclaration, float pMin, float pMax, float pDefault)
{
    // Bounds of 5 and 2 become 2 and 5, and equal bounds of 3 become 3 and 4. The order has to be
    // settled before the clamp, which is undefined when its low bound is above its high one.
    if (pMax < pMin) std::swap(pMin, pMax);
    if (!(pMax > pMin)) pMax = pMin + 1.0f;
    pDeclaration.mMin = pMin;
    pDeclaration.mMax = pMax;
    pDeclaration.mDefault = std::clamp(pDefault, pMin, pMax);
}

// A long's steps: VALUES, else the integers from MIN to MAX, else one per
// label; at least one.
void setSteps(pack::ParameterDeclaration& pDeclaration, const isf::Input& pInput)
{
    std::vector<int> steps = pInput.mValues;
    if (steps.empty() && !pInput.mMin.empty() && !pInput.mMax.empty()) {
        // Within what an int uniform holds.
        const double low = std::max(std::ceil(std::min(pInput.mMin[0], pInput.mMax[0])), -2147483648.0);
        // MIN 0.5 and MAX 3.2 give the steps 1, 2 and 3. Bounds with no integer between them, such
        // as 0.2 and 0.8, give low 1 and high 0, so the list stays empty and the labels decide.
        // The loop stops at 4096 steps, however wide the range.
        const double high = std::min(std::floor(std::max(pInput.mMin[0], pInput.mMax[0])), 2147483647.0);
        for (double v = low; v <= high && steps.size() < 4096; v += 1.0) steps.push_back(static_cast<int>(v));
    }
    if (steps.empty())
        for (std::size_t i = 0; i < std::max<std::size_t>(pInput.mLabels.size(), 1); ++i)
            steps.push_back(static_cast<int>(i));
    // The parameter holds an index into the steps, not the value itself. VALUES 10, 20, 30 with
    // DEFAULT 20 give index 1 in a range from 0 to 2; a default that is not among the steps gives
    // index 0.
    const int wanted = static_cast<int>(std::lround(valueAt(pInput.mDefault, 0, static_cast<float>(steps.front()))));
    const auto found = std::find(steps.begin(), steps.end(), wanted);
    const float index = found == steps.end() ? 0.0f : static_cast<float>(found - steps.begin());
    setRange(pDeclaration, 0.0f, static_cast<float>(std::max<std::size_t>(steps.size(), 2) - 1), index);
    pDeclaration.mStepLabels = pInput.mLabels;
    // Labels beyond the last step are dropped; when there are fewer labels than steps, the later
    // steps have none.
    pDeclaration.mStepLabels.resize(std::min(pInput.mLabels.size(), steps.size()));
    pDeclaration.mSteps = std::move(steps);
}

}  // namespace

// Returns the reason when an input can't be used, and nothing on success. After a failure
// pParameters holds only the declarations made before the faulty input.
std::optional<std::string> isfParameters(const isf::Document& pDocument,
                                         std::vector<pack::ParameterDeclaration>& pParameters)
{
    using isf::InputType;
    pParameters.clear();
    for (const isf::Input& input : pDocument.mInputs) {
        if (!pack::isGlslIdentifier(input.mName) || input.mName.starts_with("gl_"))
            return "input '" + input.mName +
                   "': its NAME is not a name a shader can use (letters, digits and '_', not starting with a digit "
                   "or gl_)";
        if (pack::isBuiltInUniformName(input.mName))
            return "input '" + input.mName + "': its NAME is a uniform the plugin sets itself; choose another";
        const std::string& base = input.mLabel.empty() ? input.mName : input.mLabel;
        switch (input.mType) {
        case InputType::Float: {
            pack::ParameterDeclaration declaration =
                declare(pack::ParameterKind::Float, pack::parameterName(base, ""), input, 0);
            // A missing DEFAULT falls back to MIN. With MIN 2 alone, the bounds 2 and 1 are
            // swapped to 1 and 2, and the default is 2.
            const float min = valueAt(input.mMin, 0, 0.0f);
            setRange(declaration, min, valueAt(input.mMax, 0, 1.0f), valueAt(input.mDefault, 0, min));
            pParameters.push_back(std::move(declaration));
            break;
        }
        case InputType::Bool:
        case InputType::Event: {
            const bool event = input.mType == InputType::Event;
            pack::ParameterDeclaration declaration =
                declare(event ? pack::ParameterKind::Event : pack::ParameterKind::Bool, pack::parameterName(base, ""),
                        input, 0);
            // An event starts at 0 whatever its DEFAULT says; a bool is on only when its DEFAULT
            // is above 0.5.
            setRange(declaration, 0.0f, 1.0f, event ? 0.0f : (valueAt(input.mDefault, 0, 0.0f) > 0.5f ? 1.0f : 0.0f));
            pParameters.push_back(std::move(declaration));
            break;
        }
        case InputType::Long: {
            pack::ParameterDeclaration declaration =
                declare(pack::ParameterKind::Long, pack::parameterName(base, ""), input, 0);
            setSteps(declaration, input);
            pParameters.push_back(std::move(declaration));
            break;
        }
        case InputType::Point2D: {
            // Both bounds need two numbers each; otherwise the point counts as given in pixels,
            // and a bound that is present is not used.
            const bool inPixels = input.mMin.size() < 2 || input.mMax.size() < 2;
            for (std::uint8_t c = 0; c < 2; ++c) {
                pack::ParameterDeclaration declaration =
                    declare(c == 0 ? pack::ParameterKind::XPos : pack::ParameterKind::YPos,
                            pack::parameterName(base, c == 0 ? " x" : " y"), input, c);
                // In pixels, the default is divided by the nominal size of its axis, so half that
                // size gives 0.5 and anything beyond it is clamped to 1.
                const float fallback = valueAt(input.mDefault, c, 0.0f);
                if (inPixels) {
                    // The value from 0 to 1 spans the render size.
                    setRange(declaration, 0.0f, 1.0f, fallback / kNominalRenderSize[c]);
                    declaration.mInPixels = true;
                } else {
                    setRange(declaration, valueAt(input.mMin, c, 0.0f), valueAt(input.mMax, c, 1.0f), fallback);
                }
                pParameters.push_back(std::move(declaration));
            }
            break;
        }
        case InputType::Color: {
            constexpr pack::ParameterKind kinds[4] = {pack::ParameterKind::Red, pack::ParameterKind::Green,
                                                      pack::ParameterKind::Blue, pack::ParameterKind::Alpha};
            constexpr const char* suffixes[4] = {" r", " g", " b", " a"};
            // A colour without a DEFAULT is opaque black.
            constexpr float fallbacks[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (std::uint8_t c = 0; c < 4; ++c) {
                pack::ParameterDeclaration declaration =
                    declare(kinds[c], pack::parameterName(base, suffixes[c]), input, c);
                setRange(declaration, valueAt(input.mMin, c, 0.0f), valueAt(input.mMax, c, 1.0f),
                         valueAt(input.mDefault, c, fallbacks[c]));
                pParameters.push_back(std::move(declaration));
            }
            break;
        }
        // These reach the shader as textures, so there is no value for a host to set.
        case InputType::Image:
        case InputType::Audio:
        case InputType::AudioFFT:
            break;
        }
    }
    return std::nullopt;
}

}  // namespace shader_plugin
