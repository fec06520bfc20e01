/*
 * Checks the two-lane DoublePair against plain scalar arithmetic. Inputs differ between lanes
 * wherever an operation could swap them, and results are read back through operator[] or store.
 * Min and max are compared as bit patterns, the other operations by value, because their inputs
 * give results that doubles hold exactly.
 */
#include "dsp/DoublePair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace QMA
{
namespace
{

    std::uint64_t bits (double x)
    {
        std::uint64_t b;
        // Comparing patterns is needed because == calls 0.0 and -0.0 equal and a NaN unequal even
        // to itself.
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    // Built with the default flags this checks the SSE2 form, with LUMORA_SCALAR_PAIRS the plain
    // one: both must agree with the scalar expressions lane by lane, bits included.
    TEST (DoublePair, MinAndMaxReturnTheSecondOperandUnlessStrictlyOrdered)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // For { nan, 1.0 } both comparisons are false, so lane 0 must give 1.0 and the mirrored
        // lane 1 must give NaN.
        const struct
        {
            double a, b;
        } cases[] = { { 1.0, 2.0 },  { 2.0, 1.0 },  { nan, 1.0 },  { 1.0, nan },
                      { 0.0, -0.0 }, { -0.0, 0.0 }, { -inf, inf }, { 3.0, 3.0 } };

        // Each case in lane 0 against its mirror in lane 1, so a lane mix-up shows too.
        for (const auto& c : cases)
        {
            const DoublePair a (c.a, c.b), b (c.b, c.a);
            const DoublePair lo = minLanes (a, b), hi = maxLanes (a, b);
            EXPECT_EQ (bits (lo[0]), bits (c.a < c.b ? c.a : c.b)) << c.a << ", " << c.b;
            EXPECT_EQ (bits (lo[1]), bits (c.b < c.a ? c.b : c.a)) << c.a << ", " << c.b;
            EXPECT_EQ (bits (hi[0]), bits (c.a > c.b ? c.a : c.b)) << c.a << ", " << c.b;
            EXPECT_EQ (bits (hi[1]), bits (c.b > c.a ? c.b : c.a)) << c.a << ", " << c.b;
        }
    }

    TEST (DoublePair, LanesKeepTheirOrderThroughEveryOperation)
    {
        const DoublePair p (1.0, 2.0), q (8.0, 32.0);
        const double stored[2] = { 5.0, 7.0 };
        // Lane values come from p = (1, 2) and q = (8, 32): "pair /" gives 1/8 = 0.125 and 2/32 =
        // 0.0625, so swapped lanes would fail.
        const struct
        {
            const char* name;
            DoublePair r;
            double lane0, lane1;
        } cases[] = {
            { "construct", p, 1.0, 2.0 },
            { "broadcast", DoublePair::broadcast (3.0), 3.0, 3.0 },
            { "zero", DoublePair{}, 0.0, 0.0 },
            { "load", DoublePair::load (stored), 5.0, 7.0 },
            { "pair -", p - q, -7.0, -30.0 },
            { "pair /", p / q, 0.125, 0.0625 },
            { "double - pair", 1.0 - q, -7.0, -31.0 },
            { "pair - double", q - 1.0, 7.0, 31.0 },
            { "double / pair", 1.0 / q, 0.125, 0.03125 },
            { "pair / double", q / 2.0, 4.0, 16.0 },
            { "pair * + ", p * q + 0.5, 8.5, 64.5 },
            { "unpackLow", unpackLow (p, q), 1.0, 8.0 },
            { "unpackHigh", unpackHigh (p, q), 2.0, 32.0 },
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ (c.r[0], c.lane0) << c.name;
            EXPECT_EQ (c.r[1], c.lane1) << c.name;
        }

        // A copy, since += changes its left operand: 1 + 8 = 9 and 2 + 32 = 34.
        DoublePair s = p;
        s += q;
        double out[2];
        s.store (out);
        EXPECT_EQ (out[0], 9.0);
        EXPECT_EQ (out[1], 34.0);
    }

    TEST (DoublePair, TruncateGivesTheWholePartsAsIntsAndDoubles)
    {
        // Starting at -1 shows that k1 is really written when its result is 0.
        int k0 = -1, k1 = -1;
        const DoublePair whole = truncate (DoublePair (1023.999, 0.25), k0, k1);
        EXPECT_EQ (k0, 1023);
        EXPECT_EQ (k1, 0);
        EXPECT_EQ (whole[0], 1023.0);
        EXPECT_EQ (whole[1], 0.0);

        // Truncation goes towards zero: -2.5 becomes -2, where a floor would give -3.
        const DoublePair negative = truncate (DoublePair (-2.5, 2047.0), k0, k1);
        EXPECT_EQ (k0, -2);
        EXPECT_EQ (k1, 2047);
        EXPECT_EQ (negative[0], -2.0);
        EXPECT_EQ (negative[1], 2047.0);
    }

} // namespace
} // namespace QMA
