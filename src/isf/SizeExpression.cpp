/*
 * Reads a size formula such as "$WIDTH/2.0" once and then evaluates it as often as wanted. The
 * constructor splits the text into tokens and parses them by recursive descent, appending each
 * operator after its operands, so the steps come out in postfix order. A reading error is thrown
 * as a Fault and caught in the constructor, which keeps its text and leaves the object without a
 * State. evaluate runs the steps on a stack sized while reading, and toBufferSize turns a result
 * into a whole size within limits. Input values are found by position, so they must come in the
 * order of the inputs given to the constructor.
 */
#include "isf/SizeExpression.h"
#include "GlslCharacters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace isf {
namespace {

constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

bool hasNumber(InputType pType)
{
    return pType == InputType::Float || pType == InputType::Long || pType == InputType::Bool ||
           pType == InputType::Event;
}

// These names win over inputs: primary tests them first, so an input called WIDTH cannot be
// reached as $WIDTH, and the helpers below skip such an input too.
bool isRenderSize(std::string_view pName) { return pName == "WIDTH" || pName == "HEIGHT"; }

// Appended rather than "\"" + std::string(...), which GCC 12 at -O2 takes
// for a copy that may overlap itself (-Wrestrict).
std::string quoted(std::string_view pText)
{
    std::string text(1, '"');
    text.append(pText);
    text.push_back('"');
    return text;
}

// The first $NAME in pText of an input that has no single number.
const Input* inputWithoutNumber(std::string_view pText, std::span<const Input> pInputs)
{
    // Searches the raw text, not tokens, so this is found even in a formula with a syntax error.
    // In "$WIDTH+$tex" the first name is skipped, and tex is returned if it is, say, an image
    // input.
    for (std::size_t dollar = pText.find('$'); dollar != std::string_view::npos; dollar = pText.find('$', dollar + 1)) {
        std::size_t end = dollar + 1;
        while (end < pText.size() && isIdentifierPart(pText[end])) ++end;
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

enum class Function { Floor, Ceil, Round, Abs, Sqrt, Min, Max, Pow };

struct FunctionEntry {
    const char* mName;
    Function mFunction;
    // Must be at least 1: deepestStack subtracts mArguments - 1 in an unsigned type, and run puts
    // a call's result in the slot of its first argument.
    int mLeast;  // arguments
    int mMost;
};

constexpr FunctionEntry kFunctions[] = {
    {"floor", Function::Floor, 1, 1}, {"ceil", Function::Ceil, 1, 1}, {"round", Function::Round, 1, 1},
    {"abs", Function::Abs, 1, 1},     {"sqrt", Function::Sqrt, 1, 1}, {"min", Function::Min, 1, 64},
    {"max", Function::Max, 1, 64},    {"pow", Function::Pow, 2, 2},
};

const FunctionEntry* findFunction(std::string_view pName)
{
    for (const FunctionEntry& entry : kFunctions)
        if (pName == entry.mName) return &entry;
    return nullptr;
}

enum class TokenKind { Number, Variable, Name, Operator, Open, Close, Comma, End };

// mText is a view into the formula, so a token is good only while that text lives. Steps and
// faults keep no such view.
struct Token {
    TokenKind mKind = TokenKind::End;
    std::string_view mText;
    int mCharacter = 0;  // from 1
    double mNumber = 0.0;
};

// A formula is told as a fault: the text to show, and nothing else.
struct Fault {
    std::string mReason;
};

// Gives one token of lookahead: next() shows what comes, take() consumes it. The constructor reads
// the first token, so making a Tokens can already throw a Fault.
class Tokens {
public:
    explicit Tokens(std::string_view pText) : mText(pText) { advance(); }

    const Token& next() const { return mNext; }

    // Returns a copy, because advance overwrites mNext. Taking a good token can throw the Fault of
    // an unreadable one after it.
    Token take()
    {
        Token taken = mNext;
        advance();
        return taken;
    }

private:
    void advance()
    {
        while (mAt < mText.size() && (mText[mAt] == ' ' || mText[mAt] == '\t' || mText[mAt] == '\r' || mText[mAt] == '\n'))
            ++mAt;
        Token token;
        token.mCharacter = static_cast<int>(mAt) + 1;
        if (mAt >= mText.size()) {
            mNext = token;
            return;
        }
        const char c = mText[mAt];
        const std::size_t start = mAt;
        // A full stop counts only with a digit after it, so from_chars has at least one character
        // to read and the scan moves on.
        if (isDigit(c) || (c == '.' && mAt + 1 < mText.size() && isDigit(mText[mAt + 1]))) {
            // from_chars, unlike strtod, reads a full stop whatever locale
            // the host set.
            const char* end = mText.data() + mText.size();
            const auto [stop, error] = std::from_chars(mText.data() + mAt, end, token.mNumber);
            const std::string_view read = mText.substr(mAt, static_cast<std::size_t>(stop - (mText.data() + mAt)));
            // from_chars leaves mNumber untouched here, so a value must be chosen: 1e-999 becomes
            // 0 and 1e999 becomes infinity.
            if (error == std::errc::result_out_of_range)  // as strtod gives it: 0 below the range, HUGE_VAL above
                token.mNumber = read.find("e-") != std::string_view::npos || read.find("E-") != std::string_view::npos
                                    ? 0.0
                                    : HUGE_VAL;
            mAt += read.size();
            token.mKind = TokenKind::Number;
        } else if (c == '$' || isIdentifierStart(c)) {
            ++mAt;
            while (mAt < mText.size() && isIdentifierPart(mText[mAt])) ++mAt;
            token.mKind = c == '$' ? TokenKind::Variable : TokenKind::Name;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
            ++mAt;
            token.mKind = TokenKind::Operator;
        } else if (c == '(' || c == ')' || c == ',') {
            ++mAt;
            token.mKind = c == '(' ? TokenKind::Open : c == ')' ? TokenKind::Close : TokenKind::Comma;
        } else {
            std::string_view rest = mText.substr(mAt);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
            throw Fault{"it cannot read what starts at character " + std::to_string(mAt + 1) + ", " + quoted(rest)};
        }
        token.mText = mText.substr(start, mAt - start);
        mNext = token;
    }

    std::string_view mText;
    std::size_t mAt = 0;
    Token mNext;
};

}  // namespace

// A formula read into the steps of a stack machine, and the stack it runs
// on, made once: evaluating allocates nothing and cannot fail.
struct SizeExpression::State {
    enum class Op { Number, Width, Height, Input, Add, Subtract, Multiply, Divide, Power, Negate, Call };
    struct Step {
        Op mOp;
        double mNumber = 0.0;
        std::size_t mIndex = 0;  // the input's, for Input
        Function mFunction = Function::Floor;
        int mArguments = 0;
    };
    std::vector<Step> mSteps;
    // Sized by read and never resized by run, which is why run can be noexcept. Since run writes
    // to it, one expression must not be evaluated by two threads at once.
    std::vector<double> mStack;

    void read(std::string_view pText, std::span<const Input> pInputs);
    double run(double pWidth, double pHeight, std::span<const double> pValues) noexcept;

private:
    // Ordered from loosest to tightest binding: each method reads its operands through the next,
    // and primary returns to expression for parentheses and arguments. Each one's steps leave
    // exactly one more value on the stack.
    void expression(Tokens& pTokens, std::span<const Input> pInputs);
    void term(Tokens& pTokens, std::span<const Input> pInputs);
    void unary(Tokens& pTokens, std::span<const Input> pInputs);
    void power(Tokens& pTokens, std::span<const Input> pInputs);
    void primary(Tokens& pTokens, std::span<const Input> pInputs);
    std::size_t deepestStack() const;
};

namespace {

// End comes first because its token has no text to quote. pWhy is not shown then, so primary can
// pass an empty one.
[[noreturn]] void outOfPlace(const Token& pToken, const char* pWhy)
{
    if (pToken.mKind == TokenKind::End) throw Fault{"it ends too soon: an operand or a closing parenthesis is missing"};
    throw Fault{quoted(pToken.mText) + " at character " + std::to_string(pToken.mCharacter) + " is out of place: " + pWhy};
}

}  // namespace

void SizeExpression::State::read(std::string_view pText, std::span<const Input> pInputs)
{
    Tokens tokens(pText);
    int results = 0;
    // Commas outside a function are read through, so that the fault can give the count: "640, 480"
    // ends with results at 2.
    while (true) {
        expression(tokens, pInputs);
        ++results;
        if (tokens.next().mKind != TokenKind::Comma) break;
        tokens.take();
    }
    // expression stops at the first token it cannot use, and that token decides the fault: "2)"
    // stops at a parenthesis nobody opened, "2 3" at a number with no operator before it.
    const Token& rest = tokens.next();
    if (rest.mKind == TokenKind::Close) outOfPlace(rest, "no parenthesis is open there, or the pair holds nothing");
    if (rest.mKind != TokenKind::End) outOfPlace(rest, "an operator is missing before it");
    if (results != 1)
        throw Fault{"it gives " + std::to_string(results) + " numbers, separated by commas; a size is one"};
    // Must come after the last step is pushed, since run relies on this size without checking it.
    mStack.assign(deepestStack(), 0.0);
}

// The loop groups operators of equal rank from the left: 8-3-2 becomes 8 3 Subtract 2 Subtract,
// which is 3. The step is pushed after the right operand because run needs both values on the
// stack.
void SizeExpression::State::expression(Tokens& pTokens, std::span<const Input> pInputs)
{
    term(pTokens, pInputs);
    while (pTokens.next().mKind == TokenKind::Operator && (pTokens.next().mText == "+" || pTokens.next().mText == "-")) {
        const bool add = pTokens.take().mText == "+";
        term(pTokens, pInputs);
        mSteps.push_back({add ? Op::Add : Op::Subtract});
    }
}

// Binds tighter than expression, so 2+3*4 becomes 2 3 4 Multiply Add, which is 14. Division by
// zero is not refused; it gives an infinity or NaN at run time.
void SizeExpression::State::term(Tokens& pTokens, std::span<const Input> pInputs)
{
    unary(pTokens, pInputs);
    while (pTokens.next().mKind == TokenKind::Operator && (pTokens.next().mText == "*" || pTokens.next().mText == "/")) {
        const bool multiply = pTokens.take().mText == "*";
        unary(pTokens, pInputs);
        mSteps.push_back({multiply ? Op::Multiply : Op::Divide});
    }
}

// A sign binds looser than ^, because its operand is read through power: -2^2 becomes 2 2 Power
// Negate, which is -4. Signs can be stacked, and a plus leaves no step.
void SizeExpression::State::unary(Tokens& pTokens, std::span<const Input> pInputs)
{
    if (pTokens.next().mKind == TokenKind::Operator && (pTokens.next().mText == "-" || pTokens.next().mText == "+")) {
        const bool negate = pTokens.take().mText == "-";
        unary(pTokens, pInputs);
        if (negate) mSteps.push_back({Op::Negate});
        return;
    }
    power(pTokens, pInputs);
}

void SizeExpression::State::power(Tokens& pTokens, std::span<const Input> pInputs)
{
    primary(pTokens, pInputs);
    // One test is enough without a loop: in 2^3^2 the call of unary consumes the second ^, giving
    // 2 3 2 Power Power, which is 512.
    if (pTokens.next().mKind == TokenKind::Operator && pTokens.next().mText == "^") {
        pTokens.take();
        unary(pTokens, pInputs);  // 2^-1, and 2^3^2 as 2^(3^2)
        mSteps.push_back({Op::Power});
    }
}

void SizeExpression::State::primary(Tokens& pTokens, std::span<const Input> pInputs)
{
    const Token token = pTokens.take();
    const std::string where = " (character " + std::to_string(token.mCharacter) + ")";
    switch (token.mKind) {
    case TokenKind::Number:
        mSteps.push_back({Op::Number, token.mNumber});
        return;
    case TokenKind::Variable: {
        const std::string_view name = token.mText.substr(1);
        if (name == "WIDTH" || name == "HEIGHT") {
            mSteps.push_back({name == "WIDTH" ? Op::Width : Op::Height});
            return;
        }
        // Stores the input's position, not its value, so the same steps serve changing values.
        for (std::size_t index = 0; index < pInputs.size(); ++index)
            if (pInputs[index].mName == name && hasNumber(pInputs[index].mType)) {
                mSteps.push_back({Op::Input, 0.0, index});
                return;
            }
        throw Fault{std::string(token.mText) + where + " is not a variable here; the variables are " + variablesOf(pInputs)};
    }
    case TokenKind::Name: {
        const FunctionEntry* function = findFunction(token.mText);
        // Without an opening parenthesis the name cannot be a call, so the fault is made specific:
        // "WIDTH/2" is told to write $WIDTH, and "floor 2" to add parentheses. Unknown names go on
        // to the general fault below.
        if (pTokens.next().mKind != TokenKind::Open) {
            bool variable = isRenderSize(token.mText);
            for (const Input& input : pInputs) variable = variable || (input.mName == token.mText && hasNumber(input.mType));
            if (variable) throw Fault{std::string(token.mText) + where + " needs a $ before it: $" + std::string(token.mText)};
            if (function)
                throw Fault{std::string(token.mText) + where + " is a function: give it its arguments in parentheses, " +
                            std::string(token.mText) + "(...)"};
        }
        if (!function)
            throw Fault{quoted(token.mText) + where + " is no function or variable it knows; variables start with $ (" +
                        variablesOf(pInputs) + "), and the functions include floor, ceil, round, min, max, abs, pow and "
                                               "sqrt"};
        pTokens.take();  // (
        int arguments = 0;
        // Empty parentheses pass with a count of 0, so "min()" is told that it has too few
        // arguments and not that a parenthesis is misplaced.
        if (pTokens.next().mKind != TokenKind::Close) {
            while (true) {
                expression(pTokens, pInputs);
                ++arguments;
                if (pTokens.next().mKind != TokenKind::Comma) break;
                pTokens.take();
            }
        }
        if (pTokens.next().mKind != TokenKind::Close) {
            if (pTokens.next().mKind == TokenKind::End) throw Fault{"a parenthesis is opened and never closed"};
            outOfPlace(pTokens.next(), "an operator is missing before it");
        }
        pTokens.take();
        if (arguments < function->mLeast) throw Fault{std::string(function->mName) + " is given too few arguments"};
        if (arguments > function->mMost) throw Fault{std::string(function->mName) + " is given too many arguments"};
        Step call{Op::Call};
        call.mFunction = function->mFunction;
        call.mArguments = arguments;
        mSteps.push_back(call);
        return;
    }
    case TokenKind::Open:
        expression(pTokens, pInputs);
        if (pTokens.next().mKind == TokenKind::End) throw Fault{"a parenthesis is opened and never closed"};
        if (pTokens.next().mKind != TokenKind::Close) outOfPlace(pTokens.next(), "an operator is missing before it");
        pTokens.take();
        return;
    // outOfPlace does not return, so these cases cannot run into one another.
    case TokenKind::Close: outOfPlace(token, "no parenthesis is open there, or the pair holds nothing");
    case TokenKind::Comma: outOfPlace(token, "commas only separate the arguments of a function");
    case TokenKind::Operator: outOfPlace(token, "an operand is missing before it");
    case TokenKind::End: outOfPlace(token, "");
    }
}

// Replays only what each step does to the depth: "max($WIDTH, 2*3)" goes 1, 2, 3, 2, 1 and needs
// three slots. A new Op must change the depth here exactly as it does in run, or run would write
// past the end of the stack.
std::size_t SizeExpression::State::deepestStack() const
{
    std::size_t depth = 0;
    std::size_t deepest = 1;
    for (const Step& step : mSteps) {
        switch (step.mOp) {
        case Op::Number:
        case Op::Width:
        case Op::Height:
        case Op::Input: ++depth; break;
        case Op::Negate: break;
        case Op::Call: depth -= static_cast<std::size_t>(step.mArguments) - 1; break;
        default: --depth; break;
        }
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

double SizeExpression::State::run(double pWidth, double pHeight, std::span<const double> pValues) noexcept
{
    std::size_t top = 0;  // the stack holds mStack[0, top)
    for (const Step& step : mSteps) {
        switch (step.mOp) {
        case Op::Number: mStack[top++] = step.mNumber; break;
        case Op::Width: mStack[top++] = pWidth; break;
        case Op::Height: mStack[top++] = pHeight; break;
        // An input beyond the end of pValues counts as 0.
        case Op::Input: mStack[top++] = step.mIndex < pValues.size() ? pValues[step.mIndex] : 0.0; break;
        case Op::Negate: mStack[top - 1] = -mStack[top - 1]; break;
        // The right operand is on top: for 7-2 the stack holds 7 and 2, top drops to 1 and
        // mStack[0] becomes 5.
        case Op::Add: --top; mStack[top - 1] += mStack[top]; break;
        case Op::Subtract: --top; mStack[top - 1] -= mStack[top]; break;
        case Op::Multiply: --top; mStack[top - 1] *= mStack[top]; break;
        case Op::Divide: --top; mStack[top - 1] /= mStack[top]; break;
        case Op::Power: --top; mStack[top - 1] = std::pow(mStack[top - 1], mStack[top]); break;
        case Op::Call: {
            // The arguments lie side by side in the order written, and result refers to the first
            // one's slot. For max(3, 8, 5) first is top - 3, that slot ends as 8, and top drops by
            // two.
            const std::size_t first = top - static_cast<std::size_t>(step.mArguments);
            double& result = mStack[first];
            switch (step.mFunction) {
            case Function::Floor: result = std::floor(result); break;
            case Function::Ceil: result = std::ceil(result); break;
            case Function::Round: result = std::round(result); break;
            case Function::Abs: result = std::fabs(result); break;
            case Function::Sqrt: result = std::sqrt(result); break;
            case Function::Pow: result = std::pow(result, mStack[first + 1]); break;
            case Function::Min:
                for (std::size_t i = first + 1; i < top; ++i) result = std::min(result, mStack[i]);
                break;
            case Function::Max:
                for (std::size_t i = first + 1; i < top; ++i) result = std::max(result, mStack[i]);
                break;
            }
            top = first + 1;
            break;
        }
        }
    }
    return top == 1 ? mStack[0] : kNoNumber;
}

SizeExpression::SizeExpression(std::string_view pText, std::span<const Input> pInputs) noexcept
{
    try {
        if (pText.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            mFault = "size expression " + quoted(pText) +
                     ": it is empty; give a number of pixels or a formula such as \"$WIDTH/2.0\"";
            return;
        }
        // Asked before parsing, because primary would only say that the name is not a variable,
        // without giving its type.
        if (const Input* input = inputWithoutNumber(pText, pInputs)) {
            const std::string type = typeWord(input->mType);
            mFault = "size expression " + quoted(pText) + ": $" + input->mName + " is " +
                     (type.find_first_of("aeiou") == 0 ? "an " : "a ") + type +
                     " input, which has no single number; a size can use float, long, bool and event inputs";
            return;
        }
        // mState is set only once read has succeeded, so a formula that throws leaves it empty and
        // evaluate gives NaN.
        auto state = std::make_unique<State>();
        state->read(pText, pInputs);
        mState = std::move(state);
    } catch (const Fault& pFault) {
        mFault = "size expression " + quoted(pText) + ": " + pFault.mReason;
    } catch (...) {
        mState.reset();
        mOutOfMemory = true;
    }
}

// Destroying or replacing a State needs its full type, so these are defaulted here, after its
// definition.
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
    return mState->run(pWidth, pHeight, pInputValues);
}

// Rounds down, then clamps. With a maximum of 4096, 640.9 gives 640 and None, so a lost fraction
// is not reported; 0.5 gives 1 and RaisedToOne, and 5000 gives 4096 and LoweredToMaximum.
BufferSize toBufferSize(double pValue, int pMaximum) noexcept
{
    const int maximum = pMaximum < 1 ? 1 : pMaximum;
    if (!std::isfinite(pValue)) return {1, SizeAdjustment::NoNumber};
    const double whole = std::floor(pValue);
    if (whole < 1.0) return {1, SizeAdjustment::RaisedToOne};
    // Compared as doubles before the cast, because casting a value too large for int is undefined.
    if (whole > static_cast<double>(maximum)) return {maximum, SizeAdjustment::LoweredToMaximum};
    return {static_cast<int>(whole), SizeAdjustment::None};
}

}  // namespace isf
