#pragma once

#include "dsp/Lanes.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/StageLevels.h"
#include "dsp/Transformer.h"

#include <cmath>

namespace QMA::engine
{

/** A NaN or an infinity enters the input stage as 0: once in a filter state it would stay there
    and silence the channel until the next preparation. (The dry path takes the sample as it is.) */
inline double finiteInput (double input) noexcept
{
    return std::isfinite (input) ? input : 0.0;
}

/** The input transformer's states of the channels in the lanes of T. */
template <typename T> struct InputState
{
    T flux, state;
};

/** The states of channels c, c + 1, .. (one per lane). */
template <typename T> InputState<T> loadInputState (const Lumora20CDsp& e, int c) noexcept
{
    return { loadChannels<T> (e.inputTransformerFlux, c), loadChannels<T> (e.inputTransformerState, c) };
}

template <typename T> void storeInputState (Lumora20CDsp& e, int c, const InputState<T>& s) noexcept
{
    storeChannels (e.inputTransformerFlux, c, s.flux);
    storeChannels (e.inputTransformerState, c, s.state);
}

/** A finite input sample through the polarity switch and the input transformer (Mic) or around it
    (Line), scaled for the valve stages: the value that enters the interpolation. */
template <typename T>
inline T runInputStage (InputState<T>& s, const Lumora20CDsp& e, T x, double polarity, double lineBlend) noexcept
{
    const T p = (x + x) * polarity - x;
    T o = runTransformer (e.transformerHighPass, s.flux, s.state, p, e.inverseSampleRate, e.transformerInputDrive,
                          e.transformerLeak);
    o = o * e.transformerInputGain;
    return ((p - o) * lineBlend + o) * resamplingScale;
}

} // namespace QMA::engine
