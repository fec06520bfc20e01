/*
 * Allocates, clears and frees the delay rings, keeping a replaced ring allocated behind its
 * successor, so that a pointer to it stays usable until the next reallocation or the freeing of
 * the new ring.
 */
#include "dsp/DelayRing.h"

namespace QMA
{

DelayRing* reallocateDelayRing (DelayRing* ring, int numChannels, int length)
{
    if (ring != nullptr && ring->retired != nullptr)
    {
        freeDelayRing (*ring->retired);
        delete ring->retired;
        // Without this, freeing the new ring would later follow ring->retired into memory already
        // deleted.
        ring->retired = nullptr;
    }

    auto* fresh = new DelayRing();
    fresh->numChannels = numChannels > 0 ? numChannels : 0;
    fresh->length = length > 0 ? length : 0;
    fresh->retired = ring;
    fresh->writeIndexes = new int[static_cast<unsigned> (fresh->numChannels)]();
    fresh->buffers = new double*[static_cast<unsigned> (fresh->numChannels)]();

    for (int c = 0; c < fresh->numChannels; ++c)
        fresh->buffers[c] = new double[2u * static_cast<unsigned> (fresh->length)]();

    return fresh;
}

void freeDelayRing (DelayRing& ring) noexcept
{
    if (ring.buffers != nullptr)
        for (int c = 0; c < ring.numChannels; ++c)
            delete[] ring.buffers[c];

    // The members are nulled before the arrays are deleted, so a second call on the same ring
    // finds nothing left to free.
    double** const buffers = ring.buffers;
    int* const writeIndexes = ring.writeIndexes;
    ring.buffers = nullptr;
    ring.writeIndexes = nullptr;
    delete[] buffers;
    delete[] writeIndexes;

    if (ring.retired != nullptr)
    {
        freeDelayRing (*ring.retired);
        delete ring.retired;
        ring.retired = nullptr;
    }
}

void resetDelayRing (DelayRing& ring) noexcept
{
    if (ring.buffers == nullptr)
        return;

    // Only this generation is cleared; a retired one keeps its samples.
    for (int c = 0; c < ring.numChannels; ++c)
    {
        for (int i = 0; i < 2 * ring.length; ++i)
            ring.buffers[c][i] = 0.0;
        ring.writeIndexes[c] = 0;
    }
}

} // namespace QMA
