#pragma once

// After decimation, at the base rate: the output equaliser (Line: the 700 Hz branch at +4 dB;
// Mic: the 150 Hz and 26 kHz branch at -8 dB) and the output transformer, over the lanes of T;
// the Mix and Power blends with the dry signal and the meter's peak.

#include "dsp/FilterSections.h"
#include "dsp/Lanes.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/StageLevels.h"
#include "dsp/Transformer.h"

#include <cmath>
#include <cstdint>

namespace QMA::engine
{

/** The controls of the output stage for one base sample (the smoothed values, read once). The
    switch mute is read on its own: it moves through every tube switch, while these mostly hold. */
struct OutputControls
{
    double eq700[5], eq150[5], eq26k[5];
    double lineBlend, mix, power;
};

inline OutputControls readOutputControls (const double* current) noexcept
{
    OutputControls oc;
    for (int i = 0; i < 5; ++i)
    {
        oc.eq700[i] = current[Smoothed::outputEq700Coefficients + i];
        oc.eq150[i] = current[Smoothed::outputEq150Coefficients + i];
        oc.eq26k[i] = current[Smoothed::outputEq26kCoefficients + i];
    }
    oc.lineBlend = current[Smoothed::lineBlend];
    oc.mix = current[Smoothed::mix];
    oc.power = current[Smoothed::powerMix];
    return oc;
}

/** The smoothed entries that readOutputControls() reads. */
constexpr std::uint64_t outputControlEntries =
    Smoothed::entries (Smoothed::outputEq700Coefficients, 15) | Smoothed::entries (Smoothed::lineBlend, 1) |
    Smoothed::entries (Smoothed::mix, 1) | Smoothed::entries (Smoothed::powerMix, 1);

/** The output-stage states of the channels in the lanes of T. */
template <typename T> struct OutputState
{
    T eq700[2], eq150[2], eq26k[2], flux, state;
};

/** The states of channels c, c + 1, .. (one per lane). */
template <typename T> OutputState<T> loadOutputState (const Lumora20CDsp& e, int c) noexcept
{
    OutputState<T> s;
    for (int i = 0; i < 2; ++i)
    {
        s.eq700[i] = loadChannels<T> (e.outputEq700State, c, i);
        s.eq150[i] = loadChannels<T> (e.outputEq150State, c, i);
        s.eq26k[i] = loadChannels<T> (e.outputEq26kState, c, i);
    }
    s.flux = loadChannels<T> (e.outputTransformerFlux, c);
    s.state = loadChannels<T> (e.outputTransformerState, c);
    return s;
}

template <typename T> void storeOutputState (Lumora20CDsp& e, int c, const OutputState<T>& s) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        storeChannels (e.outputEq700State, c, i, s.eq700[i]);
        storeChannels (e.outputEq150State, c, i, s.eq150[i]);
        storeChannels (e.outputEq26kState, c, i, s.eq26k[i]);
    }
    storeChannels (e.outputTransformerFlux, c, s.flux);
    storeChannels (e.outputTransformerState, c, s.state);
}

/** The output equaliser and the output transformer on a decimated sample: the processed signal
    before the per-tube output gain. */
template <typename T>
inline T runOutputStage (OutputState<T>& s, const Lumora20CDsp& e, const OutputControls& oc, T decimated) noexcept
{
    const T d = decimated / resamplingScale;
    const T a = runSection (oc.eq700, s.eq700, d);
    const T pMid = runSection (oc.eq150, s.eq150, d);
    const T b = runSection (oc.eq26k, s.eq26k, pMid);
    const T y = minus8dB * b + (plus4dB * a - minus8dB * b) * oc.lineBlend;
    return runTransformer (e.transformerHighPass, s.flux, s.state, y, e.inverseSampleRate, e.transformerOutputDrive,
                           e.transformerLeak);
}

/** The blend from the dry signal (amount 0) to the processed one (amount 1), of Mix and Power. */
template <typename T> inline T blendWithDry (T wet, T dry, double amount) noexcept
{
    return (wet - dry) * amount + dry;
}

/** Channel c's output stage for one base sample, alone in its lanes: the equaliser and the
    transformer on its decimated value, then Mix against its dry value (the switch mute follows). */
inline double runChannelOutputStage (Lumora20CDsp& e, int c, const OutputControls& oc, double decimated,
                                     double dry) noexcept
{
    OutputState<double> state = loadOutputState<double> (e, c);
    const double wet = runOutputStage (state, e, oc, decimated) * e.transformerOutputGain;
    storeOutputState (e, c, state);
    return blendWithDry (wet, dry, oc.mix);
}

/** Takes a channel's processed sample into the base sample's meter peak: the signed sample of
    largest magnitude over the channels, the later channel on equal magnitudes. */
inline void takeIntoPeak (double& peak, double wet) noexcept
{
    const double q = wet * meterPeakGain;
    if (!(std::fabs (q) < std::fabs (peak)))
        peak = q;
}

} // namespace QMA::engine
