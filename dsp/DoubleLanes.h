#pragma once

// Four or eight doubles side by side, for the resampling sums of the wide kernels. With GCC or
// Clang they are a vector of the compiler's own, so the code that uses them becomes whatever the
// function it ends up in is compiled for: four doubles are one AVX register in the kernels built
// for AVX2, two SSE2 registers elsewhere; eight are one AVX-512 register in the kernels built for
// it. Otherwise, or with LUMORA_SCALAR_PAIRS defined to 1, they are plain doubles. Every operation
// does per lane exactly what the scalar code does, so every form gives the same bits.

#include <cstring>

#if !(defined(LUMORA_SCALAR_PAIRS) && LUMORA_SCALAR_PAIRS) && (defined(__GNUC__) || defined(__clang__))
#define LUMORA_VECTOR_LANES 1
#else
#define LUMORA_VECTOR_LANES 0
#endif

// Kernels built for AVX2 and for AVX-512 beside the default ones, chosen when the processor has them.
#if LUMORA_VECTOR_LANES && (defined(__x86_64__) || defined(__i386__))
#define LUMORA_WIDE_KERNELS 1
#else
#define LUMORA_WIDE_KERNELS 0
#endif

namespace QMA
{

/** N lanes of double, with what the resampling sums need. Default construction leaves the lanes
    unset (as a double does); DoubleLanes{} is N times +0.0. */
template <int N> struct DoubleLanes
{
    static constexpr int count = N;

#if LUMORA_VECTOR_LANES
    // Aligned as two doubles only, so that passing one by value means the same in code built for
    // AVX and code built without it.
    typedef double Vector __attribute__ ((vector_size (N * sizeof (double)), aligned (16)));
    Vector v;

    /** N adjacent doubles, p[0] to lane 0 (p need not be aligned). */
    static DoubleLanes load (const double* p) noexcept
    {
        DoubleLanes q;
        std::memcpy (&q.v, p, sizeof q.v);
        return q;
    }
    void store (double* p) const noexcept
    {
        std::memcpy (p, &v, sizeof v);
    }

    friend DoubleLanes operator+ (DoubleLanes a, DoubleLanes b) noexcept
    {
        return { a.v + b.v };
    }
    friend DoubleLanes operator* (DoubleLanes a, DoubleLanes b) noexcept
    {
        return { a.v * b.v };
    }
    friend DoubleLanes operator- (DoubleLanes a, DoubleLanes b) noexcept
    {
        return { a.v - b.v };
    }
    friend DoubleLanes operator/ (DoubleLanes a, DoubleLanes b) noexcept
    {
        return { a.v / b.v };
    }
#else
    double v[N];

    static DoubleLanes load (const double* p) noexcept
    {
        DoubleLanes q;
        for (int l = 0; l < N; ++l)
            q.v[l] = p[l];
        return q;
    }
    void store (double* p) const noexcept
    {
        for (int l = 0; l < N; ++l)
            p[l] = v[l];
    }

    template <typename Op> static DoubleLanes eachLane (DoubleLanes a, DoubleLanes b, Op op) noexcept
    {
        DoubleLanes r;
        for (int l = 0; l < N; ++l)
            r.v[l] = op (a.v[l], b.v[l]);
        return r;
    }
    friend DoubleLanes operator+ (DoubleLanes a, DoubleLanes b) noexcept
    {
        return eachLane (a, b, [] (double x, double y) { return x + y; });
    }
    friend DoubleLanes operator* (DoubleLanes a, DoubleLanes b) noexcept
    {
        return eachLane (a, b, [] (double x, double y) { return x * y; });
    }
    friend DoubleLanes operator- (DoubleLanes a, DoubleLanes b) noexcept
    {
        return eachLane (a, b, [] (double x, double y) { return x - y; });
    }
    friend DoubleLanes operator/ (DoubleLanes a, DoubleLanes b) noexcept
    {
        return eachLane (a, b, [] (double x, double y) { return x / y; });
    }
#endif

    static DoubleLanes broadcast (double x) noexcept
    {
        // (Through an array: GCC takes no subscript of a vector whose size hangs on N.)
        double lanes[N];
        for (int l = 0; l < N; ++l)
            lanes[l] = x;
        return load (lanes);
    }

    // A double stands in every lane, as it would in the scalar code.
    friend DoubleLanes operator* (double a, DoubleLanes b) noexcept
    {
        return broadcast (a) * b;
    }

    DoubleLanes& operator+= (DoubleLanes b) noexcept
    {
        return *this = *this + b;
    }
};

/** The wide kernels' lanes: four doubles (AVX2), and eight (AVX-512) for their resampling sums. */
using DoubleQuad = DoubleLanes<4>;
using DoubleOct = DoubleLanes<8>;

} // namespace QMA
