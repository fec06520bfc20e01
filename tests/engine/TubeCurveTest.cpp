/*
 * Checks the nineteen valve curves and the interpolating lookup that reads them. The lookup tests
 * take a real curve for the ends, the centre and non-numbers, and a straight ramp for the
 * interpolation itself. The table test walks the list from allCurves, which pairs each curve with
 * its reference row and supply, and looks at exact samples, the steady fall and the smoothness.
 * The last test turns bias values from the operating-point table into points on the curves, so the
 * curves and that table can only be changed together.
 */
#include <gtest/gtest.h>

#include "dsp/ValveTables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace QMA;

namespace
{
// Sample indices of the ten columns of tellingValues. 0 and 2047 are the ends; 1023 and 1024
// straddle input 0, which falls at position 1023.5.
constexpr int tellingK[10] = { 0, 256, 512, 768, 1023, 1024, 1280, 1536, 1792, 2047 };

// Measured values the curves must hold exactly: stage 1, 2 and 3 curves in the order
// 2 * tube + bias, then stage 4.
constexpr double tellingValues[19][10] = {
    { 172.0, 171.9607224565, 170.8587691514, 151.6956920722, 101.8815110521, 101.6621386978, 52.2417514198,
      21.5501334202, 3.3346634471, 0.0408533103 },
    { 255.0, 254.8111955171, 249.6311324355, 208.2538398562, 137.6775597139, 137.3847880047, 68.8878523877,
      27.8214634019, 4.2863608046, 0.0097694178 },
    { 172.0, 171.7115580042, 167.5103376306, 140.89529304, 93.3696146117, 93.1689593102, 47.2066678515, 19.0760486873,
      2.8059605999, 0.0068964787 },
    { 255.0, 254.5198255007, 245.5759346499, 200.4369685111, 132.1718757329, 131.8924859442, 66.0243354085,
      26.2924588044, 3.9456331629, 0.0087501945 },
    { 172.0, 171.9007890917, 167.3818135399, 136.1092341224, 89.1331943322, 88.9429858777, 47.578136155, 18.3551565182,
      2.1100208502, 0.0001486257 },
    { 255.0, 254.5857728438, 239.6718325534, 188.0203501835, 122.8157077979, 122.5565954917, 64.4262478658,
      24.8563967595, 2.9509718872, 0.0313785853 },
    { 180.0, 179.8231745944, 170.6332112265, 125.3315889498, 77.655559534, 77.4902140083, 39.1642383012, 12.176164376,
      0.3795411353, 0.0166074834 },
    { 280.0, 278.0091908481, 245.3040611857, 173.0412613871, 105.5499082539, 105.3208840102, 52.8838802916,
      16.3778964974, 0.474156829, 0.0102910682 },
    { 180.0, 179.9055809172, 172.0261735693, 126.4947020404, 78.4619934716, 78.2948447181, 39.5580347642, 12.2820342966,
      0.3577134396, 0.0087407523 },
    { 280.0, 279.7412890748, 257.1291099328, 182.2904919643, 111.5432377203, 111.3022620622, 55.9869739954,
      17.3541358857, 0.5017424004, 0.0100111154 },
    { 180.0, 179.9738920226, 171.1789846898, 127.8607445608, 82.5438517325, 82.3760064464, 42.4589395649, 13.3347945205,
      0.3898791297, 0.0095535455 },
    { 280.0, 279.7062130433, 250.407177615, 183.0292739994, 117.4726583304, 117.2318294998, 60.2369687231,
      18.8871237192, 0.5480624354, 0.010695638 },
    { 180.0, 179.6365805053, 166.1701601524, 116.6057631606, 70.3866583269, 70.2358968391, 35.3043710998, 10.8994428848,
      0.3089589364, 0.0013659776 },
    { 280.0, 279.0095362486, 247.3510327447, 168.8248980651, 99.6823231943, 99.4624871273, 49.5097078844, 15.2349735011,
      0.4342802602, 0.005069659 },
    { 180.0, 176.2339276658, 151.9943119102, 105.2107675938, 63.645309812, 63.5096906355, 32.0326170185, 9.9157725162,
      0.2869899862, 0.0069558333 },
    { 280.0, 277.629017887, 240.0931996609, 163.8894116987, 97.3417126732, 97.1281128579, 48.4538133116, 14.9314486291,
      0.4288910319, 0.0064070063 },
    { 180.0, 179.949243891, 168.2680131861, 122.627648998, 78.0082674899, 77.8480979541, 39.9370519596, 12.5074564387,
      0.370990529, 0.0165402834 },
    { 280.0, 279.4341408063, 245.3602569226, 175.5007650943, 110.7267008595, 110.497110449, 56.4995330751,
      17.6599088513, 0.5073020435, 0.0067532852 },
    { 305.0, 305.0, 305.0, 305.0, 255.837, 255.425, 153.28, 64.6329, 9.92865, 0.1761877233 },
};

constexpr double stage1BiasRatio = 0.008181818181818182;
constexpr double stage3BiasRatio = 0.00045454545454545455;
constexpr double stage4BiasRatio = 0.03133333333333333;

// One curve with what it is checked against. Both pointers are borrowed from tables with static
// storage, so a case may be copied freely; `telling` points to a row of ten values in the order of
// tellingK.
struct CurveCase
{
    std::string name;
    const TubeCurve* curve;
    const double* telling;
    double supply;
};

// Index i is 2 * tube + bias, so odd indices carry bias 1. For i = 3 the stage 2 entry takes row 6
// + 3 = 9 of tellingValues and the supply stage3Supply[1] = 280, the first value of that row.
std::vector<CurveCase> allCurves()
{
    std::vector<CurveCase> cases;
    for (int i = 0; i < 6; ++i)
    {
        const int bias = i % 2;
        cases.push_back (
            { "stage 1 curve " + std::to_string (i), &stage1Curves[i], tellingValues[i], stage1Supply[bias] });
        // Stages 2 and 3 run from the same supply, hence stage3Supply in both entries.
        cases.push_back (
            { "stage 2 curve " + std::to_string (i), &stage2Curves[i], tellingValues[6 + i], stage3Supply[bias] });
        cases.push_back (
            { "stage 3 curve " + std::to_string (i), &stage3Curves[i], tellingValues[12 + i], stage3Supply[bias] });
    }
    cases.push_back ({ "stage 4 curve", &stage4Curve, tellingValues[18], stage4Supply });
    return cases;
}

// Decibels to a linear factor: -1 dB gives about 0.891.
double tubeGain (int tube)
{
    return std::pow (10.0, tubeGainDb[tube] / 20.0);
}

// A point on a curve: the input is the negated bias, the output is the curve value before the tube
// gain.
struct RestingPoint
{
    double input, output;
};

// The point the bias feedback stands still at: c = (supply - y G) ratio, so y = (supply - c / ratio) / G.
RestingPoint restingPoint (double bias, double supply, double ratio, int tube)
{
    // With bias 0.51221, supply 172, the stage 1 ratio and tube 0 (gain 1), the drop is 0.51221 /
    // 0.0081818 = 62.603, which gives the point (-0.51221, 109.397).
    return { -bias, (supply - bias / ratio) / tubeGain (tube) };
}
} // namespace

TEST (TubeCurve, LookUpEndsCentreAndNonNumbers)
{
    const TubeCurve& curve = stage2Curves[0];
    EXPECT_EQ (lookUpCurve (curve, -16.0), curve.samples[0]);
    EXPECT_EQ (lookUpCurve (curve, -1.0e300), curve.samples[0]);
    EXPECT_EQ (lookUpCurve (curve, 16.0), curve.samples[2047]);
    // 15.1 * 0.0333333333 + 0.5 is about 1.0033, just past the end of the table, so a missing
    // upper clamp would show here as well as at 16.
    EXPECT_EQ (lookUpCurve (curve, 15.1), curve.samples[2047]);
    // Input 0 lies at 0.5 * 2047 = 1023.5, halfway between two samples. The next check repeats
    // this with literal values, about 77.5729, so it also fails if the table itself changes.
    EXPECT_EQ (lookUpCurve (curve, 0.0), curve.samples[1023] + (curve.samples[1024] - curve.samples[1023]) * 0.5);
    EXPECT_DOUBLE_EQ (lookUpCurve (curve, 0.0), 77.655559534 + (77.4902140083 - 77.655559534) * 0.5);

    // Read through a volatile so the compiler cannot fold the lookups at compile time.
    volatile double nan = std::numeric_limits<double>::quiet_NaN();
    volatile double infinity = std::numeric_limits<double>::infinity();
    // Converting a NaN to an integer index is undefined in C++, so the lookup has to settle on a
    // defined sample first. Both signs of NaN must end at sample 0.
    EXPECT_EQ (lookUpCurve (curve, nan), curve.samples[0]);
    EXPECT_EQ (lookUpCurve (curve, -nan), curve.samples[0]);
    EXPECT_EQ (lookUpCurve (curve, infinity), curve.samples[2047]);
    EXPECT_EQ (lookUpCurve (curve, -infinity), curve.samples[0]);
}

TEST (TubeCurve, LookUpInterpolatesLinearlyBetweenSamples)
{
    static TubeCurve ramp; // samples[k] = -k shows the table position directly
    ramp.scale = 0.0333333333;
    for (int k = 0; k < TubeCurve::numSamples; ++k)
        ramp.samples[k] = -static_cast<double> (k);

    // For x = 3.25 the position is (0.108333 + 0.5) * 2047 = 1245.258, so the ramp must return
    // -1245.258. The tiny negative input tests the centre from just below.
    for (double x : { -14.99, -7.3, -1.0e-9, 0.0, 0.001, 3.25, 14.99 })
        EXPECT_NEAR (lookUpCurve (ramp, x), -(x * 0.0333333333 + 0.5) * 2047.0, 1e-9) << x;

    // Just below the top of the table the last interval is still interpolated.
    const double nearTop = (1.0 - 1.0e-7 - 0.5) / 0.0333333333;
    // The position is about 2046.9998. A lookup that jumped to the last sample too early would
    // return -2047, off by 0.0002 and far outside the tolerance.
    EXPECT_NEAR (lookUpCurve (ramp, nearTop), -2047.0 * (1.0 - 1.0e-7), 1e-6);
}

TEST (TubeCurve, AllNineteenCurvesHoldTheirConstraints)
{
    for (const auto& c : allCurves())
    {
        SCOPED_TRACE (c.name);
        const TubeCurve& curve = *c.curve;
        EXPECT_EQ (curve.scale, 0.0333333333);
        // With no input low enough to bring the output above the supply, the first sample has to
        // equal it exactly.
        EXPECT_EQ (curve.samples[0], c.supply);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (curve.samples[tellingK[i]], c.telling[i]) << "k = " << tellingK[i];

        double largestSecond = 0.0, largestThird = 0.0;
        for (int k = 1; k < TubeCurve::numSamples; ++k)
        {
            // The fall matters beyond this test: solveBias in ValveTablesTest.cpp relies on it for
            // a single root. Equal neighbours are allowed because stage 4 starts flat. ASSERT ends
            // the whole test at the first rise, so later curves are then not examined.
            ASSERT_LE (curve.samples[k], curve.samples[k - 1]) << "rises at k = " << k;
            // A second difference needs three samples and a third difference four, hence the
            // guards on k. A corner where the slope changes by 0.1 per sample would give 0.1 here,
            // twenty times the limit.
            if (k >= 2)
                largestSecond = std::max (
                    largestSecond, std::abs (curve.samples[k] - 2.0 * curve.samples[k - 1] + curve.samples[k - 2]));
            if (k >= 3)
                largestThird = std::max (largestThird, std::abs (curve.samples[k] - 3.0 * curve.samples[k - 1] +
                                                                 3.0 * curve.samples[k - 2] - curve.samples[k - 3]));
        }
        // Smooth: the largest curvature (near the stage 4 resting points) gives a second difference
        // of 0.004; a corner, i.e. clipping, shows as one large second difference, and a curvature
        // jump (a curve that is only C1) as a large third difference.
        EXPECT_LT (largestSecond, 0.005);
        EXPECT_LT (largestThird, 0.001);
        // These bounds are the smallest and largest last values in tellingValues, from stage 1
        // curve 4 and stage 4.
        EXPECT_GE (curve.samples[2047], 0.0001486257);
        EXPECT_LE (curve.samples[2047], 0.1761877233);
    }

    // Index 794 corresponds to an input of about -3.36; up to there stage 4 stays at its supply.
    for (int k = 0; k <= 794; ++k)
        ASSERT_EQ (stage4Curve.samples[k], 305.0) << k;
    EXPECT_LT (stage4Curve.samples[795], 305.0);
    // The flat part joins the fall without a corner.
    EXPECT_LT (305.0 - stage4Curve.samples[795], 1.0e-4);
}

TEST (TubeCurve, CurvesPassThroughTheRestingPointsOfTheOperatingPoints)
{
    for (int bias = 0; bias < 2; ++bias)
        for (int tube = 0; tube < 3; ++tube)
        {
            SCOPED_TRACE ("bias " + std::to_string (bias) + ", tube " + std::to_string (tube));
            // The Mic row serves for both line modes, because ValveTablesTest.cpp requires entries
            // 2, 13 and 14 to be equal in the two.
            const double* row = getOperatingPoint (0, bias, tube);
            const int index = 2 * tube + bias;
            struct Check
            {
                const TubeCurve& curve;
                RestingPoint point;
            };
            const Check checks[] = {
                { stage1Curves[index], restingPoint (row[2], stage1Supply[bias], stage1BiasRatio, tube) },
                { stage3Curves[index], restingPoint (row[13], stage3Supply[bias], stage3BiasRatio, tube) },
                { stage4Curve, restingPoint (row[14], stage4Supply, stage4BiasRatio, tube) },
            };
            for (const auto& check : checks)
            {
                // Between k = 925 and 1023, off the sample grid.
                const double position = (check.point.input * check.curve.scale + 0.5) * 2047.0;
                // In terms of input this range runs from about -1.44 to -0.007, so it also bounds
                // the bias entries.
                EXPECT_GT (position, 925.0);
                EXPECT_LT (position, 1023.0);
                EXPECT_NEAR (lookUpCurve (check.curve, check.point.input), check.point.output,
                             1e-9 * check.point.output);
            }
        }
}
