// Splitting captured standard error into alert blocks and other text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffglhost/AlertCapture.h"

namespace {

using ffglhost::Alert;

// The newline after pText is part of the frame. An empty text therefore gives an empty line, and a
// text ending in a newline keeps its own: "a\n" is followed by two newlines.
std::string block(const std::string& pCaption, const std::string& pText)
{
    return "==== alert: " + pCaption + " ====\n" + pText + "\n==== end alert ====\n";
}

// The field other is the output with its complete blocks cut out and the remaining pieces joined
// in order.
struct ParseCase {
    const char* name;
    std::string output;
    std::vector<Alert> alerts;
    std::string other;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ParseCase& pCase, std::ostream* pOut) { *pOut << pCase.name; }

class ParseAlertsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAlertsTest, FindsEveryCompleteBlockAndKeepsTheRest)
{
    const ParseCase& c = GetParam();
    const ffglhost::ParsedOutput parsed = ffglhost::parseAlerts(c.output);
    EXPECT_EQ(parsed.alerts, c.alerts);
    EXPECT_EQ(parsed.other, c.other);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores. For the caption "a ==== b" the head line is "==== alert: a ==== b ====", so the
// caption runs to the last marker on the line, not the first. A head counts only at the start of a
// line and only with its end line; otherwise the whole block stays in other, unchanged.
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
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

}  // namespace
