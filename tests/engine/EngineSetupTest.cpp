// Construction, preparation and parameter application of the engine.

#include "dsp/BiquadDesigners.h"
#include "dsp/ControlCurves.h"
#include "dsp/ValveTables.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <limits>

namespace QMA::testing
{
namespace
{

    /** Magnitude of a section's response at `frequency`. */
    double magnitudeAt (const double* k, double frequency, double rate)
    {
        // z stands for one sample of delay. The five coefficients are read in the order b0, b1,
        // a1, b2, a2, so entries 2 and 4 belong to the denominator.
        const std::complex<double> z = std::polar (1.0, -2.0 * 3.141592653589793 * frequency / rate);
        return std::abs ((k[0] + k[1] * z + k[3] * z * z) / (1.0 + k[2] * z + k[4] * z * z));
    }

    // An engine that was only constructed must answer queries and accept blocks without the
    // storage that prepare creates.
    TEST (EngineSetup, BeforeTheFirstPrepareNothingIsTouched)
    {
        Lumora20CDsp e;
        EXPECT_EQ (e.latencySamples, 32);
        EXPECT_EQ (e.sampleRate, 0.0);
        EXPECT_EQ (e.getOutputValue (0), 0.0);
        // A negative index gets the same zero as a valid one.
        EXPECT_EQ (e.getOutputValue (-5), 0.0);

        // No rings exist yet: the host's buffer passes unchanged, in both kinds of block.
        float left[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
        // The same pointer array serves as input and output, so the blocks run in place.
        float* channels[] = { left };
        e.process (4, channels, channels);
        e.processBypassed (4, channels, channels);
        EXPECT_EQ (left[3], 0.4f);
        EXPECT_EQ (e.getMeterValue (0), 0.0);
    }

    // The cases sit around the borders: 50000 Hz already takes factor 2 and 100000 Hz already
    // takes factor 1.
    TEST (EngineSetup, RateChoosesTheOversamplingAndTheRingSizes)
    {
        const struct
        {
            double rate;
            int factor;
        } cases[] = {
            { 44100.0, 4 }, { 48000.0, 4 }, { 50000.0, 2 }, { 96000.0, 2 }, { 100000.0, 1 }, { 192000.0, 1 }
        };

        for (const auto& c : cases)
        {
            Lumora20CDsp e;
            e.prepare (c.rate, 256, 2, 2);
            EXPECT_EQ (e.oversamplingFactor, c.factor) << c.rate;
            EXPECT_EQ (e.interpolatorHistory->length, 33);
            // The decimator runs at the raised rate, so its history grows with the factor: 129, 65
            // or 33 samples. Its centre still lies 16 base samples back, and with the
            // interpolator's 16 that makes the latency of 32 that the dry delay has to match.
            EXPECT_EQ (e.decimatorHistory->length, 32 * c.factor + 1);
            EXPECT_EQ (e.dryDelay->length, 32);
            EXPECT_EQ (e.dryDelay->numChannels, 2);
            EXPECT_EQ (e.latencySamples, 32);
        }
    }

    TEST (EngineSetup, ChannelCountIsTheSmallerSideAndAtMostEight)
    {
        const struct
        {
            // The last row needs both rules: the smaller of 12 and 10 is 10, which is then limited
            // to 8. A side with no channels leaves rings without channels.
            int inputs, outputs, expected;
        } cases[] = { { 2, 1, 1 }, { 1, 2, 1 }, { 0, 2, 0 }, { 12, 10, 8 } };

        for (const auto& c : cases)
        {
            Lumora20CDsp e;
            e.prepare (48000.0, 64, c.inputs, c.outputs);
            EXPECT_EQ (e.dryDelay->numChannels, c.expected) << c.inputs << " " << c.outputs;
            EXPECT_EQ (e.decimatorHistory->numChannels, c.expected);
        }

        // Ten channels in and out: the first eight are processed, the others left as they are.
        Lumora20CDsp e;
        e.prepare (48000.0, 64, 10, 10);
        std::vector<std::vector<double>> signal (10, std::vector<double> (64, 0.5));
        std::vector<double*> pointers;
        for (auto& s : signal)
            pointers.push_back (s.data());
        e.process (64, pointers.data(), pointers.data());
        // Channel 7 is the last one processed. Its zero shows that the engine wrote to it, while
        // channel 9 must keep its input value.
        EXPECT_EQ (signal[7][0], 0.0); // muted start
        EXPECT_EQ (signal[9][0], 0.5);
    }

    TEST (EngineSetup, ResamplingFiltersHaveTheirCentreTapsAndUnitGain)
    {
        for (double rate : { 44100.0, 96000.0 })
        {
            Lumora20CDsp e;
            e.prepare (rate, 64, 1, 1);
            const int os = e.oversamplingFactor;
            // Each interpolation phase has a gain of one by itself, but the decimator spreads its
            // unit gain over os times as many taps. Its centre tap is therefore divided by os:
            // 0.95 / 4 = 0.2375 at 44100 Hz.
            EXPECT_NEAR (e.interpolationTable[0][16], 0.95, 1e-12);
            EXPECT_NEAR (e.decimationTable[16 * os], 0.95 / os, 1e-12);

            for (int l = 0; l < os; ++l)
            {
                // Each phase computes one of the os raised-rate samples for an input sample. If
                // the sums differed, a constant input would come out with a ripple repeating at
                // the base rate.
                double sum = 0.0;
                for (double tap : e.interpolationTable[l])
                    sum += tap;
                EXPECT_NEAR (sum, 1.0, 2e-4) << rate << " phase " << l;
            }
            double sum = 0.0;
            for (double tap : e.decimationTable)
                sum += tap;
            EXPECT_NEAR (sum, 1.0, 2e-4) << rate;
            // Linear phase: symmetric around the centre.
            for (int j = 0; j <= 32 * os; ++j)
                EXPECT_NEAR (e.decimationTable[j], e.decimationTable[32 * os - j], 1e-15);
        }

        // At factor 1 both filters must shrink to a single tap of one at position 16. They then
        // only delay, by 16 samples each, so the latency stays 32 at this rate too.
        Lumora20CDsp e;
        e.prepare (192000.0, 64, 1, 1);
        for (int j = 0; j < 33; ++j)
        {
            EXPECT_NEAR (e.interpolationTable[0][j], j == 16 ? 1.0 : 0.0, 1e-16) << j;
            EXPECT_NEAR (e.decimationTable[j], j == 16 ? 1.0 : 0.0, 1e-16) << j;
        }
    }

    TEST (EngineSetup, FixedFiltersAreDesignedForTheRaisedRate)
    {
        Lumora20CDsp e;
        e.prepare (44100.0, 64, 1, 1);

        // The reference is designed at 4 * 44100 = 176400 Hz. A design at the base rate would give
        // other coefficients and fail the comparison.
        BiquadCoefficients reference;
        designCookbookBiquad (reference, FilterType::firstOrderHighPass, 176400.0, 0.53, 0.707, 1.0);
        EXPECT_NEAR (e.transformerHighPass.b0, reference.b0, 1e-12);
        EXPECT_NEAR (e.transformerHighPass.b1, reference.b1, 1e-12);
        EXPECT_NEAR (e.transformerHighPass.a1, reference.a1, 1e-12);

        // The output equaliser: -12 dB at 700 Hz, -4.7 dB at 150 Hz, unity at DC.
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::outputEq700Coefficients, 700.0, 44100.0)), -12.0,
                     1e-6);
        // Each equaliser section is measured alone, at its own centre frequency. The rate passed
        // here is 44100, the base rate, unlike the 176400 of the transformer high-pass.
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::outputEq150Coefficients, 150.0, 44100.0)), -4.7,
                     1e-6);
        EXPECT_NEAR (magnitudeAt (e.target + Smoothed::outputEq26kCoefficients, 0.0, 44100.0), 1.0, 1e-9);
        EXPECT_LT (magnitudeAt (e.target + Smoothed::outputEq26kCoefficients, 20000.0, 44100.0), 0.8);

        // The meter low-pass: unity at DC, about -3 dB near 2 Hz.
        const double meter[5] = { e.meterFilter.b0, e.meterFilter.b1, e.meterFilter.a1, e.meterFilter.b2,
                                  e.meterFilter.a2 };
        EXPECT_NEAR (magnitudeAt (meter, 0.0, 44100.0), 1.0, 1e-9);
        // Ten times above the corner a first-order low-pass would still let about 0.1 through, so
        // the limit of 0.05 asks for a second-order slope.
        EXPECT_LT (magnitudeAt (meter, 20.0, 44100.0), 0.05);
    }

    // Preparing again with an unchanged format must keep the control targets and a running tube
    // switch, yet clear whatever the audio has left behind.
    TEST (EngineSetup, RepeatedPrepareOnlyResetsTheRunningState)
    {
        Lumora20CDsp e;
        e.prepare (44100.0, 128, 1, 1);
        e.setParameter (5, 0.3f); // Mix
        e.setParameter (6, 0.8f); // Bass
        e.setParameter (3, 2.0f); // Tube: a running switch
        std::vector<double> x (2000, 0.25);
        double* channels[] = { x.data() };
        // The block is longer than the 128 samples announced to prepare. It leaves used histories
        // to clear, but is too short to finish the switch, which must still be pending below.
        e.process (2000, channels, channels);
        double bassTarget[5];
        // The target and countdown are saved after the block, so the comparison shows what the
        // second prepare does to them and not what processing did.
        std::memcpy (bassTarget, e.target + Smoothed::bassCoefficients, sizeof (bassTarget));
        const int countdown = e.switchCountdown[0];

        e.prepare (44100.0, 128, 1, 1);

        EXPECT_EQ (e.target[Smoothed::mix], 0.3f);
        EXPECT_EQ (std::memcmp (bassTarget, e.target + Smoothed::bassCoefficients, sizeof (bassTarget)), 0);
        EXPECT_EQ (e.switchCountdown[0], countdown);
        EXPECT_TRUE (e.switchPending[0]);
        // Smoothing does not glide on from where it was: every smoothed value stands at its target
        // straight away.
        for (int i = 0; i < Smoothed::count; ++i)
            EXPECT_EQ (e.current[i], e.target[i]) << i;
        // The loop above has shown current and target to be equal, so the fade also has a target
        // of zero at this moment and the output starts muted.
        EXPECT_EQ (e.current[Smoothed::outputFade], 0.0);
        EXPECT_EQ (e.current[Smoothed::switchRamp], 1.0);

        // Operating point of the active row (Line, Tube A and, until the first switch has taken High
        // over, Low), histories and meter cleared.
        const double* row = getOperatingPoint (1, 0, 0);
        // Tube was set to 2, yet the row is that of tube 0, because the pending choice has not
        // been taken over.
        EXPECT_EQ (e.stage1Bias[0], row[2]);
        EXPECT_EQ (e.couplingHighPass3State[0][0], row[17]);
        // The Mic path rests at the values of the Mic block although the engine is in Line mode.
        EXPECT_EQ (e.micNetworkState[0][1], getOperatingPoint (0, 0, 0)[4]);
        EXPECT_EQ (e.meterValue.load(), 0.0);
        for (DelayRing* ring : { e.interpolatorHistory, e.decimatorHistory, e.dryDelay })
        {
            EXPECT_EQ (ring->writeIndexes[0], 0);
            // A ring stores twice its length per channel, so both halves have to be cleared.
            for (int i = 0; i < 2 * ring->length; ++i)
                ASSERT_EQ (ring->buffers[0][i], 0.0);
        }
    }

    // Each of the first three rows changes one part of the format: rate, block size or channels.
    // The last passes NaN both times, and since NaN is unequal even to itself, it counts as a
    // change.
    TEST (EngineSetup, AnyFormatChangeRestoresTheDefaults)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const struct
        {
            double rate;
            int block, inputs, outputs;
        } changes[] = { { 44100.0, 128, 2, 2 }, { 48000.0, 256, 2, 2 }, { 48000.0, 128, 1, 1 }, { nan, 128, 2, 2 } };

        for (const auto& change : changes)
        {
            Lumora20CDsp e;
            // The comparison is false only for NaN, so only that row starts from a NaN rate. The
            // others start at 48000 Hz.
            e.prepare (change.rate == change.rate ? 48000.0 : nan, 128, 2, 2);
            // Kept to compare addresses later, when the new ring must link to this one as its
            // retired predecessor.
            DelayRing* const before = e.dryDelay;
            e.setParameter (5, 0.3f);
            e.setParameter (0, 0.0f);
            // Cleared by hand, so that finding it set afterwards proves that prepare armed the
            // start-up switch again.
            e.switchPending[0] = false;

            e.prepare (change.rate, change.block, change.inputs, change.outputs);

            EXPECT_EQ (e.target[Smoothed::mix], 1.0) << change.rate << " " << change.block;
            EXPECT_TRUE (e.powerOn.load());
            EXPECT_TRUE (e.switchPending[0]);
            EXPECT_EQ (e.dryDelay->retired, before); // a new generation of rings
        }
    }

    // Loading a channel's resting state must pick the row for the current mode, bias and tube, and
    // must leave the other channels alone.
    TEST (EngineSetup, OperatingPointFillsOneChannelAndEachNetworkPathFromItsOwnBlock)
    {
        Lumora20CDsp e;
        e.prepare (44100.0, 64, 2, 2);

        const struct
        {
            // The table is indexed by tube, which is half the slot: slot 4 reads tube 2 and slot 2
            // reads tube 1.
            int lineMode, bias, tubeSlot;
        } rows[] = { { 1, 1, 0 }, { 0, 1, 4 }, { 0, 0, 2 } };
        for (const auto& r : rows)
        {
            e.lineMode = r.lineMode;
            e.activeBias = r.bias;
            e.activeTubeSlot = r.tubeSlot;
            // Channel 1 gets a marker value in four of its states. A load that reached beyond
            // channel 0 would overwrite it.
            e.stage1Bias[1] = e.micNetworkState[1][1] = e.lineNetworkState[1][0] = e.outputTransformerFlux[1] = 7.0;

            e.loadOperatingPoint (0);

            const double* row = getOperatingPoint (r.lineMode, r.bias, r.tubeSlot / 2);
            const double* mic = getOperatingPoint (0, r.bias, r.tubeSlot / 2);
            const double* line = getOperatingPoint (1, r.bias, r.tubeSlot / 2);
            const struct
            {
                // Position within the table row. Entries 3 and 4 are left out because they belong
                // to the input networks, which are checked separately below against both modes.
                int entry;
                double state;
            } entries[] = {
                { 0, e.inputTransformerState[0] },
                { 1, e.inputTransformerFlux[0] },
                { 2, e.stage1Bias[0] },
                { 5, e.couplingHighPass1State[0][0] },
                { 6, e.couplingHighPass1State[0][1] },
                { 7, e.bassState[0][0] },
                { 8, e.bassState[0][1] },
                { 9, e.midState[0][0] },
                { 10, e.midState[0][1] },
                { 11, e.trebleState[0][0] },
                { 12, e.trebleState[0][1] },
                { 13, e.stage3Bias[0] },
                { 14, e.stage4Bias[0] },
                { 15, e.couplingHighPass2State[0][0] },
                { 16, e.couplingHighPass2State[0][1] },
                { 17, e.couplingHighPass3State[0][0] },
                { 18, e.couplingHighPass3State[0][1] },
                { 19, e.couplingHighPass4State[0][0] },
                { 20, e.couplingHighPass4State[0][1] },
                { 21, e.outputEq700State[0][0] },
                { 22, e.outputEq700State[0][1] },
                { 23, e.outputEq150State[0][0] },
                { 24, e.outputEq150State[0][1] },
                { 25, e.outputEq26kState[0][0] },
                { 26, e.outputEq26kState[0][1] },
                { 27, e.outputTransformerState[0] },
                { 28, e.outputTransformerFlux[0] },
            };
            for (const auto& entry : entries)
                EXPECT_EQ (entry.state, row[entry.entry])
                    << r.lineMode << r.bias << r.tubeSlot << " entry " << entry.entry;

            // Each network path starts from its own block, whatever the mode.
            EXPECT_EQ (e.micNetworkState[0][0], mic[3]);
            EXPECT_EQ (e.micNetworkState[0][1], mic[4]);
            EXPECT_EQ (e.lineNetworkState[0][0], line[3]);
            EXPECT_EQ (e.lineNetworkState[0][1], line[4]);

            // The other channel keeps its states.
            EXPECT_EQ (e.stage1Bias[1], 7.0);
            EXPECT_EQ (e.micNetworkState[1][1], 7.0);
            EXPECT_EQ (e.lineNetworkState[1][0], 7.0);
            EXPECT_EQ (e.outputTransformerFlux[1], 7.0);
        }

        // Line, High, Tube A as printed.
        e.lineMode = 1;
        e.activeBias = 1;
        e.activeTubeSlot = 0;
        e.loadOperatingPoint (0);
        // Literal numbers, not table lookups: the checks above read the same table as the engine
        // and would not notice a changed entry.
        EXPECT_EQ (e.stage1Bias[0], 0.826489);
        EXPECT_EQ (e.stage4Bias[0], 0.839646);
        // The engine is in Line mode here, but these two values come from the Mic block.
        EXPECT_EQ (e.micNetworkState[0][0], 1.47764e-13);
        EXPECT_EQ (e.micNetworkState[0][1], 20.9642);
        EXPECT_EQ (e.lineNetworkState[0][0], -9.57584e-29);
        EXPECT_EQ (e.lineNetworkState[0][1], 1.59296e-26);
    }

    //==============================================================================
    struct PreparedEngine : ::testing::Test
    {
        // At 48000 Hz the factor is 4, so fsOS() is 192000 Hz and its Nyquist frequency 96000 Hz
        // in the tests below.
        void SetUp() override { e.prepare (48000.0, 128, 2, 2); }
        double fsOS() const { return e.oversamplingFactor * e.sampleRate; }
        Lumora20CDsp e;
    };

    TEST_F (PreparedEngine, SwitchThresholdsAreExact)
    {
        // Power counts as on only above one half, so exactly 0.5 is still off.
        e.setParameter (0, 0.5f);
        EXPECT_FALSE (e.powerOn.load());
        EXPECT_EQ (e.target[Smoothed::powerMix], 0.0);
        e.setParameter (0, 0.51f);
        EXPECT_EQ (e.target[Smoothed::powerMix], 1.0);

        // Polarity switches at 1 and not at one half: even 0.999 leaves it at 0.
        e.setParameter (1, 0.999f);
        EXPECT_EQ (e.target[Smoothed::polarity], 0.0);
        e.setParameter (1, 1.0f);
        EXPECT_EQ (e.target[Smoothed::polarity], 1.0);

        // The choice is cut to a whole number, 2.9 to 2, and the pending slot is twice the tube,
        // 4.
        e.setParameter (3, 2.9f);
        EXPECT_EQ (e.tube, 2);
        EXPECT_EQ (e.pendingTubeSlot, 4);
        const int active = e.activeBias;
        e.setParameter (4, 0.0f);
        EXPECT_EQ (e.pendingBias, 0);
        EXPECT_EQ (e.activeBias, active); // taken over only by the switch
    }

    // The two uses of MicLine have different thresholds. At 0.7 the model runs in Mic mode, while
    // the input network and bass are designed as for Line.
    TEST_F (PreparedEngine, MicLineBetweenHalfAndOneIsMicModeWithLineDesigns)
    {
        e.setParameter (9, 0.7f);
        e.setParameter (2, 0.7f);
        EXPECT_EQ (e.lineMode, 0);
        EXPECT_EQ (e.target[Smoothed::lineBlend], 0.0);

        Lumora20CDsp line;
        // The reference reaches Line from Mic, with Input set before the change. Its targets match
        // only if changing the mode redesigns the network from the Input value kept earlier.
        line.prepare (48000.0, 128, 2, 2);
        line.setParameter (2, 0.0f);
        line.setParameter (9, 0.7f);
        line.setParameter (2, 1.0f); // Mic to Line with Input untouched
        for (int i = Smoothed::networkG; i <= Smoothed::networkLowPassMix; ++i)
            EXPECT_EQ (e.target[i], line.target[i]) << i;
        // The bass design depends on the mode as well, so its five coefficients must follow the
        // same threshold.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (e.target[Smoothed::bassCoefficients + i], line.target[Smoothed::bassCoefficients + i]);
    }

    TEST_F (PreparedEngine, InputNetworkIsAHighPassWhoseLevelFollowsTheKnob)
    {
        // Run the state-variable filter as the model does and compare the network with the
        // analog transfer function it was designed from, at the raised rate.
        const auto networkGain = [this] (double frequency)
        {
            const double g = e.target[Smoothed::networkG], twoR = 2.0 * e.target[Smoothed::networkR];
            // The filter's outputs depend on each other within one sample. Dividing by 1 + 2Rg + g
            // * g solves that loop directly, without an extra sample of delay.
            const double d = twoR * g + (g * g + 1.0);
            double s[2] = { 0.0, 0.0 }, re = 0.0, im = 0.0;
            // Eight whole periods: 192 * 8 = 1536 samples at 1000 Hz. At 1 Hz it takes 1536000,
            // since one period alone lasts 192000.
            const int n = static_cast<int> (fsOS() / frequency) * 8;
            for (int i = 0; i < n; ++i)
            {
                const double phase = 2.0 * 3.141592653589793 * frequency * i / fsOS();
                const double hp = (std::sin (phase) - (g + twoR) * s[0] - s[1]) / d;
                const double bp = g * hp + s[0];
                const double lp = g * bp + s[1];
                // The states move on only after all three outputs are computed, because those need
                // the old values. Adding 2 * g * hp is a trapezoidal integration step.
                s[0] += 2.0 * g * hp;
                s[1] += 2.0 * g * bp;
                // Targets 5, 6 and 7 weigh the high-pass, band-pass and low-pass outputs.
                const double out = e.target[5] * hp + e.target[6] * bp + e.target[7] * lp;
                // The first four periods let the filter settle and only the last four are
                // measured, so the start-up transient does not enter the gain.
                if (i >= n / 2)
                {
                    re += out * std::sin (phase);
                    im += out * std::cos (phase);
                }
            }
            // Over whole periods, a sine of amplitude A correlated with sine and cosine gives a
            // combined sum of A * N / 2. Twice that over N is the amplitude, and with an input of
            // amplitude one it is the gain.
            return 2.0 * std::hypot (re, im) / (n - n / 2);
        };

        for (float mode : { 0.0f, 1.0f })
        {
            e.setParameter (2, mode);
            // Starts at zero for each mode, so even the closed knob has to let some signal
            // through.
            double previous = 0.0;
            for (float knob : { 0.0f, 0.5f, 1.0f })
            {
                e.setParameter (9, knob);
                const double low = networkGain (1.0), mid = networkGain (1000.0);
                EXPECT_LT (low, 0.5 * mid) << mode << " " << knob; // a high-pass
                EXPECT_GT (mid, previous) << mode << " " << knob;  // louder as the knob turns up
                // After the last turn this holds the gain at knob 1, which is compared with 3.3 /
                // 3.52 = 0.9375 in Line and 3.3 / 3.63, about 0.909, in Mic.
                previous = mid;
            }
            // Fully open, the pot leaves the divider of the source and the 3.3 MOhm grid resistor.
            EXPECT_NEAR (previous, mode == 1.0f ? 3.3 / 3.52 : 3.3 / 3.63, 0.01) << mode;
        }
    }

    TEST_F (PreparedEngine, ToneControlsDesignTheirGains)
    {
        e.setParameter (7, 0.5f);
        // The centre position is not exactly flat: the gain is 1.000001, and the tolerance of 1e-9
        // is tight enough to tell it from 1.
        EXPECT_NEAR (magnitudeAt (e.target + Smoothed::midCoefficients, 400.0, fsOS()), 1.000001, 1e-9);
        e.setParameter (7, 1.0f);
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::midCoefficients, 400.0, fsOS())), 12.0, 1e-6);
        e.setParameter (7, 0.0f);
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::midCoefficients, 400.0, fsOS())), -12.0, 1e-6);

        // Tube A: Treble 1 is a +7.2 dB shelf from 1 kHz, Treble 0 a -20 dB cut from 8 kHz.
        e.setParameter (8, 1.0f);
        // 30 kHz lies far above the shelf's corner and still below the raised Nyquist frequency.
        // The shelf only approaches its full gain there, hence the wide tolerance.
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::trebleCoefficients, 30000.0, fsOS())), 7.2, 0.1);
        EXPECT_NEAR (magnitudeAt (e.target + Smoothed::trebleCoefficients, 0.0, fsOS()), 1.0, 1e-9);
        e.setParameter (8, 0.0f);
        EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::trebleCoefficients, 60000.0, fsOS())), -20.0, 0.5);

        // Bass in Line mode: 0.5 is +2.4 dB at DC, 1 is +20 dB, 0 is -20 dB; unity towards Nyquist.
        const struct
        {
            float knob;
            double dB;
        } bassCases[] = { { 0.5f, 2.4 }, { 1.0f, 20.0 }, { 0.0f, -20.0 } };
        for (const auto& c : bassCases)
        {
            e.setParameter (6, c.knob);
            EXPECT_NEAR (toDecibels (magnitudeAt (e.target + Smoothed::bassCoefficients, 0.0, fsOS())), c.dB, 1e-9);
            // At half the sampling rate z is -1, the highest frequency the filter can represent,
            // so the shelf must have returned to one there.
            EXPECT_NEAR (magnitudeAt (e.target + Smoothed::bassCoefficients, fsOS() / 2, fsOS()), 1.0, 1e-9);
        }
    }

    TEST_F (PreparedEngine, OutputKnobSetsLevelAndInterstageGain)
    {
        e.setParameter (10, 0.5f);
        // The level is the table's decibel value made linear: -0.96 dB gives 10^(-0.048), about
        // 0.895.
        EXPECT_EQ (e.target[Smoothed::outputLevel], 0.8953647655495938);
        EXPECT_EQ (e.target[Smoothed::interstageGain], 0.00802685);

        // Values beyond the knob's range are clamped: 1.7 acts as 1 and reads the last table
        // entries, -3 acts as 0 and reads the first.
        e.setParameter (10, 1.7f);
        EXPECT_EQ (e.target[Smoothed::interstageGain], 0.3);
        EXPECT_EQ (e.target[Smoothed::outputLevel], std::pow (10.0, -11.61 / 20.0));
        e.setParameter (10, -3.0f);
        EXPECT_EQ (e.target[Smoothed::interstageGain], 0.00164417);
    }

    TEST_F (PreparedEngine, IgnoredCallsChangeNothing)
    {
        const Lumora20CDsp& before = e;
        double targets[Smoothed::count];
        std::memcpy (targets, before.target, sizeof (targets));
        const int countdown = e.switchCountdown[0];

        // The valid indices are 0 to 10, so 11 is the first one past the end and -1 the last one
        // before the start.
        for (int index : { 11, -1, 64 })
            e.setParameter (index, 0.0f);
        // A non-finite value would stick in the smoothed values until the next prepare.
        for (float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
            for (int index = 0; index <= 10; ++index)
                e.setParameter (index, value);

        // Compared as bytes, so that every bit of the targets has to be unchanged, the sign of a
        // zero included.
        EXPECT_EQ (std::memcmp (targets, e.target, sizeof (targets)), 0);
        // The Tube and Bias calls above were also refused: an accepted one could have armed the
        // switch afresh and restarted this countdown.
        EXPECT_EQ (e.switchCountdown[0], countdown);
        EXPECT_EQ (e.tube, 0);
    }

    TEST (ControlCurves, InterpolateAndClamp)
    {
        const double curve[3] = { 1.0, 2.0, 4.0 };
        EXPECT_EQ (lerp3 (curve, 1.0), 4.0);
        EXPECT_EQ (lerp3 (curve, -1.0), 1.0);
        // The three points sit at 0, 0.5 and 1, so 0.75 lies halfway between 2 and 4.
        EXPECT_EQ (lerp3 (curve, 0.75), 3.0);
        // NaN fails every ordered comparison, so a clamp has to treat it deliberately. Here it
        // reads the first point.
        EXPECT_EQ (lerp3 (curve, std::numeric_limits<double>::quiet_NaN()), 1.0);

        // With 13 entries, 0.5 falls on entry 6 exactly, so no interpolation error arises and
        // equality can be exact.
        EXPECT_EQ (lerpTable (outputLevelDbTable, 13, 0.5), -0.96);
        EXPECT_EQ (lerpTable (outputLevelDbTable, 13, 1.0), -11.61);
        // With 11 entries, 0.95 is position 9.5, halfway between the last two entries, 0.1 and
        // 0.3.
        EXPECT_NEAR (lerpTable (interstageGainTable, 11, 0.95), 0.2, 1e-12);
        EXPECT_EQ (lerpTable (interstageGainTable, 11, std::numeric_limits<double>::quiet_NaN()), 0.00164417);
    }

} // namespace
} // namespace QMA::testing
