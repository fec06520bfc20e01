// The pipelined path against the sample-by-sample path, each called directly: with each kernel
// set this processor has, over every oversampling factor, 1 to 8 channels, both sample formats,
// random block sizes and random control moves, tube and bias switches included, both must give
// the same bits, sample for sample, in the meter and in every state they leave behind.

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

namespace QMA::testing
{
namespace
{

    /** A switch waits on one of the processed channels (the others are armed but never stepped). */
    bool anySwitchPending (const Lumora20CDsp& e, int channels)
    {
        for (int c = 0; c < channels; ++c)
            if (e.switchPending[c])
                return true;
        return false;
    }

    /** Every value the model carries from one block to the next (the switch flags and counts,
        the meter history and the three sample histories included), as one list. */
    std::vector<double> stateOf (const Lumora20CDsp& e)
    {
        std::vector<double> s;
        const auto add = [&s] (const auto& values)
        {
            const double* first = reinterpret_cast<const double*> (&values);
            s.insert (s.end(), first, first + sizeof (values) / sizeof (double));
        };
        add (e.current);
        add (e.target);
        add (e.inputTransformerFlux);
        add (e.outputTransformerFlux);
        add (e.inputTransformerState);
        add (e.outputTransformerState);
        add (e.outputEq700State);
        add (e.outputEq150State);
        add (e.outputEq26kState);
        add (e.stage1Bias);
        add (e.lineNetworkState);
        add (e.micNetworkState);
        add (e.couplingHighPass1State);
        add (e.bassState);
        add (e.midState);
        add (e.trebleState);
        add (e.couplingHighPass2State);
        add (e.couplingHighPass3State);
        add (e.couplingHighPass4State);
        add (e.stage3Bias);
        add (e.stage4Bias);
        add (e.meterHistory);
        s.push_back (e.meterValue.load());
        s.push_back (e.transformerOutputGain);
        for (int c = 0; c < Lumora20CDsp::maxChannels; ++c)
        {
            s.push_back (e.switchPending[c] ? 1.0 : 0.0);
            s.push_back (e.switchCountdown[c]);
        }
        s.push_back (e.activeBias);
        s.push_back (e.activeTubeSlot);
        for (const DelayRing* ring : { e.interpolatorHistory, e.decimatorHistory, e.dryDelay })
            for (int c = 0; c < ring->numChannels; ++c)
            {
                s.insert (s.end(), ring->buffers[c], ring->buffers[c] + 2 * ring->length);
                s.push_back (ring->writeIndexes[c]);
            }
        return s;
    }

    /** One random control move: knobs anywhere in 0..1, switches to their choices. Tube and Bias
        arm a tube switch and come at their own times. */
    void moveAControl (Lumora20CDsp& a, Lumora20CDsp& b, std::mt19937_64& random)
    {
        std::uniform_real_distribution<float> knob (0.0f, 1.0f);
        const int index = static_cast<int> (random() % 9);
        float value = knob (random);
        switch (index)
        {
        case 0: // Power, Phase and MicLine as the processor sends them, MicLine also between
        case 1:
            value = random() % 2 == 0 ? 0.0f : 1.0f;
            break;
        case 2:
            value = random() % 4 == 0 ? 0.7f : static_cast<float> (random() % 2);
            break;
        case 3: // Input and Output instead of Tube and Bias
        case 4:
            a.setParameter (index + 6, value);
            b.setParameter (index + 6, value);
            return;
        case 5: // Mix often at its ends
            if (random() % 3 == 0)
                value = static_cast<float> (random() % 2);
            break;
        default:
            break;
        }
        a.setParameter (index, value);
        b.setParameter (index, value);
    }

    /** A varied input: a tone, noise, loud stretches and silence, different on every channel. */
    template <typename Sample> void fillInput (std::vector<std::vector<Sample>>& x, long start, std::mt19937_64& random)
    {
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        for (size_t c = 0; c < x.size(); ++c)
            for (size_t i = 0; i < x[c].size(); ++i)
            {
                const long t = start + static_cast<long> (i);
                const double level = (t / 3000) % 4 == 3 ? 0.0 : ((t / 3000) % 4 == 1 ? 1.2 : 0.3);
                x[c][i] = static_cast<Sample> (
                    level * (std::sin (0.01 * (static_cast<double> (c) + 1.0) * static_cast<double> (t)) +
                             0.2 * noise (random)));
            }
    }

    using Kernels = Lumora20CDsp::Kernels;

    /** The kernel sets this build and processor have: the two-lane set always, the wide ones
        where the processor has AVX2 and AVX-512. */
    std::vector<Kernels> availableKernels()
    {
        std::vector<Kernels> sets;
        for (Kernels k : { Kernels::twoLane, Kernels::wide, Kernels::wide512 })
            if (Lumora20CDsp().useKernels (k))
                sets.push_back (k);
        return sets;
    }

    const char* nameOf (Kernels k)
    {
        return k == Kernels::wide512 ? "AVX-512 kernels" : (k == Kernels::wide ? "wide kernels" : "two-lane kernels");
    }

    template <typename Sample> void runCase (Kernels kernels, double rate, int channels, std::uint64_t seed)
    {
        std::ostringstream what;
        what << nameOf (kernels) << ", " << rate << " Hz, " << channels << " ch, "
             << (sizeof (Sample) == 8 ? "double" : "float") << ", seed " << seed;
        SCOPED_TRACE (what.str());

        std::mt19937_64 random (seed);
        Lumora20CDsp reference, pipelined;
        ASSERT_TRUE (pipelined.useKernels (kernels));
        reference.prepare (rate, 512, channels, channels);
        pipelined.prepare (rate, 512, channels, channels);

        // After the start-up switch, most cases switch Tube or Bias (or both) once more at a random
        // moment; the pipelined path runs through every switch window and take-over.
        const long length = static_cast<long> (1.2 * rate);
        const long switchAt =
            random() % 3 == 0 ? length : static_cast<long> ((0.35 + 0.25 * (random() % 1000) / 1000.0) * rate);
        const int switchKind = static_cast<int> (random() % 3);
        long samplesInSwitchWindow = 0;
        std::vector<Sample*> a (static_cast<size_t> (channels)), b (static_cast<size_t> (channels));
        for (long start = 0; start < length;)
        {
            while (random() % 3 == 0)
                moveAControl (reference, pipelined, random);
            if (start >= switchAt && start - switchAt < 2000)
                for (int index : { 3, 4 })
                    if (switchKind == 2 || switchKind == index - 3)
                    {
                        const float choice = static_cast<float> (random() % (index == 3 ? 3 : 2));
                        reference.setParameter (index, choice);
                        pipelined.setParameter (index, choice);
                    }

            const int n = static_cast<int> (random() % 4 == 0 ? 1 + random() % 1500 : 1 + random() % 70);
            std::vector<std::vector<Sample>> x (static_cast<size_t> (channels),
                                                std::vector<Sample> (static_cast<size_t> (n)));
            fillInput (x, start, random);
            auto y = x;
            for (size_t c = 0; c < x.size(); ++c)
            {
                a[c] = x[c].data();
                b[c] = y[c].data();
            }

            ASSERT_EQ (anySwitchPending (reference, channels), anySwitchPending (pipelined, channels));
            if (anySwitchPending (pipelined, channels))
                samplesInSwitchWindow += n;
            reference.processThrough (Lumora20CDsp::Path::sampleBySample, n, a.data(), a.data());
            pipelined.processThrough (Lumora20CDsp::Path::pipelined, n, b.data(), b.data());

            for (size_t c = 0; c < x.size(); ++c)
                for (int i = 0; i < n; ++i)
                    if (std::memcmp (&x[c][static_cast<size_t> (i)], &y[c][static_cast<size_t> (i)], sizeof (Sample)) !=
                        0)
                        FAIL() << "sample " << start + i << " (block of " << n << " from " << start << "), channel "
                               << c << ": sample by sample " << x[c][static_cast<size_t> (i)] << ", pipelined "
                               << y[c][static_cast<size_t> (i)];
            ASSERT_EQ (reference.meterValue.load(), pipelined.meterValue.load()) << "after sample " << start + n;
            start += n;
        }
        EXPECT_TRUE (stateOf (reference) == stateOf (pipelined));
        EXPECT_GT (samplesInSwitchWindow, rate / 4); // the start-up switch at least
    }

    TEST (EnginePaths, PipelinedPathGivesTheBitsOfTheSampleBySamplePath)
    {
        for (Kernels kernels : availableKernels())
        {
            std::uint64_t seed = 1;
            for (double rate : { 48000.0, 88200.0, 192000.0 }) // 4, 2 and 1 times oversampled
                for (int channels = 1; channels <= Lumora20CDsp::maxChannels; ++channels)
                {
                    runCase<double> (kernels, rate, channels, seed++);
                    runCase<float> (kernels, rate, channels, seed++);
                }
        }
    }

    /** Runs `length` samples of a fixed input through one path, in blocks that place base sample
        `mark` at position `offset` of a block of `blockLength` (the blocks before it cut short as
        needed); returns every output, channel after channel. */
    template <typename Sample>
    std::vector<Sample> runPlacing (Lumora20CDsp& e, Lumora20CDsp::Path path, int channels, long length, long mark,
                                    int offset, int blockLength)
    {
        std::mt19937_64 random (7);
        std::vector<Sample> all;
        std::vector<Sample*> pointers (static_cast<size_t> (channels));
        const long markBlockStart = mark - offset;
        for (long start = 0; start < length;)
        {
            long n = start < markBlockStart ? std::min (512L, markBlockStart - start) : blockLength;
            n = std::min (n, length - start);
            std::vector<std::vector<Sample>> x (static_cast<size_t> (channels),
                                                std::vector<Sample> (static_cast<size_t> (n)));
            fillInput (x, start, random);
            for (size_t c = 0; c < x.size(); ++c)
                pointers[c] = x[c].data();
            e.processThrough (path, static_cast<int> (n), pointers.data(), pointers.data());
            for (const auto& channel : x)
                all.insert (all.end(), channel.begin(), channel.end());
            start += n;
        }
        return all;
    }

    TEST (EnginePaths, TakeOverAnywhereInABlockGivesTheBitsOfTheSampleBySamplePath)
    {
        // Where the start-up switch is taken over, found one sample at a time.
        for (double rate : { 44100.0, 96000.0, 192000.0 })
            for (int channels : { 1, 2, 3 })
            {
                Lumora20CDsp probe;
                probe.prepare (rate, 512, channels, channels);
                long takeOver = 0;
                std::vector<double> silence (static_cast<size_t> (channels), 0.0);
                std::vector<double*> pointers;
                for (double& x : silence)
                    pointers.push_back (&x);
                while (probe.switchPending[0])
                {
                    probe.processThrough (Lumora20CDsp::Path::sampleBySample, 1, pointers.data(), pointers.data());
                    ++takeOver;
                }
                --takeOver; // the base sample that cleared the flag

                const long length = takeOver + 600;
                for (Kernels kernels : availableKernels())
                    for (int blockLength : { 1, 5, 40, 100 })
                        for (int offset : { 0, 1, 15, 16, 17, 31, 32, 99 })
                        {
                            if (offset >= blockLength)
                                continue;
                            SCOPED_TRACE (::testing::Message()
                                          << nameOf (kernels) << ", " << rate << " Hz, " << channels
                                          << " ch, take-over at " << offset << " of a block of " << blockLength);
                            Lumora20CDsp reference, pipelined;
                            ASSERT_TRUE (pipelined.useKernels (kernels));
                            reference.prepare (rate, 512, channels, channels);
                            pipelined.prepare (rate, 512, channels, channels);
                            const auto expected = runPlacing<float> (reference, Lumora20CDsp::Path::sampleBySample,
                                                                     channels, length, takeOver, offset, blockLength);
                            const auto actual = runPlacing<float> (pipelined, Lumora20CDsp::Path::pipelined, channels,
                                                                   length, takeOver, offset, blockLength);
                            ASSERT_FALSE (pipelined.switchPending[0]);
                            ASSERT_EQ (0,
                                       std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)));
                            ASSERT_TRUE (stateOf (reference) == stateOf (pipelined));
                        }
            }
    }

} // namespace
} // namespace QMA::testing
