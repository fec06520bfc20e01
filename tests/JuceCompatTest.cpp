#include <gtest/gtest.h>

#include "compat/JuceCompat.h"

#include <cfloat>
#include <limits>

namespace
{
struct ApproxCase
{
    double a, b;
    bool equal;
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// The cases where JUCE 7.0.5's own comparison answers otherwise come first.
TEST (JuceCompat, ApproximatelyEqualFollowsTheMagnitudeRule)
{
    const ApproxCase cases[] = {
        { -1.0, -1.0 - DBL_EPSILON, true }, // 7.0.5 scales by the signed maximum
        { 0.0, DBL_MIN, true },             // 7.0.5's absolute test is strict
        { inf, inf, true },                 // 7.0.5 has no non-finite case
        { -inf, -inf, true },
        { inf, -inf, false },
        { inf, DBL_MAX, false },
        { notANumber, notANumber, false },
        { notANumber, 1.0, false },
        { 48000.0, 48000.0, true },
        { 48000.0, 48000.0 * (1.0 + DBL_EPSILON), true },
        { 48000.0, 48000.0 * (1.0 + 4 * DBL_EPSILON), false },
        { 0.0, 2.0 * DBL_MIN, false },
        { 1.0, 1.0 + 2.0 * DBL_EPSILON, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (QMA::compat::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ (QMA::compat::approximatelyEqual (c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}
