#pragma once

// Two doubles side by side (two channels, or two samples of one channel), with the operations
// the engine's sub-sample loops need. With SSE2 they live in one register; otherwise, or with
// LUMORA_SCALAR_PAIRS defined to 1, in two plain doubles. Every operation does per lane exactly
// what the scalar code does, so both forms give the same results to the bit.

#if !(defined(LUMORA_SCALAR_PAIRS) && LUMORA_SCALAR_PAIRS) &&                                                          \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define LUMORA_SSE2_PAIRS 1
#include <emmintrin.h>
#else
#define LUMORA_SSE2_PAIRS 0
#endif

namespace QMA
{

/** Two lanes of double. Default construction leaves the lanes unset (as a double does);
    DoublePair{} is two +0.0. */
struct DoublePair
{
    static constexpr int count = 2;

#if LUMORA_SSE2_PAIRS
    __m128d v;

    DoublePair() noexcept = default;
    DoublePair (double lane0, double lane1) noexcept
        : v (_mm_set_pd (lane1, lane0))
    {
    }
    explicit DoublePair (__m128d x) noexcept
        : v (x)
    {
    }

    static DoublePair broadcast (double x) noexcept
    {
        return DoublePair (_mm_set1_pd (x));
    }
    /** Two adjacent doubles, p[0] to lane 0 (p need not be aligned). */
    static DoublePair load (const double* p) noexcept
    {
        return DoublePair (_mm_loadu_pd (p));
    }
    void store (double* p) const noexcept
    {
        _mm_storeu_pd (p, v);
    }

    double operator[] (int lane) const noexcept
    {
        return lane == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_add_pd (a.v, b.v));
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_sub_pd (a.v, b.v));
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_mul_pd (a.v, b.v));
    }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_div_pd (a.v, b.v));
    }

    /** minpd / maxpd: a < b ? a : b and a > b ? a : b, so b when either is NaN. */
    friend DoublePair minLanes (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_min_pd (a.v, b.v));
    }
    friend DoublePair maxLanes (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_max_pd (a.v, b.v));
    }

    /** { a[0], b[0] } and { a[1], b[1] }. */
    friend DoublePair unpackLow (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_unpacklo_pd (a.v, b.v));
    }
    friend DoublePair unpackHigh (DoublePair a, DoublePair b) noexcept
    {
        return DoublePair (_mm_unpackhi_pd (a.v, b.v));
    }

    /** Both lanes truncated toward zero, as ints in k0 and k1 and as doubles in the result; the
        lanes must lie within the range of int. */
    friend DoublePair truncate (DoublePair x, int& k0, int& k1) noexcept
    {
        const __m128i k = _mm_cvttpd_epi32 (x.v);
        k0 = _mm_cvtsi128_si32 (k);
        k1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k, 1));
        return DoublePair (_mm_cvtepi32_pd (k));
    }
#else
    double lanes[2];

    DoublePair() noexcept = default;
    DoublePair (double lane0, double lane1) noexcept
        : lanes{ lane0, lane1 }
    {
    }

    static DoublePair broadcast (double x) noexcept
    {
        return { x, x };
    }
    static DoublePair load (const double* p) noexcept
    {
        return { p[0], p[1] };
    }
    void store (double* p) const noexcept
    {
        p[0] = lanes[0];
        p[1] = lanes[1];
    }

    double operator[] (int lane) const noexcept
    {
        return lanes[lane];
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] + b.lanes[0], a.lanes[1] + b.lanes[1] };
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] - b.lanes[0], a.lanes[1] - b.lanes[1] };
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] * b.lanes[0], a.lanes[1] * b.lanes[1] };
    }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] / b.lanes[0], a.lanes[1] / b.lanes[1] };
    }

    /** minpd / maxpd: a < b ? a : b and a > b ? a : b, so b when either is NaN. */
    friend DoublePair minLanes (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] < b.lanes[0] ? a.lanes[0] : b.lanes[0], a.lanes[1] < b.lanes[1] ? a.lanes[1] : b.lanes[1] };
    }
    friend DoublePair maxLanes (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0] > b.lanes[0] ? a.lanes[0] : b.lanes[0], a.lanes[1] > b.lanes[1] ? a.lanes[1] : b.lanes[1] };
    }

    friend DoublePair unpackLow (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[0], b.lanes[0] };
    }
    friend DoublePair unpackHigh (DoublePair a, DoublePair b) noexcept
    {
        return { a.lanes[1], b.lanes[1] };
    }

    friend DoublePair truncate (DoublePair x, int& k0, int& k1) noexcept
    {
        k0 = static_cast<int> (x.lanes[0]);
        k1 = static_cast<int> (x.lanes[1]);
        return { static_cast<double> (k0), static_cast<double> (k1) };
    }
#endif

    // A double on either side stands in both lanes, as it would in the scalar code.
    friend DoublePair operator+ (DoublePair a, double b) noexcept
    {
        return a + broadcast (b);
    }
    friend DoublePair operator- (DoublePair a, double b) noexcept
    {
        return a - broadcast (b);
    }
    friend DoublePair operator* (DoublePair a, double b) noexcept
    {
        return a * broadcast (b);
    }
    friend DoublePair operator/ (DoublePair a, double b) noexcept
    {
        return a / broadcast (b);
    }
    friend DoublePair operator+ (double a, DoublePair b) noexcept
    {
        return broadcast (a) + b;
    }
    friend DoublePair operator- (double a, DoublePair b) noexcept
    {
        return broadcast (a) - b;
    }
    friend DoublePair operator* (double a, DoublePair b) noexcept
    {
        return broadcast (a) * b;
    }
    friend DoublePair operator/ (double a, DoublePair b) noexcept
    {
        return broadcast (a) / b;
    }

    DoublePair& operator+= (DoublePair b) noexcept
    {
        return *this = *this + b;
    }
    DoublePair& operator-= (DoublePair b) noexcept
    {
        return *this = *this - b;
    }
    DoublePair& operator*= (DoublePair b) noexcept
    {
        return *this = *this * b;
    }
};

} // namespace QMA
