#pragma once

namespace QMA
{

/** One second-order section, normalised so that a0 = 1, run in transposed direct form II:
    y = b0 x + s1;  s1 = b1 x - a1 y + s2;  s2 = b2 x - a2 y.
    A first-order set has b2 = a2 = 0. The field order is part of the engine's layout: five
    consecutive smoothed values hold one set in this order.
*/
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double b2 = 0.0;
    double a2 = 0.0;
};

} // namespace QMA
