// Splitting captured standard error into alert blocks and other text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffglhost/AlertCapture.h"

namespace {

using ffglhost::Alert;

// Puts a newline of its own after pText, so a text that already ends in one is followed by an
// empty line. The parser has to take off exactly one: "invalid enumerant\n" comes back with its
// newline.
std::string block(const std::string& pCaption, const std::string& pText)
{
    return "==== alert: " + pCaption + " ====\n" + pText + "\n==== end alert ====\n";
}

struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* mName;
    std::string mOutput;
    std::vector<Alert> mAlerts;
    // What must be left once the complete blocks are cut out, byte for byte.
    std::string mOther;
};
void PrintTo(const ParseCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class ParseAlertsTest : public ::testing::TestWithParam<ParseCase> {};

// Both halves of the result are compared, so text that is lost, or that turns up as alert and as
// other text, fails.
TEST_P(ParseAlertsTest, FindsEveryCompleteBlockAndKeepsTheRest)
{
    const ParseCase& c = GetParam();
    const ffglhost::ParsedOutput parsed = ffglhost::parseAlerts(c.mOutput);
    EXPECT_EQ(parsed.mAlerts, c.mAlerts);
    EXPECT_EQ(parsed.mOther, c.mOther);
}

// The last cases pin down what is not an alert. A head counts only at the start of a line, so "x "
// or "no newline" before it turns the whole block into other text, and so does a missing end line.
// A caption runs to the last marker of its line, which is why "a ==== b" survives whole. Other
// text around two blocks is joined in order.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ParseAlertsTest,
    ::testing::Values(
        ParseCase{"Nothing", "", {}, ""},
        ParseCase{"OtherTextOnly", "MESA: warning\n", {}, "MESA: warning\n"},
        ParseCase{"OneAlert", block("Can't open ini file", "./shaders/Blur.ini"),
                  {{"Can't open ini file", "./shaders/Blur.ini"}}, ""},
        ParseCase{"MultiLineText", block("shaders/blur.frag", "0:3(1): error: syntax\n0:4(2): error: more"),
                  {{"shaders/blur.frag", "0:3(1): error: syntax\n0:4(2): error: more"}}, ""},
        ParseCase{"EmptyText", block("Linker Error", ""), {{"Linker Error", ""}}, ""},
        ParseCase{"TextEndingWithNewline", block("OpenGL Error", "invalid enumerant\n"),
                  {{"OpenGL Error", "invalid enumerant\n"}}, ""},
        ParseCase{"CaptionContainingTheMarker", block("a ==== b", "t"), {{"a ==== b", "t"}}, ""},
        ParseCase{"EmptyCaption", block("", "t"), {{"", "t"}}, ""},
        ParseCase{"AlertsBetweenOtherText",
                  "before\n" + block("One", "1") + "middle\n" + block("Two", "2") + "after",
                  {{"One", "1"}, {"Two", "2"}}, "before\nmiddle\nafter"},
        ParseCase{"UnterminatedBlockIsOtherText", "==== alert: Cut ====\ntext\n", {},
                  "==== alert: Cut ====\ntext\n"},
        ParseCase{"HeadInsideALineIsOtherText", "x " + block("c", "t"), {}, "x " + block("c", "t")},
        ParseCase{"OtherTextOnTheLineBeforeTheBlock", "no newline" + block("c", "t"), {},
                  "no newline" + block("c", "t")}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
