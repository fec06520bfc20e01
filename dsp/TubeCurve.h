#pragma once

namespace QMA
{

/** One valve stage transfer curve: samples[k] is the output for the input x at which
    (x * scale + 0.5) * 2047 = k, i.e. about -15 + 30 k / 2047. Non-increasing in k. */
struct TubeCurve
{
    static constexpr int numSamples = 2048;

    double scale;
    double samples[numSamples];
};

/** Interpolated lookup; inputs beyond +-15 give the end samples. A NaN input reads samples[0]. */
double lookUpCurve (const TubeCurve& curve, double x) noexcept;

} // namespace QMA
