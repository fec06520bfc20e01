/*
 * Holds the knob tapers as constant tables and reads between their points by linear interpolation,
 * splitting a scaled position into a segment index and a fraction.
 */
#include "dsp/ControlCurves.h"

namespace QMA
{

const double bassCurve[2][3] = { { 0.0, 0.65, 1.0 }, { 0.0, 0.56, 1.0 } };
const double trebleCurve[3][3] = { { 0.0, 0.5, 0.68 }, { 0.0, 0.55, 0.68 }, { 0.0, 0.45, 0.68 } };
const double inputPotCurve[3] = { 0.0352133, 0.25435, 1.0 };
const double interstageGainTable[11] = { 0.00164417, 0.0026, 0.0036, 0.0046, 0.0056, 0.00802685,
                                         0.01,       0.02,   0.04,   0.1,    0.3 };
const double outputLevelDbTable[13] = {
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -0.96, -3.32, -5.86, -9.06, -10.17, -11.0, -11.61
};
const double sourceResistance[2] = { 330000.0, 220000.0 };

double lerp3 (const double* curve, double x) noexcept
{
    // The negated test sends a NaN to the first point instead of into an undefined conversion.
    double p = 0.0;
    if (x > 1.0)
        p = 2.0;
    else if (x >= 0.0)
        p = 2.0 * x;

    const int i = static_cast<int> (p);
    // At x = 1, i is 2 but j stops at 1, so curve[j + 1] stays inside the array; the fraction is
    // then 0 and the result is curve[2].
    const int j = i < 1 ? i : 1;
    return curve[i] + (curve[j + 1] - curve[i]) * (p - static_cast<double> (i));
}

double lerpTable (const double* table, int n, double x) noexcept
{
    double clamped = 0.0;
    if (x > 1.0)
        clamped = 1.0;
    else if (x >= 0.0)
        clamped = x;

    const double p = clamped * static_cast<double> (n - 1);
    const int i = static_cast<int> (p);
    // With n = 11 and x = 0.25, p is 2.5, halfway between entries 2 and 3; at x = 1, i is 10 and j
    // is held at 9.
    const int j = i < n - 2 ? i : n - 2;
    return table[i] + (table[j + 1] - table[i]) * (p - static_cast<double> (i));
}

} // namespace QMA
