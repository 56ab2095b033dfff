/*
 * Checks how a parameter's declared default becomes a stored value in 0..1, and how that value
 * reads back as a float in the declared range or as a bool. ParamInfo holds the declaration and
 * normalises the default; ParamValue starts from that result and keeps the info's address, so the
 * info has to outlive it. Clamping applies to the default alone: a value written to mValue later
 * is scaled as it is.
 */
#include "ffgl/ParamInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using ffgl::ParamInfo;
using ffgl::ParamValue;

ParamInfo numeric(float pDefault, float pMin, float pMax)
{
    return ParamInfo{0, ffgl::FF_TYPE_STANDARD, "n", nullptr, pDefault, pMin, pMax};
}

struct NormalisedCase {
    float mDefault, mMin, mMax, mExpected;
};

TEST(ParamInfo, NormalisedDefaultClampsAndMapsIntoUnitRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The default is clamped, then mapped by (value - mMin) / (mMax - mMin): 2.5 in 0..10 gives
    // 0.25. An empty range would divide zero by zero, so it is expected to give 0. For 5 in the
    // inverted range 10..0, raising to mMin and then lowering to mMax ends at 0, and (0 - 10) / (0
    // - 10) is 1.
    const NormalisedCase cases[] = {
        {2.5f, 0.0f, 10.0f, 0.25f},
        {-5.0f, 0.0f, 10.0f, 0.0f},
        {20.0f, 0.0f, 10.0f, 1.0f},
        {10.0f, 0.0f, 10.0f, 1.0f},
        {0.0f, 0.0f, 10.0f, 0.0f},
        {3.0f, 3.0f, 3.0f, 0.0f},   // empty range
        {7.0f, 3.0f, 3.0f, 0.0f},
        {5.0f, 10.0f, 0.0f, 1.0f},  // inverted range
        {-1.0f, 10.0f, 0.0f, 1.0f},
        {nan, 2.0f, 4.0f, 0.0f},    // NaN counts as mMin
    };
    for (const auto& c : cases) {
        // A NaN result would fail here too, since NaN equals nothing.
        EXPECT_EQ(numeric(c.mDefault, c.mMin, c.mMax).normalisedDefault(), c.mExpected)
            << "default " << c.mDefault << " in [" << c.mMin << ", " << c.mMax << "]";
    }
}

TEST(ParamValue, NumericValueStartsAtNormalisedDefaultWithZeroedText)
{
    const ParamInfo info = numeric(2.5f, 0.0f, 10.0f);
    const ParamValue value(info);
    EXPECT_EQ(value.mParam, &info);
    EXPECT_EQ(value.mValue, 0.25f);
    // Back in range units: 0 + 0.25 x 10.
    EXPECT_EQ(value.asFloat(), 2.5f);
    for (char c : value.mString) ASSERT_EQ(c, '\0');
}

TEST(ParamValue, FreshValueInRangeUnitsFollowsClampedDefault)
{
    // The temporary info lives until the end of the full expression, long enough for asFloat. The
    // results are 3 + 0 x 0 and, below, 10 + 1 x (0 - 10).
    EXPECT_EQ(ParamValue(numeric(0.0f, 3.0f, 3.0f)).asFloat(), 3.0f);
    EXPECT_EQ(ParamValue(numeric(5.0f, 10.0f, 0.0f)).asFloat(), 0.0f);  // the mMax
}

TEST(ParamValue, TextValueCopiesDefaultAndCutsAt255)
{
    const ParamInfo abc{0, ffgl::FF_TYPE_TEXT, "t", "abc", 0.0f, 0.0f, 1.0f};
    const ParamValue value(abc);
    EXPECT_EQ(value.mValue, 0.0f);
    EXPECT_STREQ(value.mString, "abc");

    const std::string longText(300, 'x');
    // The info holds only a pointer to the text, so longText must stay alive until the value has
    // copied it.
    const ParamInfo longInfo{0, ffgl::FF_TYPE_TEXT, "t", longText.c_str(), 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(std::string(ParamValue(longInfo).mString), std::string(255, 'x'));
}

TEST(ParamValue, AsFloatDoesNotClampValuesOutsideTheRange)
{
    const ParamInfo info = numeric(0.0f, 0.0f, 100.0f);
    ParamValue value(info);
    value.mValue = 1.5f;
    EXPECT_EQ(value.asFloat(), 150.0f);
    value.mValue = -3.0f;
    EXPECT_EQ(value.asFloat(), -300.0f);
}

TEST(ParamValue, AsBoolIsTrueOnlyAboveOneHalf)
{
    const ParamInfo info = numeric(0.0f, 0.0f, 1.0f);
    ParamValue value(info);
    // The value must exceed one half: 0.5 itself is false, a small non-zero value is false, and
    // NaN is false because every ordered comparison with it fails.
    const std::pair<float, bool> cases[] = {
        {0.0f, false}, {-0.5f, false}, {std::nanf(""), false}, {0.0001f, false},
        {0.5f, false}, {0.5001f, true}, {1.0f, true},
    };
    for (const auto& [stored, expected] : cases) {
        value.mValue = stored;
        EXPECT_EQ(value.asBool(), expected) << stored;
    }
}

}  // namespace
