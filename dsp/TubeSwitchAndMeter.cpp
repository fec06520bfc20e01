// The tube switch sequence (armed by a Tube or Bias change, counted down and taken over while the
// processed output is muted) and the meter.

#include "dsp/Lumora20CDsp.h"

#include "dsp/ValveTables.h"

#include <climits>
#include <cmath>

namespace QMA
{

namespace
{
    /** A non-negative count from a double; NaN and negative values give 0, huge ones saturate. */
    int toCount (double value) noexcept
    {
        if (!(value >= 0.0))
            return 0;
        if (value >= static_cast<double> (INT_MAX / 2))
            return INT_MAX / 2;
        return static_cast<int> (value);
    }
} // namespace

void Lumora20CDsp::armTubeSwitch() noexcept
{
    const int countdown = toCount (0.4 * sampleRate);
    for (int c = 0; c < maxChannels; ++c)
    {
        target[Smoothed::switchRamp + c] = 1.0;
        switchCountdown[c] = countdown;
        switchPending[c] = true;
    }
    target[Smoothed::outputFade] = 0.0;
}

void Lumora20CDsp::countTubeSwitchDown (int channel) noexcept
{
    // Only while the channel's switch ramp is above 0.05 (see stepTubeSwitch()).
    const int c = channel;
    --switchCountdown[c];

    if (static_cast<double> (switchCountdown[c]) <= 0.1 * sampleRate && switchPending[c])
    {
        // Each channel that takes over in the same base sample would write the same gains, curves
        // and treble design again: the first one's stand.
        if (!tookOverThisSample)
        {
            target[Smoothed::tubeGain] = std::pow (10.0, tubeGainDb[tube] / 20.0);
            applyTreble (treble);
            activeBias = pendingBias;
            activeTubeSlot = pendingTubeSlot;
            transformerOutputGain = std::pow (10.0, outputTransformerGainDb[activeTubeSlot / 2] * 0.05);
            tookOverThisSample = true;
        }
        loadOperatingPoint (c);
        target[Smoothed::outputFade] = 1.0;
        switchPending[c] = false;
        smoothingMoving = ~std::uint64_t{ 0 };
    }

    // Released once: the smoothing is woken only while the target is not yet +0.
    double& ramp = target[Smoothed::switchRamp + c];
    if (switchCountdown[c] <= 0 && (ramp != 0.0 || std::signbit (ramp)))
    {
        ramp = 0.0;
        smoothingMoving = ~std::uint64_t{ 0 };
    }
}

void Lumora20CDsp::stepMeter (double peak) noexcept
{
    const double x = std::fabs (peak);
    double& x1 = meterHistory[0];
    double& x2 = meterHistory[1];
    double& y1 = meterHistory[2];
    double& y2 = meterHistory[3];
    const BiquadCoefficients& f = meterFilter;

    const double y = ((f.b0 * x + f.b1 * x1) + f.b2 * x2) - f.a1 * y1 - f.a2 * y2;
    y2 = y1;
    y1 = y > 1.0 ? 1.0 : (y > 0.0 ? y : 0.0); // a NaN settles at 0 instead of ringing on
    x2 = x1;
    x1 = x;
    meterValue.store (y, std::memory_order_relaxed);
}

double Lumora20CDsp::getMeterValue (int)
{
    const double v = powerOn.load (std::memory_order_relaxed) ? meterValue.load (std::memory_order_relaxed) : 0.0;
    return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

} // namespace QMA
