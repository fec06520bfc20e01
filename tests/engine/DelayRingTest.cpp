/*
 * Checks a multi-channel delay line whose buffers hold twice its length: each sample lies at its
 * index and again one length higher, so the latest samples form one unbroken run wherever the
 * write index stands. Samples enter singly or in runs, and both ways must leave the same state.
 * Resizing allocates a new ring, which keeps its predecessor until the next reallocation.
 */
#include "dsp/DelayRing.h"

#include <gtest/gtest.h>

namespace QMA
{
namespace
{

    struct RingHolder
    {
        explicit RingHolder (int channels, int length)
        {
            // The blank ring passed in becomes the new ring's retired one, so no separate delete
            // is needed for it here.
            ring = reallocateDelayRing (new DelayRing(), channels, length);
        }
        ~RingHolder()
        {
            // Clears the buffers and the retired ring but leaves the ring object itself, hence the
            // delete after it.
            freeDelayRing (*ring);
            delete ring;
        }
        DelayRing* ring;
    };

    TEST (DelayRing, ReadBeforePushDelaysByItsLength)
    {
        RingHolder holder (2, 32);
        DelayRing& ring = *holder.ring;
        for (int n = 1; n <= 100; ++n)
        {
            // The read has to come first: at n = 33 the oldest value is still 1, a delay of 32;
            // after the push it would be 2.
            EXPECT_EQ (readOldestDelayRing (ring, 1), n > 32 ? n - 32 : 0) << n;
            pushDelayRing (ring, 1, n);
        }
        EXPECT_EQ (readOldestDelayRing (ring, 0), 0.0); // channels are independent
    }

    TEST (DelayRing, LastSamplesLieNewestFirstInOneRunAlsoAfterWrapping)
    {
        RingHolder holder (1, 33);
        DelayRing& ring = *holder.ring;
        // 33 + 34 pushes: the newest is written at index 33 and then at index 0.
        for (int pushes : { 66, 67 })
        {
            resetDelayRing (ring);
            for (int n = 1; n <= pushes; ++n)
                pushDelayRing (ring, 0, n);
            // The write index stands one past the newest sample. Adding 32 modulo 33 steps back by
            // one without going negative: 0 gives 32, 1 gives 0.
            const int newestIndex = (ring.writeIndexes[0] + 32) % 33;
            if (pushes == 67)
            {
                ASSERT_EQ (newestIndex, 0);
            }
            for (int j = 0; j < 33; ++j)
                EXPECT_EQ (ring.buffers[0][newestIndex + 33 - j], pushes - j) << pushes << " " << j;
        }
    }

    TEST (DelayRing, RunPushLeavesTheRingAsSinglePushes)
    {
        // Runs shorter and longer than the ring, from every write index, wrapping once or twice.
        for (int count : { 1, 5, 7, 15 })
            for (int start = 0; start < 7; ++start)
            {
                RingHolder single (1, 7), run (1, 7);
                for (int n = 0; n < start; ++n)
                {
                    pushDelayRing (*single.ring, 0, -n);
                    pushDelayRing (*run.ring, 0, -n);
                }
                double values[15];
                for (int i = 0; i < count; ++i)
                {
                    values[i] = i + 1;
                    pushDelayRing (*single.ring, 0, values[i]);
                }
                // Of 15 values in a ring of 7 only 9 to 15 survive, yet the write index must
                // advance by all 15, modulo 7.
                pushDelayRingRun (*run.ring, 0, values, count);
                ASSERT_EQ (run.ring->writeIndexes[0], single.ring->writeIndexes[0]) << count << " " << start;
                // 14 entries take in both copies of the 7 samples.
                for (int i = 0; i < 14; ++i)
                    EXPECT_EQ (run.ring->buffers[0][i], single.ring->buffers[0][i])
                        << count << " " << start << " " << i;
            }
    }

    TEST (DelayRing, ReallocationKeepsOneRetiredGeneration)
    {
        DelayRing* first = new DelayRing();
        DelayRing* second = reallocateDelayRing (first, 2, 8);
        EXPECT_EQ (second->retired, first);

        pushDelayRing (*second, 0, 5.0);
        DelayRing* third = reallocateDelayRing (second, 1, 4);
        EXPECT_EQ (third->retired, second);
        EXPECT_EQ (second->retired, nullptr);   // the first generation is gone
        EXPECT_EQ (second->buffers[0][0], 5.0); // the second is still readable
        EXPECT_EQ (third->numChannels, 1);
        EXPECT_EQ (third->length, 4);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (third->buffers[0][i], 0.0);

        freeDelayRing (*third);
        EXPECT_EQ (third->retired, nullptr);
        EXPECT_EQ (third->buffers, nullptr);
        delete third;
    }

    TEST (DelayRing, ZeroChannelsHaveNoBuffersAndResetChangesNothing)
    {
        RingHolder holder (0, 32);
        EXPECT_EQ (holder.ring->numChannels, 0);
        resetDelayRing (*holder.ring);

        DelayRing empty;
        resetDelayRing (empty); // never allocated: left alone
        EXPECT_EQ (empty.buffers, nullptr);
    }

} // namespace
} // namespace QMA
