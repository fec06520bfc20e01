// The engine's block entry points: process(), the seam that runs either path, processBypassed(),
// and the smoothing that every base sample starts with. Each entry point flushes subnormal numbers
// for its own duration, whatever its caller's mode.

#include "dsp/Lumora20CDsp.h"

#include "dsp/ScopedFlushToZero.h"

#include <cstring>
#include <type_traits>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace QMA
{

namespace
{
    inline std::uint64_t bitsOf (double x) noexcept
    {
        std::uint64_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    /** The index of the lowest set bit of a non-zero m. */
    inline int lowestSetBit (std::uint64_t m) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll (m);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
        unsigned long i;
        _BitScanForward64 (&i, m);
        return static_cast<int> (i);
#else
        int i = 0;
        for (; (m & 1) == 0; m >>= 1)
            ++i;
        return i;
#endif
    }

    inline std::uint64_t allSmoothedEntries (std::uint64_t count) noexcept
    {
        return count >= 64 ? ~std::uint64_t{ 0 } : (std::uint64_t{ 1 } << count) - 1;
    }

} // namespace

std::uint64_t Lumora20CDsp::stepSmoothing() noexcept
{
    // One 50 ms step of every smoothed value towards its target, for the entries still moving;
    // returns the entries whose value changed.
    const double k = smoothingCoefficient;
    const std::uint64_t stepped = smoothingMoving & allSmoothedEntries (numSmoothed) & ~idleRamps;
    std::uint64_t m = stepped;
    std::uint64_t settled = 0;
    while (m != 0)
    {
        const int i = lowestSetBit (m);
        m &= m - 1;
        const double c = current[i];
        const double next = (target[i] - c) * k + c;
        current[i] = next;
        if (bitsOf (next) == bitsOf (c))
            settled |= std::uint64_t{ 1 } << i;
    }
    smoothingMoving &= ~settled;
    return stepped & ~settled;
}

void Lumora20CDsp::noteSmoothingInputs() noexcept
{
    const bool same = numSmoothed == leftNumSmoothed && bitsOf (smoothingCoefficient) == bitsOf (leftCoefficient) &&
                      std::memcmp (current, leftCurrent, sizeof current) == 0 &&
                      std::memcmp (target, leftTarget, sizeof target) == 0;
    if (!same)
        smoothingMoving = ~std::uint64_t{ 0 };
}

template <typename Sample>
void Lumora20CDsp::processDispatch (Path path, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    noteSmoothingInputs();
    processRuns (path, numSamples, inputs, outputs);

    leftNumSmoothed = numSmoothed;
    leftCoefficient = smoothingCoefficient;
    std::memcpy (leftCurrent, current, sizeof current);
    std::memcpy (leftTarget, target, sizeof target);
}

template <typename Sample>
void Lumora20CDsp::processRuns (Path path, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (getNumProcessedChannels() == 0)
    {
        // Nothing to read or write (also before the first prepare): the controls and the meter
        // still move on.
        for (int n = 0; n < numSamples; ++n)
        {
            advanceSmoothing();
            stepMeter (0.0);
        }
        return;
    }

    // Halfway through a switch's window, the design its take-over will need.
    for (int c = 0; c < getNumProcessedChannels(); ++c)
        if (switchPending[c] && switchCountdown[c] <= 0.25 * sampleRate)
        {
            prepareSwitchTreble();
            break;
        }

    // fn (factor) with the oversampling factor as a compile-time constant.
    const auto atFactor = [this] (auto&& fn)
    {
        switch (oversamplingFactor)
        {
        case 4:
            fn (std::integral_constant<int, 4>{});
            break;
        case 2:
            fn (std::integral_constant<int, 2>{});
            break;
        default:
            fn (std::integral_constant<int, 1>{});
            break;
        }
    };

    // The pipelined path makes its own runs; the sample-by-sample one takes runs of up to
    // pipelinedSubSamples<OS> sub-samples.
    if (path == Path::pipelined)
    {
        atFactor ([&] (auto factor) { runPipelined<decltype (factor)::value> (numSamples, inputs, outputs); });
        return;
    }
    const int numChannels = getNumProcessedChannels();
    atFactor (
        [&] (auto factor)
        {
            constexpr int os = decltype (factor)::value;
            constexpr int runLength = pipelinedSubSamples<os> / os;
            Sample* in[maxChannels];
            Sample* out[maxChannels];
            for (int start = 0; start < numSamples; start += runLength)
            {
                const int n = numSamples - start < runLength ? numSamples - start : runLength;
                for (int c = 0; c < numChannels; ++c)
                {
                    in[c] = inputs[c] + start;
                    out[c] = outputs[c] + start;
                }
                runSampleBySample<os> (n, in, out);
            }
        });
}

void Lumora20CDsp::process (int numSamples, float** inputs, float** outputs)
{
    const ScopedFlushToZero flushToZero;
    processDispatch (Path::pipelined, numSamples, inputs, outputs);
}

void Lumora20CDsp::process (int numSamples, double** inputs, double** outputs)
{
    const ScopedFlushToZero flushToZero;
    processDispatch (Path::pipelined, numSamples, inputs, outputs);
}

void Lumora20CDsp::processThrough (Path path, int numSamples, float** inputs, float** outputs) noexcept
{
    const ScopedFlushToZero flushToZero;
    processDispatch (path, numSamples, inputs, outputs);
}

void Lumora20CDsp::processThrough (Path path, int numSamples, double** inputs, double** outputs) noexcept
{
    const ScopedFlushToZero flushToZero;
    processDispatch (path, numSamples, inputs, outputs);
}

template <typename Sample>
void Lumora20CDsp::bypassBlock (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Only the channels the dry delay holds; any further output channel is left as it is.
    int n = numOutputChannels < dryDelay->numChannels ? numOutputChannels : dryDelay->numChannels;
    if (n < 1 || numSamples < 1)
        return;

    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int c = 0; c < n; ++c)
    {
        in[c] = inputs[c];
        out[c] = outputs[c];
    }

    DelayRing& ring = *dryDelay;
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < n; ++c)
        {
            const double x = static_cast<double> (*in[c]++);
            const double y = readOldestDelayRing (ring, c);
            pushDelayRing (ring, c, x);
            *out[c]++ = static_cast<Sample> (y);
        }
    }
}

void Lumora20CDsp::processBypassed (int numSamples, float** inputs, float** outputs)
{
    const ScopedFlushToZero flushToZero;
    bypassBlock (numSamples, inputs, outputs);
}

void Lumora20CDsp::processBypassed (int numSamples, double** inputs, double** outputs)
{
    const ScopedFlushToZero flushToZero;
    bypassBlock (numSamples, inputs, outputs);
}

} // namespace QMA
