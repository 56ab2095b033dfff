/*
 * Puts a recording handler in place of the current one, fires a single assertion site through it,
 * and then tries a handler that throws. The fixture empties the shared report vector and installs
 * the handler before each test, and hands over null afterwards.
 */
#include "ffgl/Assert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Report {
    std::string mExpression, mFile;
    int mLine;
};
std::vector<Report> sReports;

void record(const char* pExpression, const char* pFile, int pLine)
{
    sReports.push_back({pExpression, pFile, pLine});
}

// The one FFGL_ASSERT here, so calls from different tests and lines still count as the same site.
// The macro yields the condition's result.
bool checkPositive(int pValue) { return FFGL_ASSERT(pValue > 0); }

class AssertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sReports.clear();
        ffgl::setAssertionHandler(record);
    }
    void TearDown() override { ffgl::setAssertionHandler(nullptr); }
};

TEST_F(AssertTest, ReportsExpressionFileAndLineOncePerSite)
{
    EXPECT_TRUE(checkPositive(1));
    EXPECT_TRUE(sReports.empty());

    EXPECT_FALSE(checkPositive(0));
    EXPECT_FALSE(checkPositive(-1));  // same site: not reported again
    ASSERT_EQ(sReports.size(), 1u);
    // The expression is the macro argument as spelled, so renaming pValue breaks this comparison.
    EXPECT_EQ(sReports[0].mExpression, "pValue > 0");
    EXPECT_EQ(sReports[0].mFile, "tests/ffgl/AssertTest.cpp");
    EXPECT_GT(sReports[0].mLine, 0);
}

TEST_F(AssertTest, AThrowingHandlerDoesNotEscape)
{
    // Throws an int, so a catch for std::exception alone would let it through.
    ffgl::setAssertionHandler([](const char*, const char*, int) { throw 1; });
    EXPECT_NO_THROW(ffgl::reportAssertion("x", "y", 1));
}

}  // namespace
