// Tube switch sequence, bypass, meter and the two sample formats.

#include "dsp/ValveTables.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>

namespace QMA::testing
{
namespace
{

    /** A mono engine at 48 kHz driven one sample at a time, with a steady tone at its input. */
    struct SwitchFixture : ::testing::Test
    {
        // GoogleTest builds a new fixture for each test, so every test starts at the beginning of
        // the start-up sequence. One that needs a settled engine first has to run step (48000).
        void SetUp() override { e.prepare (48000.0, 64, 1, 1); }

        /** Processes n samples of the tone; returns the last output. */
        double step (int n = 1)
        {
            double y = 0.0;
            // t is a member and runs on across calls, so the tone keeps its phase however the
            // samples are split. step (123) followed by step() gives the engine the same input as
            // step (124).
            for (int i = 0; i < n; ++i, ++t)
            {
                // y carries the input sample in and the output sample out, since the same pointer
                // serves as input and output. Blocks of one sample let a test read the engine's
                // state after any chosen sample.
                y = 0.1 * std::sin (0.05 * t);
                double* channels[] = { &y };
                e.process (1, channels, channels);
            }
            return y;
        }

        /** Whether e's treble shelf is the one a fresh engine designs for Tube `tube` at `trebleValue`. */
        bool hasTheShelfOf (float tube, float trebleValue) const
        {
            // No sample is processed here, so no take-over happens and the shelf compared is what
            // the setParameter calls leave in target. The tube goes in before the treble because
            // choosing a tube alone need not redesign the shelf; the treble call that follows
            // does.
            Lumora20CDsp fresh;
            fresh.prepare (48000.0, 64, 1, 1);
            fresh.setParameter (3, tube);
            fresh.setParameter (8, trebleValue);
            // The five coefficients are compared bit for bit, without tolerance: the same design
            // from the same inputs has to give identical doubles.
            return std::memcmp (fresh.target + Smoothed::trebleCoefficients, e.target + Smoothed::trebleCoefficients,
                                5 * sizeof (double)) == 0;
        }

        Lumora20CDsp e;
        long t = 0;
    };

    TEST_F (SwitchFixture, StartUpIsSilentUntilTheSwitchThenFadesIn)
    {
        e.setParameter (3, 2.0f); // the resend after a format change: Tube C
        // The loop covers samples 1 to 14399 and wants exact zeros, so even a tiny leak of the
        // tone through the closed fade fails.
        for (int n = 1; n < 14400; ++n)
            ASSERT_EQ (step(), 0.0) << n;
        EXPECT_TRUE (e.switchPending[0]);
        EXPECT_EQ (e.activeTubeSlot, 0);

        step(); // the 14400th sample takes Tube C over
        EXPECT_FALSE (e.switchPending[0]);
        EXPECT_EQ (e.activeTubeSlot, 4);
        EXPECT_EQ (e.activeBias, 1);
        // The second index of the operating point is the bias and the third the tube: bias 1 and
        // Tube C here, bias 0 and Tube A in the bias test below.
        EXPECT_EQ (e.stage1Bias[0], getOperatingPoint (1, 1, 2)[2]);
        EXPECT_EQ (e.target[Smoothed::tubeGain], std::pow (10.0, -1.0 / 20.0));
        EXPECT_EQ (e.transformerOutputGain, std::pow (10.0, 3.6 * 0.05));
        EXPECT_EQ (e.target[Smoothed::outputFade], 1.0);

        step (4800); // 0.1 s later the count is out and the ramp released
        EXPECT_EQ (e.target[Smoothed::switchRamp], 0.0);
        EXPECT_GT (e.current[Smoothed::outputFade], 0.85);
        double peak = 0.0;
        // 2000 samples hold about 16 periods of the tone (2 pi / 0.05 is about 126 samples), so
        // the peak is sure to be caught.
        for (int n = 0; n < 2000; ++n)
            peak = std::max (peak, std::fabs (step()));
        EXPECT_GT (peak, 0.01);
    }

    // From rest the take-over comes 123 samples later than at start-up, because the count waits
    // for the ramp: 123 + 14400 = 14523. The other tests that switch from rest rely on the same
    // figure.
    TEST_F (SwitchFixture, ChangeFromRestCountsOnceTheRampIsUpAndFadesAround)
    {
        // One second is well past the 19200 samples of the start-up count, so the next change
        // begins with the fade open and the ramp released.
        step (48000);
        ASSERT_GT (e.current[Smoothed::outputFade], 0.9999);
        // The count spans 0.4 s, or 19200 samples, and the take-over falls 0.3 s into it, with
        // 4800 still to go. Those last 0.1 s hold the ramp up after the new tube is in.
        const int count = static_cast<int> (0.4 * 48000.0);

        e.setParameter (3, 1.0f);
        step (123);
        EXPECT_EQ (e.switchCountdown[0], count); // the ramp has not yet passed 0.05
        step();
        EXPECT_EQ (e.switchCountdown[0], count - 1);

        // 124 samples have run already, so this stops at sample 14522, the last one before the
        // take-over.
        step (14522 - 124);
        EXPECT_TRUE (e.switchPending[0]);
        step();
        EXPECT_FALSE (e.switchPending[0]);
        EXPECT_EQ (e.activeTubeSlot, 2);
        // The fade-out is exponential and has not quite reached zero when the tube changes. The
        // figure fits a time constant of 2400 samples (50 ms): exp (-14523 / 2400) is about
        // 0.0024.
        EXPECT_NEAR (e.current[Smoothed::outputFade], 0.0024, 0.0003);
    }

    TEST_F (SwitchFixture, BiasChangeAloneRunsTheSameSequence)
    {
        step (48000);
        e.setParameter (4, 0.0f);
        // The bias starts at 1, so setting it to 0 is a real change. The old value has to stay in
        // use up to sample 14522, as with a tube change.
        step (14522);
        EXPECT_EQ (e.activeBias, 1);
        step();
        EXPECT_EQ (e.activeBias, 0);
        EXPECT_EQ (e.activeTubeSlot, 0);
        EXPECT_EQ (e.stage1Bias[0], getOperatingPoint (1, 0, 0)[2]);
        EXPECT_EQ (e.target[Smoothed::outputFade], 1.0);
    }

    // A second change during the window restarts the count instead of queuing another switch. Left
    // to run, the first change would have taken over 14523 - 9600 = 4923 samples after the second,
    // and Tube B would have been heard briefly.
    TEST_F (SwitchFixture, ChangesInQuickSuccessionGiveOneSwitchToTheLast)
    {
        step (48000);
        e.setParameter (3, 1.0f);
        step (9600); // 0.2 s
        e.setParameter (3, 2.0f);
        int switches = 0;
        int when = 0;
        for (int n = 1; n <= 48000; ++n)
        {
            // The flag is read before and after each sample, so a falling edge marks one take-over
            // and n is the sample it happened on.
            const bool wasPending = e.switchPending[0];
            step();
            if (wasPending && !e.switchPending[0])
            {
                ++switches;
                when = n;
            }
        }
        EXPECT_EQ (switches, 1);
        EXPECT_EQ (when, 14400); // the ramp was already up: 0.3 s of counting after the second change
        EXPECT_EQ (e.activeTubeSlot, 4);
    }

    TEST_F (SwitchFixture, TakeOverRedesignsTheTrebleShelfForTheNewTube)
    {
        step (48000);
        e.setParameter (8, 0.8f);
        // Snapshot of the shelf for Tube A at this treble setting. It serves twice: the target
        // must still equal it after arming and must differ from it after the take-over.
        double tubeA[5];
        std::memcpy (tubeA, e.target + Smoothed::trebleCoefficients, sizeof (tubeA));

        e.setParameter (3, 2.0f);
        EXPECT_EQ (std::memcmp (tubeA, e.target + Smoothed::trebleCoefficients, sizeof (tubeA)), 0)
            << "arming alone must leave the shelf of the tube in use";

        step (14523);
        ASSERT_FALSE (e.switchPending[0]);
        EXPECT_TRUE (hasTheShelfOf (2.0f, 0.8f));
        EXPECT_NE (std::memcmp (tubeA, e.target + Smoothed::trebleCoefficients, sizeof (tubeA)), 0);
    }

    TEST_F (SwitchFixture, ATrebleTurnLateInTheWindowIsTheShelfTakenOver)
    {
        // Past the middle of the window, where the take-over's shelf is designed ahead of it.
        step (48000);
        e.setParameter (3, 2.0f);
        step (12000);
        ASSERT_TRUE (e.switchPending[0]);
        e.setParameter (8, 0.3f);
        // 12000 + 2600 = 14600 samples, 77 past the take-over at 14523. A shelf designed ahead
        // with the old treble value would show up in the comparison below.
        step (2600);
        ASSERT_FALSE (e.switchPending[0]);
        EXPECT_TRUE (hasTheShelfOf (2.0f, 0.3f));
    }

    //==============================================================================
    TEST (EngineBypass, DryPathsDelayByExactly32SamplesAcrossBypassedBlocks)
    {
        // Power off, or Mix 0 after the start-up fade: the output is the input 32 samples earlier,
        // through processed and bypassed blocks alike.
        for (int parameter : { 0, 5 })
        {
            Lumora20CDsp e;
            e.prepare (44100.0, 64, 2, 2);
            // Half a second of silence at 44.1 kHz outlasts the 0.4 s start-up count (17640
            // samples). Both channels can share one buffer because it holds only zeros.
            std::vector<double> settleBuffer (22050, 0.0);
            double* settleChannels[] = { settleBuffer.data(), settleBuffer.data() };
            e.process (22050, settleChannels, settleChannels);
            e.setParameter (parameter, 0.0f);
            // Preparing again with the same format must not restart the start-up, which would
            // close the fade. The assertion below guards that, as the exact comparisons need the
            // blends at rest.
            e.prepare (44100.0, 64, 2, 2); // same format: the blends jump to their targets
            ASSERT_EQ (e.current[Smoothed::outputFade], 1.0);

            std::vector<double> left (400), right (400);
            for (int i = 0; i < 400; ++i)
            {
                left[static_cast<size_t> (i)] = std::sin (0.3 * i) + 0.5;
                right[static_cast<size_t> (i)] = std::cos (0.11 * i);
            }
            // The engine works in place, so the input has to be copied before it is overwritten.
            const auto inLeft = left, inRight = right;

            // Odd entries run bypassed, and the five add up to the 400 samples. Output 50, the
            // first bypassed one, must be input 18, which went in during the processed block
            // before it, so both paths have to share one delay line.
            const int blocks[] = { 50, 40, 70, 40, 200 };
            int start = 0;
            for (size_t b = 0; b < std::size (blocks); ++b)
            {
                double* channels[] = { left.data() + start, right.data() + start };
                if (b % 2 == 1)
                    e.processBypassed (blocks[b], channels, channels);
                else
                    e.process (blocks[b], channels, channels);
                start += blocks[b];
            }

            // The first 32 outputs stem from before this input began, so the comparison starts
            // after them.
            for (size_t i = 32; i < 400; ++i)
            {
                ASSERT_EQ (left[i], inLeft[i - 32]) << parameter << " " << i;
                ASSERT_EQ (right[i], inRight[i - 32]) << parameter << " " << i;
            }
        }
    }

    TEST (EngineBypass, AdvancesNothingButTheDryDelay)
    {
        Lumora20CDsp e;
        e.prepare (48000.0, 64, 1, 1);
        std::vector<double> x (3000, 0.5);
        double* channels[] = { x.data() };
        // 3000 samples end in the middle of the start-up, with the countdown still running.
        // Together with the Mix change below, this leaves values in motion, so a bypass that
        // advanced them would be noticed.
        e.process (3000, channels, channels);
        e.setParameter (5, 0.2f);

        double current[Smoothed::count];
        std::memcpy (current, e.current, sizeof (current));
        const double meter = e.meterValue.load();
        const int countdown = e.switchCountdown[0];
        const double bias = e.stage1Bias[0];

        e.processBypassed (3000, channels, channels);

        EXPECT_EQ (std::memcmp (current, e.current, sizeof (current)), 0);
        EXPECT_EQ (e.meterValue.load(), meter);
        EXPECT_EQ (e.switchCountdown[0], countdown);
        EXPECT_EQ (e.stage1Bias[0], bias);
    }

    //==============================================================================
    TEST (EngineMeter, ReadingIsClampedAndFollowsPower)
    {
        Lumora20CDsp e;
        e.prepare (48000.0, 64, 1, 1);
        const struct
        {
            double value, expected;
        } cases[] = { { 1.7, 1.0 }, { -0.2, 0.0 }, { 0.4, 0.4 } };
        for (const auto& c : cases)
        {
            e.meterValue.store (c.value);
            EXPECT_EQ (e.getMeterValue (0), c.expected);
            // Channel 3 does not exist in this mono engine; the index has to be accepted and give
            // the same reading.
            EXPECT_EQ (e.getMeterValue (3), c.expected);
        }
        // meterValue still holds 0.4 from the last case, so the zero comes from the power switch
        // and not from the stored value.
        e.setParameter (0, 0.0f);
        EXPECT_EQ (e.getMeterValue (0), 0.0);
    }

    TEST (EngineMeter, RisesWithSignalDecaysInSilenceAndReadsChannelsAlike)
    {
        double reading[2] = {};
        for (int channels : { 1, 2 })
        {
            EngineRunner<double> runner (48000.0, channels);
            settle (runner);
            runner.runMono (sine (1000.0, 48000.0, 48000, 0.5));
            reading[channels - 1] = runner.engine->getMeterValue (0);
            EXPECT_GT (reading[channels - 1], 0.05);
            EXPECT_LE (reading[channels - 1], 1.0);

            // Down to what the model's own resting drift shows (below -60 dBFS at the output).
            runner.runSilence (5 * 48000);
            EXPECT_LT (runner.engine->getMeterValue (0), 1e-3 * reading[channels - 1]);
        }
        // Exact equality: the number of channels must leave no trace in the reading.
        EXPECT_EQ (reading[0], reading[1]);
    }

    //==============================================================================
    TEST (EngineFormats, FloatAndDoubleDifferOnlyInTheLastConversionAndInPlaceMatchesSeparate)
    {
        // 30000 samples run well past the take-over at 14400, so the formats are compared on real
        // signal and not only on the silent start-up. The peak check at the end confirms it.
        const int length = 30000;
        std::vector<float> inputFloat (static_cast<size_t> (length));
        for (int i = 0; i < length; ++i)
            inputFloat[static_cast<size_t> (i)] =
                static_cast<float> (0.6 * std::sin (0.013 * i) * std::sin (0.0007 * i));

        Lumora20CDsp floatEngine, doubleEngine, separateEngine;
        for (Lumora20CDsp* e : { &floatEngine, &doubleEngine, &separateEngine })
        {
            e->prepare (48000.0, 256, 1, 1);
            e->setParameter (9, 0.9f);
        }

        std::vector<float> inPlace = inputFloat;
        // Widened from the float samples rather than computed afresh, so both engines receive
        // identical values and any difference has to arise inside the engine.
        std::vector<double> asDouble (inputFloat.begin(), inputFloat.end());
        std::vector<float> separateOut (static_cast<size_t> (length));
        std::vector<float> separateIn = inputFloat;

        // 30000 is not a multiple of 256: after 117 full blocks the last one has 48 samples.
        for (int start = 0; start < length; start += 256)
        {
            const int n = std::min (256, length - start);
            float* f[] = { inPlace.data() + start };
            floatEngine.process (n, f, f);
            double* d[] = { asDouble.data() + start };
            doubleEngine.process (n, d, d);
            float* in[] = { separateIn.data() + start };
            float* out[] = { separateOut.data() + start };
            separateEngine.process (n, in, out);
        }

        double peak = 0.0;
        for (size_t i = 0; i < inPlace.size(); ++i)
        {
            ASSERT_EQ (inPlace[i], static_cast<float> (asDouble[i])) << i;
            ASSERT_EQ (separateOut[i], inPlace[i]) << i;
            peak = std::max (peak, std::fabs (asDouble[i]));
        }
        EXPECT_GT (peak, 0.01);
        // With separate buffers the input must come back untouched.
        EXPECT_EQ (separateIn, inputFloat);
    }

    TEST (EngineFormats, NanSampleStaysInsideTheTablesAndItsChannel)
    {
        Lumora20CDsp e;
        e.prepare (44100.0, 64, 2, 2);
        std::vector<double> left (20000, 0.1), right (20000, 0.1);
        left[5000] = std::numeric_limits<double>::quiet_NaN();
        left[6000] = std::numeric_limits<double>::infinity();
        double* channels[] = { left.data(), right.data() };
        e.process (20000, channels, channels);

        // Only the right channel has to stay finite, which shows that no filter state or gain fed
        // by the left signal reaches it.
        for (double y : right)
            ASSERT_TRUE (std::isfinite (y));
        // Both channels share this reading. A NaN would fail both comparisons, so the check also
        // proves that the meter did not take one over.
        const double m = e.getMeterValue (0);
        EXPECT_TRUE (m >= 0.0 && m <= 1.0);
    }

    TEST (EngineFormats, NoSamplesChangeNothingAndNoChannelsStillAdvanceTheControls)
    {
        Lumora20CDsp e;
        e.prepare (48000.0, 64, 1, 1);
        // Mix now has a distance to glide, so a control step run by mistake for an empty or
        // negative block would change current.
        e.setParameter (5, 0.0f);
        double current[Smoothed::count];
        std::memcpy (current, e.current, sizeof (current));
        // The casts pick the double version of process, since a bare nullptr does not say which
        // sample format is meant.
        e.process (0, static_cast<double**> (nullptr), static_cast<double**> (nullptr));
        e.process (-4, static_cast<double**> (nullptr), static_cast<double**> (nullptr));
        EXPECT_EQ (std::memcmp (current, e.current, sizeof (current)), 0);

        Lumora20CDsp none;
        none.prepare (48000.0, 64, 0, 0);
        none.setParameter (5, 0.0f);
        none.meterValue.store (0.5);
        none.process (100, static_cast<double**> (nullptr), static_cast<double**> (nullptr));
        EXPECT_LT (none.current[Smoothed::mix], 0.97);
        EXPECT_LT (none.meterValue.load(), 0.5);
    }

} // namespace
} // namespace QMA::testing
