#pragma once

#include "dsp/FilterSections.h"

namespace QMA::engine
{

/** The transformer model of both transformers, at the base rate: a flux that saturates the core
    (1 - m^8) ahead of a first-order high-pass, the flux driven by the high-pass's output and
    leaking back to 0, clamped to -1..1. Returns the high-pass's output. */
template <typename T>
inline T runTransformer (const BiquadCoefficients& hp, T& flux, T& state, T x, double inverseRate, double drive,
                         double leak) noexcept
{
    const T m = flux;
    const T m2 = m * m;
    const T m4 = m2 * m2;
    const T m8 = m4 * m4;
    const T v = (1.0 - m8) * x;
    const T o = hp.b0 * v + state;
    state = hp.b1 * v - hp.a1 * o;
    const T t = (inverseRate * o) * drive - leak * m + m;
    // maxLanes (-1, t) is t < -1 ? -1 : t (a NaN kept), and minLanes (1, that) is 1 exactly where
    // t > 1: t clamped to -1..1.
    flux = minLanes (Lanes<T>::splat (1.0), maxLanes (Lanes<T>::splat (-1.0), t));
    return o;
}

} // namespace QMA::engine
