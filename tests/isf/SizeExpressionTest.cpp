// Passes' WIDTH and HEIGHT formulas: what they give for a render size and
// input values, what a faulty one is told, how a result becomes a buffer
// side, and that every formula of the ISF files beside the project reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "isf/Document.h"
#include "isf/SizeExpression.h"

namespace {

using isf::Input;
using isf::InputType;
using isf::SizeAdjustment;
using isf::SizeExpression;
using testing::HasSubstr;

// Sets the name and the type and leaves the other fields at their defaults, which is enough for
// looking up variables.
Input input(const char* pName, InputType pType)
{
    Input made;
    made.mName = pName;
    made.mType = pType;
    return made;
}

// Values are matched to inputs by place, so a change here needs the same change in kValues. The
// list holds types that give one number and types that do not, and an input named WIDTH that must
// lose to the render size.
const std::vector<Input> kInputs = {
    input("inputImage", InputType::Image), input("blurAmount", InputType::Float), input("levels", InputType::Long),
    input("on", InputType::Bool),          input("flash", InputType::Event),      input("where", InputType::Point2D),
    input("tint", InputType::Color),       input("WIDTH", InputType::Float),
};

// Values in kInputs' order; the image's, point's and colour's are never read.
const std::vector<double> kValues = {99, 4, 8, 1, 0, 99, 99, 99};

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so results that should be NaN are checked with std::isnan, not
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ValueCase {
    const char* mText;
    double mWidth;
    double mHeight;
    double mExpected;
};

TEST(SizeExpressionTest, GivesWhatTheFormulaSaysForTheRenderSizeAndInputs)
{
    // The inputs' numbers come from kValues: $blurAmount is 4, so 1920 / 4 = 480; $levels is 8, so
    // 8 * 2 = 16; $on is 1 and $flash 0, so their sum is 1. floor(20 * 0.02) is 0, which max lifts
    // to 1. Halves round away from zero, 2.5 to 3 and -2.5 to -3.
    const ValueCase cases[] = {
        {"$WIDTH/16.0", 1920, 1080, 120},
        {"$HEIGHT/16.0", 1920, 1080, 67.5},
        {"floor($WIDTH/2.0)", 641, 480, 320},
        {"floor($HEIGHT*0.5)", 640, 481, 240},
        {"max(floor($WIDTH*0.02),1.0)", 20, 20, 1},
        {"max(floor($WIDTH*0.25),1.0)", 640, 20, 160},
        {"max($WIDTH/$blurAmount, 1.0)", 1920, 1080, 480},
        {"1", 640, 480, 1},
        {" $WIDTH ", 640, 480, 640},
        {"ceil(2.1)", 0, 0, 3},
        {"round(2.5)", 0, 0, 3},
        {"round(-2.5)", 0, 0, -3},
        {"min(3, $HEIGHT)", 0, 2, 2},
        {"max(1, 5, 2)", 0, 0, 5},
        {"abs(-4)", 0, 0, 4},
        {"pow(2, 10)", 0, 0, 1024},
        {"2^3", 0, 0, 8},
        {"sqrt(16)", 0, 0, 4},
        {"(1 + 2) * 3 - 4 / 2", 0, 0, 7},
        {"-$WIDTH + 1e2", 60, 0, 40},
        {"$levels * 2", 0, 0, 16},
        {"$on + $flash", 0, 0, 1},
        {"$WIDTH", 320, 0, 320},  // the render size, not the input named WIDTH
    };
    for (const ValueCase& c : cases) {
        SizeExpression expression(c.mText, kInputs);
        EXPECT_TRUE(expression.ok()) << c.mText << ": " << expression.fault();
        // An exact comparison will do, since each expected result, 67.5 included, is held exactly
        // by a double.
        EXPECT_EQ(expression.evaluate(c.mWidth, c.mHeight, kValues), c.mExpected) << c.mText;
    }
}

TEST(SizeExpressionTest, ReadsTheCurrentValuesAtEveryEvaluation)
{
    // Built once and evaluated with different values: 100 / 4 + 8 = 33, then 200 / 10 + 1 = 21. In
    // the last call $levels has no value, so 200 / 50 + 0 = 4.
    SizeExpression expression("$WIDTH/$blurAmount + $levels", kInputs);
    std::vector<double> values = kValues;
    EXPECT_EQ(expression.evaluate(100, 0, values), 33);
    values[1] = 10;
    values[2] = 1;
    EXPECT_EQ(expression.evaluate(200, 0, values), 21);
    // Inputs past the values given count as 0.
    EXPECT_EQ(expression.evaluate(200, 0, std::vector<double>{0, 50}), 4);
}

TEST(SizeExpressionTest, KeepsWorkingWhereverItIsMoved)
{
    // No reserve: as the vector grows it relocates the expressions it already holds, so they must
    // keep evaluating properly at a new address.
    std::vector<SizeExpression> expressions;
    for (int divisor = 1; divisor <= 20; ++divisor)
        expressions.emplace_back("$WIDTH/" + std::to_string(divisor) + " + $blurAmount", kInputs);
    SizeExpression last = std::move(expressions.back());
    expressions.pop_back();
    // The target already holds a formula of its own, which the move assignment has to replace. The
    // one moved in has divisor 20, so 400 / 20 + 4 = 24.
    SizeExpression assigned("1", kInputs);
    assigned = std::move(last);
    EXPECT_EQ(assigned.evaluate(400, 0, kValues), 24);
    // Nineteen are left, and the one at index has divisor index + 1.
    for (std::size_t index = 0; index < expressions.size(); ++index)
        EXPECT_DOUBLE_EQ(expressions[index].evaluate(600, 0, kValues), 600.0 / double(index + 1) + 4) << index;
}

struct FaultCase {
    const char* mText;
    // A part of the message, not always the whole. Character positions in it count from 1: in
    // "$WIDTH/$blur" the second variable starts at 8.
    const char* mSays;
};

TEST(SizeExpressionTest, RefusesWhatItCannotReadSayingWhyAndWhere)
{
    // The variables listed for $blur leave out the image, point and colour inputs, which have no
    // single number, and name $WIDTH once although an input has that name too.
    const FaultCase cases[] = {
        {"", "size expression \"\": it is empty"},
        {" \t", "it is empty"},
        {"floor($WIDTH/", "size expression \"floor($WIDTH/\": it ends too soon"},
        {"$WIDTH/$blur", "$blur (character 8) is not a variable here; the variables are $WIDTH, $HEIGHT, "
                         "$blurAmount, $levels, $on, $flash"},
        {"WIDTH/2", "WIDTH (character 1) needs a $ before it: $WIDTH"},
        {"floor", "floor (character 1) is a function"},
        {"foo(2)", "\"foo\" (character 1) is no function or variable it knows"},
        {"$where.x * 2", "$where is a point2D input, which has no single number"},
        {"$tint", "$tint is a color input"},
        {"$inputImage", "$inputImage is an image input"},
        {"(1+2", "a parenthesis is opened and never closed"},
        {"1+2)", "\")\" at character 4 is out of place: no parenthesis is open there"},
        {"*2", "\"*\" at character 1 is out of place: an operand is missing before it"},
        {"2 3", "\"3\" at character 3 is out of place: an operator is missing before it"},
        {"floor(1, 2)", "floor is given too many arguments"},
        {"pow(2)", "pow is given too few arguments"},
        {"1, 2", "it gives 2 numbers"},
        {"2 # 3", "it cannot read what starts at character 3, \"# 3\""},
    };
    for (const FaultCase& c : cases) {
        // A bad formula does not throw: ok() turns false, fault() says why, and evaluate() gives
        // NaN, which toBufferSize in turn reports as NoNumber.
        SizeExpression expression(c.mText, kInputs);
        EXPECT_FALSE(expression.ok()) << c.mText;
        EXPECT_THAT(std::string(expression.fault()), HasSubstr(c.mSays)) << c.mText;
        EXPECT_TRUE(std::isnan(expression.evaluate(640, 480, kValues))) << c.mText;
    }
}

struct SizeCase {
    double mValue;
    int mMaximum;
    int mPixels;
    SizeAdjustment mAdjustment;
};

TEST(SizeExpressionTest, MakesABufferSideOfAtLeastOneAndAtMostTheMaximum)
{
    // Fractions are dropped before the limits are applied: 4096.9 becomes 4096 and needs no
    // adjustment, while 0.99 becomes 0 and is raised. 1e300 fits no int, and converting it would
    // be undefined, so the maximum has to be applied to the double. With a maximum of 0 the side
    // is still 1, as a side is never less.
    const SizeCase cases[] = {
        {62.5, 4096, 62, SizeAdjustment::None},
        {1, 4096, 1, SizeAdjustment::None},
        {4096.9, 4096, 4096, SizeAdjustment::None},
        {0.99, 4096, 1, SizeAdjustment::RaisedToOne},
        {-3, 4096, 1, SizeAdjustment::RaisedToOne},
        {4097, 4096, 4096, SizeAdjustment::LoweredToMaximum},
        {1e300, 16384, 16384, SizeAdjustment::LoweredToMaximum},
        {10, 0, 1, SizeAdjustment::LoweredToMaximum},
        {kInfinity, 4096, 1, SizeAdjustment::NoNumber},
        {-kInfinity, 4096, 1, SizeAdjustment::NoNumber},
        {kNaN, 4096, 1, SizeAdjustment::NoNumber},
    };
    for (const SizeCase& c : cases) {
        const isf::BufferSize size = isf::toBufferSize(c.mValue, c.mMaximum);
        EXPECT_EQ(size.mPixels, c.mPixels) << c.mValue;
        EXPECT_EQ(size.mAdjustment, c.mAdjustment) << c.mValue;
    }
}

TEST(SizeExpressionTest, MakesADivisionByZeroOrARootOfANegativeOnePixel)
{
    SizeExpression division("$WIDTH/$blurAmount", kInputs);
    std::vector<double> values = kValues;
    values[1] = 0;
    // Division by zero is no fault of the formula: it gives infinity, and the buffer size deals
    // with it.
    EXPECT_EQ(division.evaluate(640, 480, values), kInfinity);
    EXPECT_EQ(isf::toBufferSize(division.evaluate(640, 480, values), 4096).mAdjustment, SizeAdjustment::NoNumber);
    SizeExpression root("sqrt(-$HEIGHT)", kInputs);
    // The root of -480 is NaN, which becomes one pixel.
    EXPECT_EQ(isf::toBufferSize(root.evaluate(640, 480, kValues), 4096).mPixels, 1);
}

// Every WIDTH and HEIGHT of the format authors' test files and the public
// collection, with the inputs of its own file.
TEST(SizeExpressionTest, ReadsEveryFormulaOfTheSharedFiles)
{
    // SOURCE_DIR is a macro the build has to define; the folder is looked for beside the project,
    // and the test is skipped without it.
    const std::filesystem::path shared = std::filesystem::path(SOURCE_DIR) / ".." / "shared" / "isf";
    if (!std::filesystem::is_directory(shared)) GTEST_SKIP() << shared.string() << " is not there";
    int formulas = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shared)) {
        if (entry.path().extension() != ".fs") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The stream iterators take every byte, white space included, and the braces keep this
        // from being read as a function declaration.
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const isf::ParsedDocument parsed = isf::parseDocument(text);
        if (!parsed.mDocument) continue;  // the header tests own those
        for (const isf::Pass& pass : parsed.mDocument->mPasses)
            for (const std::string& formula : {pass.mWidth, pass.mHeight}) {
                // An empty text is a side the pass gives no formula for. It must be passed over,
                // since SizeExpression refuses an empty formula.
                if (formula.empty()) continue;
                ++formulas;
                const SizeExpression expression(formula, parsed.mDocument->mInputs);
                EXPECT_TRUE(expression.ok()) << entry.path().filename().string() << ": " << expression.fault();
            }
    }
    // Without this the test would pass when the folder is there but holds no formula to read.
    EXPECT_GT(formulas, 0);
}

}  // namespace
