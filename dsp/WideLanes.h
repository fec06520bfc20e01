#pragma once

// The lanes of the AVX2 kernels' stereo valve stages: two stages of a channel pair side by side
// in one AVX register (the pair's DoublePair twice over). Only code built for AVX2 may call these;
// the pipelined path's wide kernels are.

#include "dsp/DoubleLanes.h"
#include "dsp/PackedLanes.h"

#if LUMORA_WIDE_KERNELS
#include <immintrin.h>

#define LUMORA_AVX2 __attribute__ ((target ("avx2")))

namespace QMA
{

// Beside DoubleQuad, so that a kernel's call finds them wherever it is declared.
/** vminpd / vmaxpd: a < b ? a : b and a > b ? a : b, so b when either is NaN. */
LUMORA_AVX2 inline DoubleQuad minLanes (DoubleQuad a, DoubleQuad b) noexcept
{
    return { _mm256_min_pd (a.v, b.v) };
}
LUMORA_AVX2 inline DoubleQuad maxLanes (DoubleQuad a, DoubleQuad b) noexcept
{
    return { _mm256_max_pd (a.v, b.v) };
}

} // namespace QMA

namespace QMA::engine
{

template <> struct Lanes<DoubleQuad>
{
    static constexpr int count = 4;

    static DoubleQuad splat (double x) noexcept { return DoubleQuad::broadcast (x); }

    /** Truncated toward zero, into k[0 .. 3] and as doubles; the lanes must lie within the range
        of int. */
    LUMORA_AVX2 static DoubleQuad truncateInto (DoubleQuad x, unsigned* k) noexcept
    {
        const __m128i t = _mm256_cvttpd_epi32 (x.v);
        k[0] = static_cast<unsigned> (_mm_cvtsi128_si32 (t));
        k[1] = static_cast<unsigned> (_mm_extract_epi32 (t, 1));
        k[2] = static_cast<unsigned> (_mm_extract_epi32 (t, 2));
        k[3] = static_cast<unsigned> (_mm_extract_epi32 (t, 3));
        return { _mm256_cvtepi32_pd (t) };
    }
};

template <> struct Packed<DoublePair>
{
    using Type = DoubleQuad;

    LUMORA_AVX2 static DoubleQuad combine (DoublePair lo, DoublePair hi) noexcept
    {
        return { _mm256_set_m128d (hi.v, lo.v) };
    }
    LUMORA_AVX2 static DoublePair low (DoubleQuad d) noexcept { return DoublePair (_mm256_castpd256_pd128 (d.v)); }
    LUMORA_AVX2 static DoublePair high (DoubleQuad d) noexcept { return DoublePair (_mm256_extractf128_pd (d.v, 1)); }
    LUMORA_AVX2 static DoubleQuad joinHalves (DoubleQuad lowFrom, DoubleQuad highFrom) noexcept
    {
        return { _mm256_blend_pd (highFrom.v, lowFrom.v, 0b0011) };
    }

    LUMORA_AVX2 static void loadRows (const double (*lowRows)[2], const double (*highRows)[2], const unsigned* k,
                                      DoubleQuad& first, DoubleQuad& second) noexcept
    {
        // Rows 0 and 2 in one register, 1 and 3 in the other; the unpacks pick the samples and
        // the steps.
        const __m256d rows02 = _mm256_loadu2_m128d (highRows[k[2]], lowRows[k[0]]);
        const __m256d rows13 = _mm256_loadu2_m128d (highRows[k[3]], lowRows[k[1]]);
        first = { _mm256_unpacklo_pd (rows02, rows13) };
        second = { _mm256_unpackhi_pd (rows02, rows13) };
    }
};

} // namespace QMA::engine

#undef LUMORA_AVX2
#endif
