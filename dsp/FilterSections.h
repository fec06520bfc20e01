#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/Lanes.h"

namespace QMA::engine
{

/** One second-order section in transposed direct form II on (b0, b1, a1, b2, a2):
    y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
template <typename C, typename T> inline T runSection (const C* k, T* s, T x) noexcept
{
    const T y = k[0] * x + s[0];
    s[0] = k[1] * x - k[2] * y + s[1];
    s[1] = k[3] * x - k[4] * y;
    return y;
}

/** The coefficients of a first-order section (b2 = a2 = 0) in the lanes of T. */
template <typename T> struct FirstOrder
{
    T b0, b1, a1;
};

template <typename T> FirstOrder<T> firstOrderInLanes (const BiquadCoefficients& k) noexcept
{
    return { Lanes<T>::splat (k.b0), Lanes<T>::splat (k.b1), Lanes<T>::splat (k.a1) };
}

/** A first-order section on its single state: y = b0 x + s; s = b1 x - a1 y. */
template <typename K, typename T> inline T runFirstOrder (const K& k, T& s, T x) noexcept
{
    const T y = k.b0 * x + s;
    s = k.b1 * x - k.a1 * y;
    return y;
}

} // namespace QMA::engine
