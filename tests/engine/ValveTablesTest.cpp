/*
 * Checks the constants and operating-point rows that go with the valve curves. Some tests compare
 * literal values and the row layout; others compare rows with each other across line mode and
 * bias. The last test recomputes the resting state independently: solveBias finds each stage's
 * bias from its curve, and the stage's resting output then gives the expected filter states. A
 * changed curve, supply, tube gain or bias ratio therefore needs matching operating-point rows.
 */
#include <gtest/gtest.h>

#include "dsp/BiquadDesigners.h"
#include "dsp/ValveTables.h"

#include <cmath>
#include <string>

using namespace QMA;

namespace
{
constexpr double stage1BiasRatio = 0.008181818181818182;
constexpr double stage3BiasRatio = 0.00045454545454545455;
constexpr double stage4BiasRatio = 0.03133333333333333;
constexpr double raisedRate = 176400.0;

double tubeGain (int tube)
{
    return std::pow (10.0, tubeGainDb[tube] / 20.0);
}

// The bias c at which c = (supply - lookUpCurve (curve, -c) G) ratio. The right side falls as c
// rises (the curve falls with its input), so the difference is increasing and bisection finds
// its only root.
double solveBias (const TubeCurve& curve, double supply, double ratio, double g)
{
    // The root is always inside this bracket: the right side cannot exceed supply * ratio, whose
    // largest value is 305 * 0.031333 = 9.56 for stage 4, and at c = 0 the difference is negative.
    double low = 0.0, high = 15.0;
    // Far more halvings than a double can resolve, so the result is limited by rounding and not by
    // the loop count.
    for (int i = 0; i < 200; ++i)
    {
        const double c = 0.5 * (low + high);
        if (c - (supply - lookUpCurve (curve, -c) * g) * ratio < 0.0)
            low = c;
        else
            high = c;
    }
    return 0.5 * (low + high);
}

// b0 of a gain-1 first-order high-pass with corner w0 (rad/s) at the raised rate.
double highPassB0 (double w0)
{
    BiquadCoefficients c;
    // The designer is given the corner in Hz, hence the division by 2 pi: 100 rad/s becomes about
    // 15.9 Hz.
    designCookbookBiquad (c, FilterType::firstOrderHighPass, raisedRate, w0 / (2.0 * 3.141592653589793), 0.7, 1.0);
    return c.b0;
}

// Label for failure messages: (1, 0, 2) gives "Line Low C".
std::string rowName (int lineMode, int bias, int tube)
{
    return std::string (lineMode == 0 ? "Mic " : "Line ") + (bias == 0 ? "Low " : "High ") + char ('A' + tube);
}
} // namespace

TEST (ValveTables, SuppliesAndGains)
{
    EXPECT_EQ (stage1Supply[0], 172.0);
    EXPECT_EQ (stage1Supply[1], 255.0);
    EXPECT_EQ (stage3Supply[0], 180.0);
    EXPECT_EQ (stage3Supply[1], 280.0);
    EXPECT_EQ (stage4Supply, 305.0);
    EXPECT_EQ (tubeGainDb[0], 0.0);
    EXPECT_EQ (tubeGainDb[1], -0.2);
    EXPECT_EQ (tubeGainDb[2], -1.0);
    EXPECT_EQ (outputTransformerGainDb[0], 0.0);
    EXPECT_EQ (outputTransformerGainDb[1], 0.0);
    EXPECT_EQ (outputTransformerGainDb[2], 3.6);
}

TEST (ValveTables, OperatingPointRowsAreWhereTheIndexSays)
{
    // Corners and a few inner values of the table, by [lineMode][bias][tube][entry].
    struct Case
    {
        int lineMode, bias, tube, entry;
        double value;
    };
    // Values such as 1.8495e-306 lie far below the range of float and would read as 0 if the table
    // were stored in single precision.
    const Case cases[] = {
        { 0, 0, 0, 0, 2.75532e-140 },  { 0, 0, 0, 2, 0.51221 },       { 0, 1, 0, 3, 1.47764e-13 },
        { 0, 1, 0, 4, 20.9642 },       { 1, 1, 0, 2, 0.826489 },      { 1, 1, 0, 14, 0.839646 },
        { 1, 1, 0, 3, -9.57584e-29 },  { 1, 1, 0, 4, 1.59296e-26 },   { 0, 0, 1, 11, -6.85664e-25 },
        { 0, 1, 2, 13, 0.0819416 },    { 1, 0, 2, 27, 0.000158245 },  { 1, 0, 1, 3, 1.8495e-306 },
        { 1, 1, 1, 4, -1.84275e-231 }, { 1, 1, 0, 28, -0.000138244 }, { 1, 1, 2, 28, 0.000272088 },
        { 0, 0, 2, 19, -77.9739 },     { 0, 1, 1, 17, -96.2018 },     { 1, 1, 0, 15, 6.24302e-29 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (rowName (c.lineMode, c.bias, c.tube) + ", entry " + std::to_string (c.entry));
        EXPECT_EQ (getOperatingPoint (c.lineMode, c.bias, c.tube)[c.entry], c.value);
        // A row has 29 entries, three tubes make 87 and two biases 174. The case { 1, 1, 2, 28 }
        // lands on 174 + 87 + 58 + 28 = 347, the last entry.
        EXPECT_EQ (OperatingPointTable[c.lineMode * 174 + c.bias * 87 + c.tube * 29 + c.entry], c.value);
    }
    // One row past the last row is the end of the table, 2 * 174 = 348 entries from its start.
    EXPECT_EQ (getOperatingPoint (1, 1, 2) + 29, OperatingPointTable + 348);
}

TEST (ValveTables, OperatingPointBlocksAgreeAndSmallEntriesAreSmall)
{
    for (int bias = 0; bias < 2; ++bias)
        for (int tube = 0; tube < 3; ++tube)
        {
            const double* mic = getOperatingPoint (0, bias, tube);
            const double* line = getOperatingPoint (1, bias, tube);
            for (int entry : { 2, 13, 14, 17, 19 })
                EXPECT_EQ (mic[entry], line[entry]) << rowName (0, bias, tube) << ", entry " << entry;
            // Stage 4 does not depend on the bias.
            EXPECT_EQ (mic[14], getOperatingPoint (0, 1 - bias, tube)[14]);
            EXPECT_EQ (mic[19], getOperatingPoint (0, 1 - bias, tube)[19]);

            for (int lineMode = 0; lineMode < 2; ++lineMode)
                for (int entry = 0; entry < operatingPointEntries; ++entry)
                {
                    // Entry 4 is large only in the Mic rows: for High, tube A it is 20.9642 there
                    // and 1.59296e-26 in the Line row.
                    const bool large = entry == 2 || entry == 13 || entry == 14 || entry == 17 || entry == 19 ||
                                       (entry == 4 && lineMode == 0);
                    if (!large)
                    {
                        EXPECT_LT (std::abs (getOperatingPoint (lineMode, bias, tube)[entry]), 0.0007)
                            << rowName (lineMode, bias, tube) << ", entry " << entry;
                    }
                }
        }
}

TEST (ValveTables, BiasEntriesAreTheFixedPointsOfTheCurves)
{
    const double highPass3B0 = highPassB0 (45.45454545454546);
    const double highPass4B0 = highPassB0 (100.0);
    for (int bias = 0; bias < 2; ++bias)
        for (int tube = 0; tube < 3; ++tube)
        {
            SCOPED_TRACE (rowName (0, bias, tube));
            const double* row = getOperatingPoint (0, bias, tube);
            const int index = 2 * tube + bias;
            const double g = tubeGain (tube);

            const double c1 = solveBias (stage1Curves[index], stage1Supply[bias], stage1BiasRatio, g);
            const double c3 = solveBias (stage3Curves[index], stage3Supply[bias], stage3BiasRatio, g);
            const double c4 = solveBias (stage4Curve, stage4Supply, stage4BiasRatio, g);
            // 5e-6 is the largest relative error that rounding to six significant digits can
            // cause, which is the precision of the table values quoted above.
            EXPECT_NEAR (c1, row[2], 5e-6 * row[2]);
            EXPECT_NEAR (c3, row[13], 5e-6 * row[13]);
            EXPECT_NEAR (c4, row[14], 5e-6 * row[14]);

            // The states downstream of each stage rest on its resting output.
            const double y1 = lookUpCurve (stage1Curves[index], -c1) * g;
            const double y3 = lookUpCurve (stage3Curves[index], -c3) * g;
            const double y4 = lookUpCurve (stage4Curve, -c4) * g;
            // For High, tube A the bias 0.826489 gives y1 = 255 - 0.826489 / 0.0081818 = 153.985,
            // and 0.136144 * 153.985 = 20.9642, the value of entry 4.
            EXPECT_NEAR (1.9952623149688795 * (0.06823386941416697 * y1), row[4], 5e-6 * row[4]);
            // A high-pass puts out zero for a steady input, so its resting state has to cancel b0
            // times that input; this gives the minus sign here and in the stage 4 check.
            EXPECT_NEAR (-highPass3B0 * y3, row[17], 5e-6 * std::abs (row[17]));
            EXPECT_NEAR (-highPass4B0 * 0.3 * y4, row[19], 5e-6 * std::abs (row[19]));
        }
}
