// Long compile and link logs, cut for an alert: whole lines only, a marker
// that counts what was left out, and nothing over the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shader_plugin/InfoLog.h"

namespace {

using shader_plugin::cutAtLineEnd;

// A line takes 35 characters with a one-digit number and 39 with a three-digit one, so 200 lines
// make 7584, far past the 1023 that fit. Each line differs and ends in a newline.
std::string errorLines(int pCount)
{
    std::string log;
    for (int i = 1; i <= pCount; ++i) log += "0:" + std::to_string(i) + "(5): error: `value" + std::to_string(i) + "' undeclared\n";
    return log;
}

TEST(InfoLogTest, ALogThatFitsIsShownWhole)
{
    // The last string is the boundary: 1023 characters without a newline must come back unchanged,
    // with no marker.
    for (const std::string& log : {std::string(), std::string("0:1(1): error: x\n"), std::string(1023, 'a')})
        EXPECT_EQ(cutAtLineEnd(log), log);
}

TEST(InfoLogTest, ALongLogKeepsWholeLinesAndCountsTheRest)
{
    const std::string log = errorLines(200);
    const std::string shown = cutAtLineEnd(log);
    EXPECT_LE(shown.size(), 1023u);
    // The + 1 leaves the newline before the bracket with the kept lines. No log line starts with a
    // bracket, so this match is the marker's.
    const std::size_t markerAt = shown.rfind("\n[") + 1;
    const std::string kept = shown.substr(0, markerAt);
    EXPECT_EQ(log.substr(0, kept.size()), kept) << "the lines shown are the log's first, whole";
    EXPECT_EQ(kept.back(), '\n');
    const std::string leftOut = log.substr(kept.size());
    const auto lines = std::count(leftOut.begin(), leftOut.end(), '\n');
    EXPECT_EQ(shown.substr(markerAt), "[" + std::to_string(lines) + " more lines (" + std::to_string(leftOut.size()) +
                                          " characters) left out]");
}

TEST(InfoLogTest, ALineLongerThanTheLimitIsCutBetweenWords)
{
    // A single line without a newline: word0, word6, word12 and so on, each word numbered by its
    // offset.
    std::string line;
    while (line.size() < 3000) line += "word" + std::to_string(line.size()) + " ";
    const std::string shown = cutAtLineEnd(line, 200);
    EXPECT_LE(shown.size(), 200u);
    // The input has no newline, so the first one in the result ends the kept text.
    const std::string kept = shown.substr(0, shown.find('\n'));
    EXPECT_EQ(line.substr(0, kept.size()), kept);
    EXPECT_EQ(line[kept.size()], ' ') << "cut where a word ends: " << kept;
    EXPECT_NE(shown.find("left out]"), std::string::npos);
}

}  // namespace
