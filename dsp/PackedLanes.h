#pragma once

// Two stages' lanes side by side: the lanes T of the channels being run twice over in a register
// twice as wide (a lone channel's double in a DoublePair), its low half for one stage and its
// high half for another, so that independent stages of the pipeline share one operation.

#include "dsp/Lanes.h"

namespace QMA::engine
{

/** Packed<T>::Type holds two T: combine (low, high), low (d) and high (d) put them in and take
    them out, and joinHalves (a, b) is combine (low (a), high (b)) in one blend; loadRows fills
    both halves with rows of two tables, the low half's lanes from `low` at k[0 ..], the high
    half's from `high` at the k that follow. */
template <typename T> struct Packed;

template <> struct Packed<double>
{
    using Type = DoublePair;

    static DoublePair combine (double lo, double hi) noexcept { return { lo, hi }; }
    static double low (DoublePair d) noexcept { return d[0]; }
    static double high (DoublePair d) noexcept { return d[1]; }
    static DoublePair joinHalves (DoublePair lowFrom, DoublePair highFrom) noexcept
    {
        return { lowFrom[0], highFrom[1] };
    }

    static void loadRows (const double (*lowRows)[2], const double (*highRows)[2], const unsigned* k, DoublePair& first,
                          DoublePair& second) noexcept
    {
        const DoublePair row0 = DoublePair::load (lowRows[k[0]]);
        const DoublePair row1 = DoublePair::load (highRows[k[1]]);
        first = unpackLow (row0, row1);
        second = unpackHigh (row0, row1);
    }
};

} // namespace QMA::engine
