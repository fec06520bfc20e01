#pragma once

#include "dsp/DoublePair.h"

// For the kernels' inner lambdas, which are called from more places than the compiler would
// otherwise copy them into.
#if defined(__GNUC__) || defined(__clang__)
#define LUMORA_ALWAYS_INLINE __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define LUMORA_ALWAYS_INLINE [[msvc::forceinline]]
#else
#define LUMORA_ALWAYS_INLINE
#endif

namespace QMA::engine
{

/** The lanes a stage kernel runs on: one channel (double) or two channels side by side
    (DoublePair). A kernel is written once over T; each lane takes exactly the operations of one
    channel's scalar code, so every lane type gives the same bits. A wider type joins by a
    specialisation of its own. */
template <typename T> struct Lanes;

template <> struct Lanes<double>
{
    static constexpr int count = 1;

    static double splat (double x) noexcept { return x; }

    /** Lane l from first[l * stride]. */
    static double load (const double* first, int /*stride*/) noexcept { return *first; }
    static void store (double* first, int /*stride*/, double x) noexcept { *first = x; }

    /** Truncated toward zero, into k[0] and as a double. */
    static double truncateInto (double x, unsigned* k) noexcept
    {
        const int t = static_cast<int> (x);
        k[0] = static_cast<unsigned> (t);
        return static_cast<double> (t);
    }

    /** Lane l's two values from rows[k[l]]. */
    static void loadRows (const double (*rows)[2], const unsigned* k, double& first, double& second) noexcept
    {
        first = rows[k[0]][0];
        second = rows[k[0]][1];
    }
};

template <> struct Lanes<DoublePair>
{
    static constexpr int count = 2;

    static DoublePair splat (double x) noexcept { return DoublePair::broadcast (x); }

    static DoublePair load (const double* first, int stride) noexcept { return DoublePair{ first[0], first[stride] }; }
    static void store (double* first, int stride, DoublePair x) noexcept
    {
        first[0] = x[0];
        first[stride] = x[1];
    }

    static DoublePair truncateInto (DoublePair x, unsigned* k) noexcept
    {
        int t[2];
        const DoublePair truncated = truncate (x, t[0], t[1]);
        k[0] = static_cast<unsigned> (t[0]);
        k[1] = static_cast<unsigned> (t[1]);
        return truncated;
    }

    static void loadRows (const double (*rows)[2], const unsigned* k, DoublePair& first, DoublePair& second) noexcept
    {
        const DoublePair row0 = DoublePair::load (rows[k[0]]);
        const DoublePair row1 = DoublePair::load (rows[k[1]]);
        first = unpackLow (row0, row1);
        second = unpackHigh (row0, row1);
    }
};

/** minpd / maxpd on one lane: a < b ? a : b and a > b ? a : b, so b when either is NaN. */
inline double minLanes (double a, double b) noexcept
{
    return a < b ? a : b;
}
inline double maxLanes (double a, double b) noexcept
{
    return a > b ? a : b;
}

/** Channel c's value of a per-channel member, and channel c's entry i of a per-channel pair of
    states, in the lanes of T (channel c + l in lane l). */
template <typename T, int N> T loadChannels (const double (&perChannel)[N], int c) noexcept
{
    return Lanes<T>::load (&perChannel[c], 1);
}
template <typename T, int N> T loadChannels (const double (&perChannel)[N][2], int c, int i) noexcept
{
    return Lanes<T>::load (&perChannel[c][i], 2);
}
template <typename T, int N> void storeChannels (double (&perChannel)[N], int c, T x) noexcept
{
    Lanes<T>::store (&perChannel[c], 1, x);
}
template <typename T, int N> void storeChannels (double (&perChannel)[N][2], int c, int i, T x) noexcept
{
    Lanes<T>::store (&perChannel[c][i], 2, x);
}

/** fn (lanes, c) over channels 0 .. numChannels - 1: for each pair of channels from c with
    lanes a DoublePair, then for a lone last channel with lanes a double. */
template <typename Fn> void forChannelLanes (int numChannels, Fn&& fn) noexcept
{
    int c = 0;
    for (; c + 2 <= numChannels; c += 2)
        fn (DoublePair{}, c);
    for (; c < numChannels; ++c)
        fn (0.0, c);
}

} // namespace QMA::engine
