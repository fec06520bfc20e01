#pragma once

// Four doubles side by side, for the resampling sums of the wide kernels. With GCC or Clang it is
// a vector of the compiler's own, so the code that uses it becomes whatever the function it ends
// up in is compiled for: one AVX register in the kernels built for AVX2, two SSE2 registers
// elsewhere. Otherwise, or with LUMORA_SCALAR_PAIRS defined to 1, it is four plain doubles. Every
// operation does per lane exactly what the scalar code does, so every form gives the same bits.

#include <cstring>

#if !(defined(LUMORA_SCALAR_PAIRS) && LUMORA_SCALAR_PAIRS) && (defined(__GNUC__) || defined(__clang__))
#define LUMORA_VECTOR_QUADS 1
#else
#define LUMORA_VECTOR_QUADS 0
#endif

// Kernels built for AVX2 beside the default ones, chosen when the processor has it.
#if LUMORA_VECTOR_QUADS && (defined(__x86_64__) || defined(__i386__))
#define LUMORA_WIDE_KERNELS 1
#else
#define LUMORA_WIDE_KERNELS 0
#endif

namespace QMA
{

/** Four lanes of double, with what the resampling sums need. Default construction leaves the
    lanes unset (as a double does); DoubleQuad{} is four +0.0. */
struct DoubleQuad
{
    static constexpr int count = 4;

#if LUMORA_VECTOR_QUADS
    // Aligned as two doubles only, so that passing one by value means the same in code built for
    // AVX and code built without it.
    typedef double Vector __attribute__ ((vector_size (32), aligned (16)));
    Vector v;

    static DoubleQuad broadcast (double x) noexcept
    {
        return { Vector{ x, x, x, x } };
    }
    /** Four adjacent doubles, p[0] to lane 0 (p need not be aligned). */
    static DoubleQuad load (const double* p) noexcept
    {
        DoubleQuad q;
        std::memcpy (&q.v, p, sizeof q.v);
        return q;
    }
    void store (double* p) const noexcept
    {
        std::memcpy (p, &v, sizeof v);
    }

    friend DoubleQuad operator+ (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { a.v + b.v };
    }
    friend DoubleQuad operator* (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { a.v * b.v };
    }
    friend DoubleQuad operator- (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { a.v - b.v };
    }
    friend DoubleQuad operator/ (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { a.v / b.v };
    }
#else
    double v[4];

    static DoubleQuad broadcast (double x) noexcept
    {
        return { { x, x, x, x } };
    }
    static DoubleQuad load (const double* p) noexcept
    {
        return { { p[0], p[1], p[2], p[3] } };
    }
    void store (double* p) const noexcept
    {
        for (int l = 0; l < 4; ++l)
            p[l] = v[l];
    }

    friend DoubleQuad operator+ (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } };
    }
    friend DoubleQuad operator* (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } };
    }
    friend DoubleQuad operator- (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } };
    }
    friend DoubleQuad operator/ (DoubleQuad a, DoubleQuad b) noexcept
    {
        return { { a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3] } };
    }
#endif

    // A double stands in every lane, as it would in the scalar code.
    friend DoubleQuad operator* (double a, DoubleQuad b) noexcept
    {
        return broadcast (a) * b;
    }

    DoubleQuad& operator+= (DoubleQuad b) noexcept
    {
        return *this = *this + b;
    }
};

} // namespace QMA
