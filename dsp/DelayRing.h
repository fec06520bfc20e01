#pragma once

namespace QMA
{

/** Per-channel sample history of `length` samples, each sample stored twice (at w and w + length)
    so that the last `length` samples of a channel always lie in one contiguous run that a FIR
    reads backwards without wrapping. With w the index of the newest sample, buffers[c][w + length - j]
    holds the sample written j pushes before it; before a push at w, buffers[c][w] still holds the
    sample pushed `length` pushes earlier.

    A ring replaced by reallocateDelayRing() is kept as `retired` until the next reallocation, so at
    most two generations exist at a time.
*/
struct DelayRing
{
    int numChannels = 0;
    int length = 0;
    double** buffers = nullptr;  // numChannels arrays of 2 * length doubles
    int* writeIndexes = nullptr; // numChannels indexes, 0 <= w < length
    DelayRing* retired = nullptr;
};

/** Frees the retired generation of `ring` (if any) and returns a new zeroed ring for the given size
    whose `retired` is `ring`. The caller stores the result in place of `ring`. Negative sizes count
    as 0. */
DelayRing* reallocateDelayRing (DelayRing* ring, int numChannels, int length);

/** Frees the channel buffers, the pointer and index arrays and any retired generation; the caller
    deletes the record itself. */
void freeDelayRing (DelayRing& ring) noexcept;

/** Zeroes every channel's samples and write index; a ring without buffers is left alone. */
void resetDelayRing (DelayRing& ring) noexcept;

/** The sample pushed `length` pushes ago (0 until that many pushes), read before the next push. */
inline double readOldestDelayRing (const DelayRing& ring, int channel) noexcept
{
    return ring.buffers[channel][ring.writeIndexes[channel]];
}

inline void pushDelayRing (DelayRing& ring, int channel, double x) noexcept
{
    double* const buffer = ring.buffers[channel];
    int& w = ring.writeIndexes[channel];
    buffer[w] = x;
    buffer[w + ring.length] = x;
    if (++w == ring.length)
        w = 0;
}

/** pushDelayRing() of count values, oldest first, a stretch up to each wrap at a time. */
inline void pushDelayRingRun (DelayRing& ring, int channel, const double* values, int count) noexcept
{
    double* const buffer = ring.buffers[channel];
    int& w = ring.writeIndexes[channel];
    while (count > 0 && ring.length > 0)
    {
        const int n = count < ring.length - w ? count : ring.length - w;
        for (int i = 0; i < n; ++i)
        {
            buffer[w + i] = values[i];
            buffer[w + ring.length + i] = values[i];
        }
        w += n;
        if (w == ring.length)
            w = 0;
        values += n;
        count -= n;
    }
}

} // namespace QMA
