#include "isf/SizeExpression.h"

#include <muParser.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace isf {

namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// muparser's own, with $ so that "$WIDTH" is one name.
constexpr const char* kNameCharacters = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$";

bool hasNumber(InputType pType)
{
    return pType == InputType::Float || pType == InputType::Long || pType == InputType::Bool ||
           pType == InputType::Event;
}

bool isNameCharacter(char pCharacter)
{
    return (pCharacter >= 'a' && pCharacter <= 'z') || (pCharacter >= 'A' && pCharacter <= 'Z') ||
           (pCharacter >= '0' && pCharacter <= '9') || pCharacter == '_';
}

bool isRenderSize(std::string_view pName) { return pName == "WIDTH" || pName == "HEIGHT"; }

std::string quoted(std::string_view pText) { return "\"" + std::string(pText) + "\""; }

// The first $NAME in pText of an input that has no single number. Found in
// the text itself, since muparser stops at what follows it ("$where.x").
const Input* inputWithoutNumber(std::string_view pText, std::span<const Input> pInputs)
{
    for (std::size_t dollar = pText.find('$'); dollar != std::string_view::npos; dollar = pText.find('$', dollar + 1)) {
        std::size_t end = dollar + 1;
        while (end < pText.size() && isNameCharacter(pText[end])) ++end;
        const std::string_view name = pText.substr(dollar + 1, end - dollar - 1);
        if (isRenderSize(name)) continue;
        for (const Input& input : pInputs)
            if (input.mName == name && !hasNumber(input.mType)) return &input;
    }
    return nullptr;
}

std::string variablesOf(std::span<const Input> pInputs)
{
    std::string names = "$WIDTH, $HEIGHT";
    for (const Input& input : pInputs)
        if (hasNumber(input.mType) && !isRenderSize(input.mName)) names += ", $" + input.mName;
    return names;
}

std::string unknownNameReason(const std::string& pToken, int pCharacter, const mu::Parser& pParser,
                              std::span<const Input> pInputs)
{
    const std::string where = " (character " + std::to_string(pCharacter) + ")";
    if (pToken.starts_with('$'))
        return pToken + where + " is not a variable here; the variables are " + variablesOf(pInputs);
    if (pToken.empty() || !isNameCharacter(pToken.front()))
        return "it cannot read what starts at character " + std::to_string(pCharacter) + ", " + quoted(pToken);
    if (pParser.GetVar().count("$" + pToken) != 0)
        return pToken + where + " needs a $ before it: $" + pToken;
    if (pParser.GetFunDef().count(pToken) != 0)
        return pToken + where + " is a function: give it its arguments in parentheses, " + pToken + "(...)";
    return quoted(pToken) + where +
           " is no function or variable it knows; variables start with $ (" + variablesOf(pInputs) +
           "), and the functions include floor, ceil, round, min, max, abs, pow and sqrt";
}

// muparser's faults in the words of someone fixing the file: characters
// counted from 1, and what to do where the fault says it.
std::string reasonOf(const mu::Parser::exception_type& pError, const mu::Parser& pParser,
                     std::span<const Input> pInputs)
{
    std::string token = pError.GetToken();
    // muparser reads a copy of the formula with a blank at its end.
    while (!token.empty() && token.back() == ' ') token.pop_back();
    const int character = pError.GetPos() + 1;
    const std::string misplaced = quoted(token) + " at character " + std::to_string(character) + " is out of place: ";
    switch (pError.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN: return unknownNameReason(token, character, pParser, pInputs);
    case mu::ecUNEXPECTED_EOF: return "it ends too soon: an operand or a closing parenthesis is missing";
    case mu::ecMISSING_PARENS: return "a parenthesis is opened and never closed";
    case mu::ecUNEXPECTED_OPERATOR: return misplaced + "an operand is missing before it";
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR:
    case mu::ecUNEXPECTED_FUN: return misplaced + "an operator is missing before it";
    case mu::ecUNEXPECTED_PARENS:
        return misplaced + (token == ")" ? "no parenthesis is open there, or the pair holds nothing"
                                         : "an operator is missing before it");
    case mu::ecUNEXPECTED_ARG_SEP: return misplaced + "commas only separate the arguments of a function";
    case mu::ecTOO_MANY_PARAMS: return token + " is given too many arguments";
    case mu::ecTOO_FEW_PARAMS: return token + " is given too few arguments";
    default: return pError.GetMsg();
    }
}

}  // namespace

// Apart from the parser, the numbers it reads by address: the object
// moves, this does not.
struct SizeExpression::State {
    mu::Parser mParser;
    double mWidth = 0.0;
    double mHeight = 0.0;
    std::vector<double> mValues;      // one per input given, sized once
    std::vector<std::size_t> mReads;  // the inputs the formula names

    // Why pText cannot be used; empty when it can. Throws nothing but
    // bad_alloc.
    std::string read(std::string_view pText, std::span<const Input> pInputs);
};

std::string SizeExpression::State::read(std::string_view pText, std::span<const Input> pInputs)
{
    if (pText.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return "it is empty; give a number of pixels or a formula such as \"$WIDTH/2.0\"";
    if (const Input* input = inputWithoutNumber(pText, pInputs)) {
        const std::string type = typeWord(input->mType);
        return "$" + input->mName + " is " + (type.find_first_of("aeiou") == 0 ? "an " : "a ") + type +
               " input, which has no single number; a size can use float, long, bool and event inputs";
    }

    mValues.assign(pInputs.size(), 0.0);
    try {
        mParser.DefineNameChars(kNameCharacters);
        mParser.DefineFun("floor", +[](double pValue) { return std::floor(pValue); });
        mParser.DefineFun("ceil", +[](double pValue) { return std::ceil(pValue); });
        mParser.DefineFun("round", +[](double pValue) { return std::round(pValue); });
        mParser.DefineFun("pow", +[](double pBase, double pExponent) { return std::pow(pBase, pExponent); });
        for (std::size_t index = 0; index < pInputs.size(); ++index) {
            const Input& input = pInputs[index];
            if (!hasNumber(input.mType) || isRenderSize(input.mName)) continue;
            try {
                mParser.DefineVar("$" + input.mName, &mValues[index]);
            } catch (const mu::Parser::exception_type&) {
                // A name muparser cannot hold is one no formula can write
                // either: "$a-b" reads as $a minus b.
            }
        }
        mParser.DefineVar("$WIDTH", &mWidth);
        mParser.DefineVar("$HEIGHT", &mHeight);
        mParser.SetExpr(std::string(pText));
        mParser.Eval();
        if (mParser.GetNumResults() != 1)
            return "it gives " + std::to_string(mParser.GetNumResults()) +
                   " numbers, separated by commas; a size is one";
        // The inputs it reads, so that evaluate() copies only those: asked
        // after the first evaluation, whose faults are the true ones (this
        // question passes over unknown names and trips on what follows).
        // It parses the text anew, so the evaluation after it makes the
        // code that every later one runs.
        for (const auto& [name, address] : mParser.GetUsedVar())
            for (std::size_t index = 0; index < pInputs.size(); ++index)
                if (address == &mValues[index]) mReads.push_back(index);
        mParser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        return reasonOf(error, mParser, pInputs);
    }
    return {};
}

SizeExpression::SizeExpression(std::string_view pText, std::span<const Input> pInputs) noexcept
{
    try {
        auto state = std::make_unique<State>();
        std::string reason = state->read(pText, pInputs);
        if (reason.empty())
            mState = std::move(state);
        else
            mFault = "size expression " + quoted(pText) + ": " + reason;
    } catch (...) {
        mState.reset();
        mOutOfMemory = true;
    }
}

SizeExpression::~SizeExpression() = default;
SizeExpression::SizeExpression(SizeExpression&&) noexcept = default;
SizeExpression& SizeExpression::operator=(SizeExpression&&) noexcept = default;

std::string_view SizeExpression::fault() const noexcept
{
    if (mOutOfMemory) return "size expression: there was not enough memory to read it";
    return mFault;
}

double SizeExpression::evaluate(double pWidth, double pHeight, std::span<const double> pInputValues) noexcept
{
    if (!mState) return kNoNumber;
    State& state = *mState;
    state.mWidth = pWidth;
    state.mHeight = pHeight;
    for (const std::size_t index : state.mReads)
        state.mValues[index] = index < pInputValues.size() ? pInputValues[index] : 0.0;
    try {
        return state.mParser.Eval();
    } catch (...) {
        // muparser throws only on its own internal faults once a formula is read.
        return kNoNumber;
    }
}

BufferSize toBufferSize(double pValue, int pMaximum) noexcept
{
    const int maximum = pMaximum < 1 ? 1 : pMaximum;
    if (!std::isfinite(pValue)) return {1, SizeAdjustment::NoNumber};
    const double whole = std::floor(pValue);
    if (whole < 1.0) return {1, SizeAdjustment::RaisedToOne};
    if (whole > static_cast<double>(maximum)) return {maximum, SizeAdjustment::LoweredToMaximum};
    return {static_cast<int>(whole), SizeAdjustment::None};
}

}  // namespace isf
