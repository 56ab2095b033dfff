// Compile logs put back into the user's lines, in the forms drivers write.
#include <gtest/gtest.h>

#include <string>

#include "isf/LineMap.h"

namespace {

struct LogCase {
    const char* mName;
    const char* mLog;
    const char* mMapped;
};

void PrintTo(const LogCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfLogLinesTest : public testing::TestWithParam<LogCase> {};

// Generated lines 1 to 3 are the translation's; 4 onwards the file's 1, 2...
const isf::LineMap kMap{{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};

TEST_P(IsfLogLinesTest, NamesTheFilesOwnLines)
{
    EXPECT_EQ(isf::mapLogLines(GetParam().mLog, kMap), GetParam().mMapped);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, IsfLogLinesTest,
    testing::Values(
        LogCase{"Mesa", "0:14(7): error: `x' undeclared\n0:5(1): warning: y\n",
                "0:11(7): error: `x' undeclared\n0:2(1): warning: y\n"},
        LogCase{"Nvidia", "0(15) : error C1008: undefined variable \"x\"\n", "0(12) : error C1008: undefined variable \"x\"\n"},
        LogCase{"AmdAndIntel", "ERROR: 0:6: 'x' : undeclared identifier\nWARNING: 0:7: z\n",
                "ERROR: 0:3: 'x' : undeclared identifier\nWARNING: 0:4: z\n"},
        // A line the translation wrote counts as the header's, which
        // declared what it holds.
        LogCase{"GeneratedLine", "0:2(3): error: redefinition\n", "0:1(3): error: redefinition\n"},
        LogCase{"BeyondTheMap", "0:99(1): error: e\n", "0:99(1): error: e\n"},
        LogCase{"OtherText", "error: linking failed\n12 errors\n0:x(1)\n", "error: linking failed\n12 errors\n0:x(1)\n"},
        LogCase{"NoFinalLineEnd", "0:4(2): error: e", "0:1(2): error: e"}),
    [](const testing::TestParamInfo<LogCase>& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
