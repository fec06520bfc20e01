#pragma once

namespace QMA::engine
{

/** Taps of the polyphase interpolation FIR per phase (33 base samples), and the decimation FIR's
    order at oversampling factor OS (32 OS + 1 taps, as many sub-samples of history). Interpolation
    delays by 16 base samples and decimation, evaluated before the current base sample's
    sub-samples enter its history, by another 16: 32 in all, as the dry delay. */
constexpr int interpolationLength = 33;
template <int OS> constexpr int decimationOrder = 32 * OS;

/** The polyphase interpolation table transposed, so that the OS phases of one tap lie side by side. */
template <int OS>
void transposeInterpolationTable (const double (&table)[4][interpolationLength],
                                  double (&taps)[interpolationLength][OS]) noexcept
{
    for (int j = 0; j < interpolationLength; ++j)
        for (int l = 0; l < OS; ++l)
            taps[j][l] = table[l][j];
}

//==============================================================================
/** The OS sub-samples of one base sample; newest[-j] is the input j base samples before it. Each
    phase's sum starts at 0 and adds its taps newest first. */
template <int OS>
inline void interpolate (const double* newest, const double (&taps)[interpolationLength][OS], double* sub) noexcept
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

/** Lane patterns of the interpolation taps: sub-sample m of a run is phase m % OS, so a V of
    consecutive sub-samples from a multiple of V::count takes one of these rows. */
template <int OS, typename V> constexpr int interpolationPatterns = OS > V::count ? OS / V::count : 1;

template <int OS, typename V>
void makeInterpolationTapRows (const double (&table)[4][interpolationLength],
                               V (&rows)[interpolationPatterns<OS, V>][interpolationLength]) noexcept
{
    constexpr int width = V::count;
    for (int p = 0; p < interpolationPatterns<OS, V>; ++p)
        for (int j = 0; j < interpolationLength; ++j)
        {
            double lanes[width];
            for (int k = 0; k < width; ++k)
                lanes[k] = table[(p * width + k) % OS][j];
            rows[p][j] = V::load (lanes);
        }
}

/** G V of sub-samples from sub-sample m0 on (m0 a multiple of V::count). `expanded` holds each
    input OS times over, so that sub-sample m's input j base samples back is expanded[m - j OS]
    for every lane. */
template <int OS, int G, typename V>
inline void interpolateGroups (const double* expanded, int m0,
                               const V (&rows)[interpolationPatterns<OS, V>][interpolationLength], double* out) noexcept
{
    constexpr int width = V::count;
    V s[G];
    for (int g = 0; g < G; ++g)
        s[g] = V{};
    for (int j = 0; j < interpolationLength; ++j)
        for (int g = 0; g < G; ++g)
        {
            const int m = m0 + g * width;
            s[g] += rows[(m / width) % interpolationPatterns<OS, V>][j] * V::load (expanded + m - j * OS);
        }
    for (int g = 0; g < G; ++g)
        s[g].store (out + m0 + g * width);
}

/** Every interpolation sum of a run's numSubSamples sub-samples, into out[0 ..]; the last V may
    run past numSubSamples (into room the caller leaves, from inputs it pads). */
template <int OS, typename V>
inline void interpolateSubSamples (const double* expanded, int numSubSamples,
                                   const V (&rows)[interpolationPatterns<OS, V>][interpolationLength],
                                   double* out) noexcept
{
    constexpr int width = V::count;
    constexpr int group = 8;
    int m = 0;
    for (; m + group * width <= numSubSamples; m += group * width)
        interpolateGroups<OS, group> (expanded, m, rows, out);
    for (; m < numSubSamples; m += width)
        interpolateGroups<OS, 1> (expanded, m, rows, out);
}

/** The decimation history of one channel split by phase: row r holds sub-samples r, r + OS, ..
    of its timeline (the held sub-samples, oldest first, then the run's), so that the terms of
    V::count consecutive base samples lie side by side. */
template <int OS, int MaxSubSamples, int Width> struct DecimationPhases
{
    static constexpr int length = decimationOrder<OS> + 1;
    static constexpr int stride = (length + MaxSubSamples) / OS + 1 + Width;
    double rows[OS * stride];

    /** Where term j of base sample 0 lies: term 0 is the oldest held sub-sample, term j >= 1 the
        one j sub-samples before base sample 0's own. */
    static constexpr int offsetOf (int j) noexcept
    {
        const int a = j == 0 ? 0 : length - j;
        return (a % OS) * stride + a / OS;
    }
};

/** G V of decimation sums, group g's lanes the base samples from its own first: firsts[g] is its
    channel's phases offset by its first base sample. */
template <int OS, int G, typename V, typename Phases>
inline void decimateGroups (const double* const* firsts, const double* table, V* sums) noexcept
{
    constexpr int order = decimationOrder<OS>;
    V s[G];
    const V first = V::broadcast (table[0]);
    for (int g = 0; g < G; ++g)
        s[g] = V{} + first * V::load (firsts[g] + Phases::offsetOf (0));
    for (int j = 1; j <= order; ++j)
    {
        const V tap = V::broadcast (table[j]);
        for (int g = 0; g < G; ++g)
            s[g] += tap * V::load (firsts[g] + Phases::offsetOf (j));
    }
    for (int g = 0; g < G; ++g)
        sums[g] = s[g];
}

} // namespace QMA::engine
