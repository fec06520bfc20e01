#pragma once

#include "dsp/StageLevels.h"

namespace QMA::engine
{

/** The Input pot's network as a state-variable filter: frequency coefficient g, g + 2R (R the
    damping), 2g, D = 2R g + (g g + 1), and the weights of its high-, band- and low-pass outputs.
    The sums are made once per row of controls rather than in every step. */
template <typename T> struct NetworkCoefficients
{
    T g, gPlusTwoR, twoG, d, hpMix, bpMix, lpMix;
};

/** One step of the state-variable filter on its states (s1, s2); returns the weighted sum of its
    three outputs. */
template <typename T> inline T runNetwork (T* s, T in, const NetworkCoefficients<T>& k) noexcept
{
    const T hp = (in - k.gPlusTwoR * s[0] - s[1]) / k.d;
    const T bp = k.g * hp + s[0];
    const T lp = k.g * bp + s[1];
    s[0] = s[0] + k.twoG * hp;
    s[1] = s[1] + k.twoG * bp;
    return k.hpMix * hp + k.bpMix * bp + k.lpMix * lp;
}

/** The Line path, fed from the stage input x (inverted, +6 dB), and the Mic path, fed from stage
    1's output y1, each on its own states with the same coefficients, blended by the Mic/Line
    control (1 Line). Both run in both modes. */
template <typename T>
inline T runInputNetworks (T* lineState, T* micState, const NetworkCoefficients<T>& k, T lineBlend, T x, T y1) noexcept
{
    const T lineOut = runNetwork (lineState, x * -plus6dB, k);
    const T micOut = runNetwork (micState, (y1 * micNetworkFeed) * plus6dB, k);
    return micOut + (lineOut - micOut) * lineBlend;
}

} // namespace QMA::engine
