#pragma once

namespace QMA::engine
{

// The model's fixed levels between its stages, as 10^(dB / 20) factors or plain ones.

/** The level at which the valve stages see the input: the signal is multiplied by it before
    interpolation and divided by it after decimation. */
constexpr double resamplingScale = 8.70142984443495;

constexpr double plus6dB = 1.9952623149688795;         // into the Line and Mic networks
constexpr double micNetworkFeed = 0.06823386941416697; // -23.32 dB, stage 1 into the Mic network
constexpr double minus8dB = 0.3981071705534972;        // stage 2; the Mic branch of the output equaliser
constexpr double stage4OutputScale = 0.3;
constexpr double plus4dB = 1.5848931924611136;       // the Line branch of the output equaliser
constexpr double meterPeakGain = 5.3088444423098835; // +14.5 dB into the meter

} // namespace QMA::engine
