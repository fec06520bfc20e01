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
/** The OS phase sums of base samples 0, Step, .., (N - 1) Step from `newest` on (newest[i] is base
    sample i's input, newest[i - j] the input j base samples before it). Each sum starts at 0 and
    adds its taps newest first; the N sums are independent chains that run side by side. */
template <int OS, int N, int Step, typename T, typename Tap>
inline void interpolateSums (const T* newest, const Tap (&taps)[interpolationLength][OS], T (&sums)[N][OS]) noexcept
{
    T s[N][OS];
    for (int i = 0; i < N; ++i)
        for (int l = 0; l < OS; ++l)
            s[i][l] = T{};
    for (int j = 0; j < interpolationLength; ++j)
        for (int i = 0; i < N; ++i)
            for (int l = 0; l < OS; ++l)
                s[i][l] += taps[j][l] * newest[i * Step - j];
    for (int i = 0; i < N; ++i)
        for (int l = 0; l < OS; ++l)
            sums[i][l] = s[i][l];
}

/** The OS sub-samples of one base sample; newest[-j] is the input j base samples before it. */
template <int OS>
inline void interpolate (const double* newest, const double (&taps)[interpolationLength][OS], double* sub) noexcept
{
    double sums[1][OS];
    interpolateSums<OS, 1, 1> (newest, taps, sums);
    for (int l = 0; l < OS; ++l)
        sub[l] = sums[0][l];
}

/** Every interpolation sum of a run (numSamples a multiple of Step), a few base samples side by
    side; store (m, x) takes the sums of sub-sample m. */
template <int OS, int Step, typename T, typename Tap, typename Store>
inline void interpolateRun (const T* newest, int numSamples, const Tap (&taps)[interpolationLength][OS],
                            Store&& store) noexcept
{
    constexpr int group = 8 / OS;
    int n = 0;
    for (; n + group * Step <= numSamples; n += group * Step)
    {
        T sums[group][OS];
        interpolateSums<OS, group, Step> (newest + n, taps, sums);
        for (int i = 0; i < group; ++i)
            for (int l = 0; l < OS; ++l)
                store ((n + i * Step) * OS + l, sums[i][l]);
    }
    for (; n < numSamples; n += Step)
    {
        T sum[1][OS];
        interpolateSums<OS, 1, Step> (newest + n, taps, sum);
        for (int l = 0; l < OS; ++l)
            store (n * OS + l, sum[0][l]);
    }
}

//==============================================================================
/** N decimation sums for base samples n, n + Step, ..: `timeline` holds the history, oldest first,
    that base sample n reads (before its own sub-samples enter it), followed by later sub-samples.
    Each sum adds the oldest held sub-sample's term first, then its taps newest first. */
template <int OS, int N, int Step, typename T, typename Tap>
inline void decimateSums (const T* timeline, int n, const Tap* table, T* sums) noexcept
{
    constexpr int order = decimationOrder<OS>;
    constexpr int length = order + 1;
    T s[N];
    for (int i = 0; i < N; ++i)
        s[i] = T{} + table[0] * timeline[(n + i * Step) * OS];
    for (int j = 1; j <= order; ++j)
    {
        const Tap tap = table[j];
        for (int i = 0; i < N; ++i)
            s[i] += tap * timeline[length + (n + i * Step) * OS - j];
    }
    for (int i = 0; i < N; ++i)
        sums[i] = s[i];
}

/** One base sample's decimation sum from its history, oldest first. */
template <int OS> inline double decimate (const double* oldestFirst, const double* table) noexcept
{
    double sum[1];
    decimateSums<OS, 1, 1> (oldestFirst, 0, table, sum);
    return sum[0];
}

/** Every decimation sum of a run (numSamples a multiple of Step), several side by side as
    independent chains; store (n, d) takes base sample n's sum. */
template <int OS, int Step, typename T, typename Tap, typename Store>
inline void decimateRun (const T* timeline, int numSamples, const Tap* table, Store&& store) noexcept
{
    constexpr int group = Step == 2 ? 4 : 8;
    int n = 0;
    for (; n + group * Step <= numSamples; n += group * Step)
    {
        T sums[group];
        decimateSums<OS, group, Step> (timeline, n, table, sums);
        for (int i = 0; i < group; ++i)
            store (n + i * Step, sums[i]);
    }
    for (; n < numSamples; n += Step)
    {
        T sum[1];
        decimateSums<OS, 1, Step> (timeline, n, table, sum);
        store (n, sum[0]);
    }
}

} // namespace QMA::engine
