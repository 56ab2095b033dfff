// Every function code, 0 to 20 and beyond, with zero, null and out-of-range
// arguments, on a plugin with a live instance and its context current: each
// gets its documented answer, nothing writes into the host's records, and
// the instance draws as before.
#include <cmath>
#include <cstring>
#include <limits>

#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

// The lower half is zero, so OR-ing a number in keeps it: kUpperGarbage | 7 is 0x5555555500000007,
// whose low 32 bits still read 7.
constexpr Word kUpperGarbage = 0x5555'5555'0000'0000u;  // hosts leave the upper half of numbers undefined

// Some right answers are addresses or handles known only at run time, so a case names the kind of
// answer and matches() compares it with what SetUp() stored.
enum class Expect { Fail, Success, Zero, One, InfoRecord, ExtendedRecord, NewHandle };

const char* expectName(Expect pExpect)
{
    switch (pExpect) {
    case Expect::Fail: return "FF_FAIL";
    case Expect::Success: return "FF_SUCCESS";
    case Expect::Zero: return "0";
    case Expect::One: return "1";
    case Expect::InfoRecord: return "the info record";
    case Expect::ExtendedRecord: return "the extended record";
    case Expect::NewHandle: return "a new handle";
    }
    return "?";
}

class CallSweepTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        writeFile("invert.frag", kInvertFragment);
        std::tie(mPlugin, mHandle) = ready("Sweep", iniWith({{"fragment", "invert.frag"}}));
        // These first replies are the reference: the sweep expects the very same word from later
        // calls, whatever the input or instance.
        mInfo = mPlugin->call(ffgl::Code::GetInfo);
        mExtended = mPlugin->call(ffgl::Code::GetExtendedInfo);
    }

    // Not a pure comparison: for NewHandle it also releases the instance, so call it just once for
    // each reply.
    bool matches(Expect pExpect, Word pReply)
    {
        switch (pExpect) {
        case Expect::Fail: return pReply == FF_FAIL;
        case Expect::Success: return pReply == FF_SUCCESS;
        case Expect::Zero: return pReply == 0;
        case Expect::One: return pReply == 1;
        case Expect::InfoRecord: return pReply == mInfo;
        case Expect::ExtendedRecord: return pReply == mExtended;
        case Expect::NewHandle:
            // Ruled out before the release below: releasing mHandle would destroy the instance
            // that later cases and the final draw use.
            if (pReply == FF_FAIL || pReply == 0 || pReply == mHandle) return false;
            return release(*mPlugin, pReply);
        }
        return false;
    }

    ffglhost::PluginLibrary* mPlugin = nullptr;
    Word mHandle = 0;
    Word mInfo = 0;
    Word mExtended = 0;
};

TEST_F(CallSweepTest, EveryCodeWithZeroNullAndOutOfRangeArgumentsGetsItsAnswer)
{
    // Records the host owns, filled with sentinels: the plugin only reads them.
    ffgl::SetParameterStruct noSuchParameter{0xFFFFFFFFu, kUpperGarbage | 0x3F800000u};
    double notANumber = std::numeric_limits<double>::quiet_NaN();
    double infinity = std::numeric_limits<double>::infinity();
    const ffgl::ProcessOpenGLStruct noInputs{0, nullptr, 0xFFFFFFFFu};
    // Claims 4,294,967,295 inputs behind a null array, so the count has to be refused before the
    // array is read.
    const ffgl::ProcessOpenGLStruct tooManyInputs{0xFFFFFFFFu, nullptr, 0};
    unsigned char sentinels[sizeof noSuchParameter + 2 * sizeof(double)];
    // Copies raw bytes because a NaN is unequal even to itself; comparing the doubles by value
    // would report a change where there is none.
    auto snapshot = [&](unsigned char* pInto) {
        std::memcpy(pInto, &noSuchParameter, sizeof noSuchParameter);
        std::memcpy(pInto + sizeof noSuchParameter, &notANumber, sizeof(double));
        std::memcpy(pInto + sizeof noSuchParameter + sizeof(double), &infinity, sizeof(double));
    };
    snapshot(sentinels);

    // In 32 bits these are 0, 7 and twice 4,294,967,295, without and with garbage above; both
    // forms must get the same answer.
    const Word outOfRange[] = {0, 0xFFFFFFFFu, kUpperGarbage | 7, kUpperGarbage | 0xFFFFFFFFu};
    struct Case {
        std::uint32_t mCode;
        Word mInput;
        bool mOnInstance;
        Expect mExpect;
    };
    std::vector<Case> cases;
    // Four numbers, each without and with the instance, times 19 codes make 152 cases. Codes that
    // read their input as an address stay out, since these numbers would be followed as pointers.
    for (const Word number : outOfRange) {
        for (const bool onInstance : {false, true}) {
            cases.push_back({0, number, onInstance, Expect::InfoRecord});
            cases.push_back({1, number, onInstance, Expect::Success});
            // Deinitialising comes round while the instance is alive, and the cases after it still
            // expect that instance to answer.
            cases.push_back({2, number, onInstance, Expect::Success});
            cases.push_back({4, number, onInstance, Expect::Zero});
            cases.push_back({10, number, onInstance, Expect::Zero});  // capabilities 0, 7 and 2^32-1: not offered
            cases.push_back({13, number, onInstance, Expect::ExtendedRecord});
            cases.push_back({16, number, onInstance, onInstance ? Expect::One : Expect::Fail});
            // The parameter codes fail for every index because code 4 reports zero parameters; the
            // last three codes lie past the end of the list.
            for (const std::uint32_t code : {3u, 5u, 6u, 7u, 9u, 11u, 12u, 14u, 15u, 21u, 0x80000000u, 0xFFFFFFFFu})
                cases.push_back({code, number, onInstance, Expect::Fail});
        }
    }
    for (const bool onInstance : {false, true}) {
        // Codes whose input word is an address: null, or a record that is
        // there but asks for what does not exist.
        for (const std::uint32_t code : {8u, 17u, 20u}) cases.push_back({code, 0, onInstance, Expect::Fail});
        cases.push_back({8, ffgl::fromAddress(&noSuchParameter), onInstance, Expect::Fail});
        cases.push_back({17, ffgl::fromAddress(&noInputs), onInstance, Expect::Fail});
        cases.push_back({17, ffgl::fromAddress(&tooManyInputs), onInstance, Expect::Fail});
        // Odd times are accepted, not refused, once there is an instance to take them; the draw at
        // the end shows that they did no harm.
        cases.push_back({20, ffgl::fromAddress(&notANumber), onInstance, onInstance ? Expect::Success : Expect::Fail});
        cases.push_back({20, ffgl::fromAddress(&infinity), onInstance, onInstance ? Expect::Success : Expect::Fail});
        cases.push_back({18, 0, onInstance, Expect::NewHandle});  // no viewport: one of zeros
    }
    // Not tried on the instance: success would release mHandle before the final draw.
    cases.push_back({19, 0, false, Expect::Fail});  // no handle in either word

    for (const Case& c : cases) {
        const Word reply = mPlugin->call(c.mCode, c.mInput, c.mOnInstance ? mHandle : 0);
        EXPECT_TRUE(matches(c.mExpect, reply))
            << "code " << c.mCode << ", input 0x" << std::hex << c.mInput << (c.mOnInstance ? " on the instance" : "")
            << ": reply 0x" << reply << ", expected " << expectName(c.mExpect);
    }

    unsigned char after[sizeof sentinels];
    snapshot(after);
    EXPECT_EQ(std::memcmp(sentinels, after, sizeof after), 0) << "the plugin wrote into a host record";
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    const Image output = renderOnce(*mPlugin, mHandle, Image::filled(4, 4, Rgba{10, 20, 30, 255}));
    // Each colour is 255 minus the input, 255 - 10 = 245 for red, and alpha stays 255, so the
    // shader still runs after the whole sweep.
    EXPECT_EQ(output.at(1, 1), (Rgba{245, 235, 225, 255}));
}

}  // namespace
}  // namespace reliability_test
