#include "dsp/TubeCurve.h"

namespace QMA
{

double lookUpCurve (const TubeCurve& curve, double x) noexcept
{
    const double r = x * curve.scale + 0.5;

    // Written so that a NaN fails both range tests' complements and lands on position 0,
    // the cut-off end (the stage's supply), instead of reading outside the table.
    double position = 0.0;
    if (r > 1.0)
        position = static_cast<double> (TubeCurve::numSamples - 1);
    else if (r >= 0.0)
        position = r * static_cast<double> (TubeCurve::numSamples - 1);

    const int k = static_cast<int> (position);
    const int j = k < TubeCurve::numSamples - 2 ? k : TubeCurve::numSamples - 2;
    const double f = position - static_cast<double> (k);
    return curve.samples[k] + (curve.samples[j + 1] - curve.samples[k]) * f;
}

} // namespace QMA
