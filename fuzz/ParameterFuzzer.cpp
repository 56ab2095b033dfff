// Arbitrary bytes as the text of plugin.parameter lines, one per line of
// the input (corpus/parameter/ holds such texts), put into an INI after a [plugin] header and read by the same
// configuration parser the plugin reads its file with. Checked on every
// input:
//   - an accepted file declares at most kMaxParameters parameters, each of
//     a known kind, with a finite MIN below a finite MAX, a width MAX - MIN
//     that a float holds, and its DEFAULT between them; a stepped one has
//     its steps from 0 to MAX and a label for each step or none;
//   - every name is a GLSL identifier of at most 16 characters (a color's
//     and point's parameters "NAME r", "NAME x" after it), taken by one
//     line only: no name or uniform twice, a shared uniform only within
//     one line's parameters;
//   - a refused file says so with the number of a line of the file;
//   - for lines that Boost takes as they are (no comment, quote, blank at
//     either end, control byte or '%'), the file is accepted exactly when
//     every line is accepted on its own, their parameters together are no
//     more than the limit and no name is taken twice, and then it declares
//     what the lines give on their own, in order; a refused file names the
//     line at fault.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "pack/ConfigFile.h"
#include "pack/ParameterDeclaration.h"

namespace {

using namespace pack;

constexpr std::string_view kHeader = "[plugin]\nid = FZPM\n";
constexpr std::size_t kHeaderLines = 2;

// The lines of pText; a line end at its very end ends the last line, as in
// a text file, rather than starting an empty one.
std::vector<std::string_view> splitLines(std::string_view pText)
{
    std::vector<std::string_view> lines;
    if (pText.ends_with('\n')) pText.remove_suffix(1);
    if (pText.empty()) return lines;
    for (std::size_t start = 0; start <= pText.size();) {
        const std::size_t end = std::min(pText.find('\n', start), pText.size());
        lines.push_back(pText.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What Boost hands over unchanged as a value: no comment, no enclosing
// quote, nothing it trims, no byte that ends or rejects a line, no '%'
// (which its messages treat apart).
bool takenAsItIs(std::string_view pLine)
{
    if (pLine.empty()) return true;
    if (pLine.front() == ' ' || pLine.front() == '\t' || pLine.back() == ' ' || pLine.back() == '\t') return false;
    for (const char c : pLine) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '#' || c == '"' || c == '\'' || c == '%' || byte == 0x7F || (byte < 0x20 && c != '\t')) return false;
    }
    return true;
}

bool finite(float pValue) { return std::isfinite(pValue); }

void checkDeclaration(const ParameterDeclaration& pParameter)
{
    fuzz::require(finite(pParameter.mMin) && finite(pParameter.mMax) && finite(pParameter.mDefault),
                  "an accepted parameter has a bound or default that is not finite");
    fuzz::require(pParameter.mMin < pParameter.mMax, "an accepted parameter's MIN is not below its MAX");
    fuzz::require(finite(pParameter.mMax - pParameter.mMin), "an accepted parameter's range is wider than a float");
    fuzz::require(pParameter.mMin <= pParameter.mDefault && pParameter.mDefault <= pParameter.mMax,
                  "an accepted parameter's DEFAULT is outside its range");
    fuzz::require(pParameter.mComponent < 4, "an accepted parameter sets a fifth component");
    const std::string& uniform = pParameter.uniformName();
    fuzz::require(!parameterNameFault(uniform).has_value(), "an accepted parameter's uniform is no name it may take");
    // A color's and point's: "NAME r" ... "NAME y", NAME cut so that the
    // whole fits the 16 characters a host shows.
    const std::string& name = pParameter.mName;
    const bool suffixed = name.size() >= 3 && name.size() <= kMaxParameterName && name[name.size() - 2] == ' ' &&
                          std::string_view("rgbaxy").find(name.back()) != std::string_view::npos &&
                          uniform.starts_with(name.substr(0, name.size() - 2));
    fuzz::require(name == uniform || suffixed,
                  "an accepted parameter's name is neither its uniform's nor that and a suffix");
    switch (pParameter.mKind) {
    case ParameterKind::Long: {
        const std::size_t steps = pParameter.mSteps.size();
        fuzz::require(steps >= 2 && pParameter.mMin == 0.0f && pParameter.mMax == static_cast<float>(steps - 1),
                      "a stepped parameter's range is not its steps'");
        fuzz::require(pParameter.mDefault == std::floor(pParameter.mDefault),
                      "a stepped parameter's default is no step");
        fuzz::require(pParameter.mStepLabels.empty() || pParameter.mStepLabels.size() == steps,
                      "a choice has not one label per step");
        break;
    }
    case ParameterKind::Float: case ParameterKind::Bool: case ParameterKind::Event: case ParameterKind::Red:
    case ParameterKind::Green: case ParameterKind::Blue: case ParameterKind::Alpha: case ParameterKind::XPos:
    case ParameterKind::YPos:
        fuzz::require(pParameter.mSteps.empty() && pParameter.mStepLabels.empty(), "an unstepped parameter has steps");
        break;
    default:
        fuzz::fail("an accepted parameter is of no known kind");
    }
}

void checkAccepted(const std::vector<ParameterDeclaration>& pParameters)
{
    fuzz::require(pParameters.size() <= kMaxParameters, "a file declared more parameters than the limit");
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> closedUniforms;  // of the lines before the current run
    for (std::size_t i = 0; i < pParameters.size(); ++i) {
        const ParameterDeclaration& parameter = pParameters[i];
        checkDeclaration(parameter);
        fuzz::require(names.insert(parameter.mName).second, "two accepted parameters have one name");
        const std::string& uniform = parameter.uniformName();
        if (i > 0 && pParameters[i - 1].uniformName() != uniform)
            closedUniforms.insert(pParameters[i - 1].uniformName());
        fuzz::require(closedUniforms.count(uniform) == 0, "two lines set one uniform");
    }
    for (const ParameterDeclaration& parameter : pParameters)
        if (parameter.mName != parameter.uniformName())
            fuzz::require(names.count(parameter.uniformName()) == 0, "a parameter is named as another's uniform");
}

// "line N" at the start, N a line of the file.
std::optional<std::size_t> leadingLineNumber(const std::string& pReason, std::size_t pLineCount)
{
    if (!pReason.starts_with("line ")) return std::nullopt;
    std::size_t at = 5;
    std::size_t number = 0;
    while (at < pReason.size() && at < 15 && pReason[at] >= '0' && pReason[at] <= '9')
        number = number * 10 + static_cast<std::size_t>(pReason[at++] - '0');
    if (at == 5 || number == 0 || number > pLineCount) return std::nullopt;
    return number;
}

// What the file must give when Boost takes every line as it is: the lines
// read one by one, as the plugin promises to read them.
struct Expected {
    std::vector<ParameterDeclaration> mParameters;
    std::optional<std::size_t> mRefusedLine;  // of the file
    std::unordered_set<std::string> mNamesBefore;  // names and uniforms of the lines before it
};

Expected expectedFrom(const std::vector<std::string_view>& pLines)
{
    Expected expected;
    // Boost refuses a key without a value before anything is read.
    for (std::size_t i = 0; i < pLines.size(); ++i)
        if (pLines[i].empty()) {
            expected.mRefusedLine = kHeaderLines + i + 1;
            return expected;
        }
    std::unordered_set<std::string>& names = expected.mNamesBefore;
    for (std::size_t i = 0; i < pLines.size(); ++i) {
        std::vector<ParameterDeclaration> declarations;
        bool refused = parseParameterLine(pLines[i], declarations).has_value() ||
                       expected.mParameters.size() + declarations.size() > kMaxParameters;
        for (const ParameterDeclaration& declaration : declarations)
            refused = refused || names.count(declaration.mName) != 0 || names.count(declaration.uniformName()) != 0;
        if (refused) {
            expected.mRefusedLine = kHeaderLines + i + 1;
            expected.mParameters.clear();
            return expected;
        }
        for (ParameterDeclaration& declaration : declarations) {
            names.insert(declaration.mName);
            names.insert(declaration.uniformName());
            expected.mParameters.push_back(std::move(declaration));
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::keepReportsOnStartingStderr();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    const std::vector<std::string_view> lines = splitLines({reinterpret_cast<const char*>(pData), pSize});
    std::string ini(kHeader);
    for (std::string_view line : lines) (ini += "parameter = ").append(line) += '\n';
    const std::size_t lineCount = kHeaderLines + lines.size();

    const ConfigurationResult result = parseConfiguration(ini);
    fuzz::require(result.mStatus != ConfigurationStatus::CannotOpen, "parsing text reported a file unopenable");
    std::optional<std::size_t> refusedLine;
    if (result.mStatus == ConfigurationStatus::Loaded) {
        fuzz::require(result.mRefusal.mReason.empty(), "an accepted file came with a reason");
        checkAccepted(result.mValues.mParameters);
    } else {
        fuzz::require(result.mValues == Configuration{}, "a refused file gave values of its own");
        refusedLine = leadingLineNumber(result.mRefusal.mReason, lineCount);
        // Boost's message cannot be given at all for a file with a '%' and
        // every byte that could stand in for it.
        if (!refusedLine && result.mRefusal.mReason != "a line breaks the rules of the file, but which one cannot be shown")
            fuzz::fail("a refused file's reason names no line of it: " + result.mRefusal.mReason);
    }

    for (std::string_view line : lines)
        if (!takenAsItIs(line)) return 0;
    const Expected expected = expectedFrom(lines);
    if (expected.mRefusedLine) {
        fuzz::require(result.mStatus == ConfigurationStatus::Rejected, "a file with a refused line was accepted");
        if (refusedLine != expected.mRefusedLine)
            fuzz::fail("the file was refused at another line than the one at fault (line " +
                       std::to_string(*expected.mRefusedLine) + "): " + result.mRefusal.mReason);
        // A name said to be declared twice was declared before.
        constexpr std::string_view kTwice = "' is declared twice";
        const std::size_t twice = result.mRefusal.mReason.find(kTwice);
        const std::size_t named = result.mRefusal.mReason.rfind("the name '", twice);
        if (twice != std::string::npos && named != std::string::npos &&
            expected.mNamesBefore.count(result.mRefusal.mReason.substr(named + 10, twice - named - 10)) == 0)
            fuzz::fail("a name said to be declared twice was not declared before: " + result.mRefusal.mReason);
    } else {
        if (result.mStatus != ConfigurationStatus::Loaded)
            fuzz::fail("a file whose lines are each accepted was refused: " + result.mRefusal.mReason);
        fuzz::require(result.mValues.mParameters == expected.mParameters,
                      "the file declares other parameters than its lines read one by one");
    }
    return 0;
}
