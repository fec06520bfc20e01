#pragma once

namespace QMA::engine
{

/** Taps of the polyphase interpolation FIR per phase (33 base samples), and the decimation FIR's
    order at oversampling factor OS (32 OS + 1 taps, as many sub-samples of history). Interpolation
    delays by 16 base samples and decimation, evaluated before the current base sample's
    sub-samples enter its history, by another 16: 32 in all, as the dry delay. */
constexpr int interpolationLength = 33;
template <int OS> constexpr int decimationOrder = 32 * OS;

/** The polyphase interpolation table transposed, so that the phases of one tap lie side by side,
    repeated across eight lanes: taps[j][k] is phase k % os's tap j. So the taps of V::count
    consecutive sub-samples from sub-sample m (a multiple of V::count) are V::load (taps[j] + m % os). */
inline void transposeInterpolationTable (const double (&table)[4][interpolationLength], int os,
                                         double (&taps)[interpolationLength][8]) noexcept
{
    for (int j = 0; j < interpolationLength; ++j)
        for (int k = 0; k < 8; ++k)
            taps[j][k] = table[k % os][j];
}

//==============================================================================
/** The OS sub-samples of one base sample; newest[-j] is the input j base samples before it. Each
    phase's sum starts at 0 and adds its taps newest first. */
template <int OS>
inline void interpolate (const double* newest, const double (&taps)[interpolationLength][8], double* sub) noexcept
{
    double s[OS];
    for (int l = 0; l < OS; ++l)
        s[l] = 0.0;
    for (int j = 0; j < interpolationLength; ++j)
        for (int l = 0; l < OS; ++l)
            s[l] += taps[j][l] * newest[-j];
    for (int l = 0; l < OS; ++l)
        sub[l] = s[l];
}

/** One base sample's decimation sum from its history, oldest first (before its own sub-samples
    enter it): the oldest held sub-sample's term first, then its taps newest first. */
template <int OS> inline double decimate (const double* oldestFirst, const double* table) noexcept
{
    constexpr int order = decimationOrder<OS>;
    double s = 0.0 + table[0] * oldestFirst[0];
    for (int j = 1; j <= order; ++j)
        s += table[j] * oldestFirst[order + 1 - j];
    return s;
}

//==============================================================================
// The sums of a run, V::count of them in the lanes of one V and several V side by side, each lane
// still adding its own taps in order.

/** G V of sub-samples from sub-sample m0 on, m0 a multiple of both V::count and OS, so that the
    phases of each V, and where its taps lie, are known when this is compiled. `expanded` holds
    each input OS times over, so that sub-sample m's input j base samples back is
    expanded[m - j OS] for every lane. */
template <int OS, int G, typename V>
inline void interpolateGroups (const double* expanded, int m0, const double (&taps)[interpolationLength][8],
                               double* out) noexcept
{
    constexpr int width = V::count;
    V s[G];
    for (int g = 0; g < G; ++g)
        s[g] = V{};
    const double* x = expanded + m0;
    for (int j = 0; j < interpolationLength; ++j, x -= OS)
        for (int g = 0; g < G; ++g)
            s[g] += V::load (taps[j] + g * width % OS) * V::load (x + g * width);
    for (int g = 0; g < G; ++g)
        s[g].store (out + m0 + g * width);
}

/** Every interpolation sum of a run's numSubSamples sub-samples (a multiple of OS), into out[0 ..];
    the last V may run past numSubSamples (into room the caller leaves, from inputs it pads). */
template <int OS, typename V>
inline void interpolateSubSamples (const double* expanded, int numSubSamples,
                                   const double (&taps)[interpolationLength][8], double* out) noexcept
{
    constexpr int width = V::count;
    constexpr int group = 8;
    // The rest a base sample's worth at a time, or a V's where that holds several base samples.
    constexpr int rest = OS > width ? OS / width : 1;
    int m = 0;
    for (; m + group * width <= numSubSamples; m += group * width)
        interpolateGroups<OS, group, V> (expanded, m, taps, out);
    for (; m < numSubSamples; m += rest * width)
        interpolateGroups<OS, rest, V> (expanded, m, taps, out);
}

/** The decimation history of one channel split by phase, so that the terms of V::count
    consecutive base samples lie side by side. Of its timeline (the held sub-samples, oldest
    first, then the run's), position 0 of the last row holds sub-sample 0, and position p >= 1 of
    row r sub-sample (p - 1) OS + 1 + r: the held sub-samples after the oldest fill positions 1 to
    32 and the run's those from 33 on, whole positions each, which a plain loop splits (the
    compiler vectorises it). Base sample n reads positions n to n + 32. */
template <int OS, int MaxSubSamples, int Width> struct DecimationPhases
{
    static constexpr int heldPositions = decimationOrder<OS> / OS + 1; // 33 at every OS
    static constexpr int stride = heldPositions + MaxSubSamples / OS + Width;
    double rows[OS * stride];

    /** From the ring's held sub-samples, oldest first, and a run of numSamples base samples. */
    void fill (const double* oldestFirst, const double* run, int numSamples) noexcept
    {
        rows[(OS - 1) * stride] = oldestFirst[0];
        split (oldestFirst + 1, heldPositions - 1, rows + 1);
        split (run, numSamples, rows + heldPositions);
        // Read by a last V that runs past the run.
        for (int r = 0; r < OS; ++r)
            for (int k = 0; k < Width; ++k)
                rows[r * stride + heldPositions + numSamples + k] = 0.0;
    }

    static void split (const double* __restrict in, int numPositions, double* __restrict at) noexcept
    {
        for (int p = 0; p < numPositions; ++p)
            for (int r = 0; r < OS; ++r)
                at[r * stride + p] = in[p * OS + r];
    }
};

/** G V of decimation sums, group g's lanes the base samples from its own first: firsts[g] is its
    channel's phases offset by its first base sample. Term j = t OS + k (k from 1 to OS) lies in row
    OS - k at position 32 - t (`last` - t), so the loop over t holds its OS terms at fixed offsets. */
template <int OS, int G, typename V, typename Phases>
inline void decimateGroups (const double* const* firsts, const double* table, V* sums) noexcept
{
    constexpr int stride = Phases::stride;
    constexpr int last = Phases::heldPositions - 1; // the newest term's position, for base sample 0
    V s[G];
    const V first = V::broadcast (table[0]);
    for (int g = 0; g < G; ++g)
        s[g] = V{} + first * V::load (firsts[g] + (OS - 1) * stride);
    for (int t = 0; t < last; ++t)
        for (int k = 1; k <= OS; ++k)
        {
            const V tap = V::broadcast (table[t * OS + k]);
            for (int g = 0; g < G; ++g)
                s[g] += tap * V::load (firsts[g] + (OS - k) * stride + last - t);
        }
    for (int g = 0; g < G; ++g)
        sums[g] = s[g];
}

} // namespace QMA::engine
