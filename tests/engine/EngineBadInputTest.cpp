// Input the engine must survive: NaN and infinite samples, which cost the processed path nothing
// beyond the samples themselves, and long silence, whose decaying states must not turn subnormal
// (the engine flushes them itself, whatever its caller's floating-point mode).

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define LUMORA_TEST_MXCSR 1
#endif

namespace QMA::testing
{
namespace
{
    using Signal = std::vector<std::vector<float>>;

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }

    Signal noisyTone (int channels, int length)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
        Signal x (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
        for (size_t c = 0; c < x.size(); ++c)
            for (size_t i = 0; i < x[c].size(); ++i)
                x[c][i] =
                    0.5f * static_cast<float> (std::sin (0.013 * static_cast<double> (i * (c + 1)))) + noise (random);
        return x;
    }

    /** A signal through one path of a freshly prepared engine, past its start-up switch, in
        blocks of 256, in place. */
    void runThrough (Lumora20CDsp::Path path, double rate, Signal& x)
    {
        EngineRunner<float> runner (rate, static_cast<int> (x.size()), 256);
        settle (runner);
        Lumora20CDsp& e = *runner.engine;
        std::vector<float*> pointers (x.size());
        const int length = static_cast<int> (x[0].size());
        for (int start = 0; start < length; start += 256)
        {
            for (size_t c = 0; c < x.size(); ++c)
                pointers[c] = x[c].data() + start;
            e.processThrough (path, std::min (256, length - start), pointers.data(), pointers.data());
        }
    }

    TEST (EngineBadInput, NonFiniteSamplesEnterTheValvePathAsZero)
    {
        // A NaN and infinities in channel 0; the same input with 0 there is the reference. Every
        // output sample must match it but the three that carry the bad samples on the dry path.
        constexpr float inf = std::numeric_limits<float>::infinity();
        const std::pair<int, float> bad[] = { { 1000, std::numeric_limits<float>::quiet_NaN() },
                                              { 2500, inf },
                                              { 2501, -inf } };
        for (const double rate : { 48000.0, 96000.0, 192000.0 })
            for (const auto path : { Lumora20CDsp::Path::sampleBySample, Lumora20CDsp::Path::pipelined })
            {
                std::ostringstream what;
                what << rate << " Hz, " << (path == Lumora20CDsp::Path::pipelined ? "pipelined" : "sample by sample");
                SCOPED_TRACE (what.str());

                Signal withBad = noisyTone (2, 8192);
                for (const auto& [at, value] : bad)
                    withBad[0][static_cast<size_t> (at)] = value;
                Signal withZero = noisyTone (2, 8192);
                for (const auto& [at, value] : bad)
                    withZero[0][static_cast<size_t> (at)] = 0.0f;

                runThrough (path, rate, withBad);
                runThrough (path, rate, withZero);

                const auto carriesBadSample = [&] (size_t i)
                {
                    for (const auto& [at, value] : bad)
                        if (i == static_cast<size_t> (at + 32))
                            return true;
                    return false;
                };
                for (size_t c = 0; c < 2; ++c)
                    for (size_t i = 0; i < withBad[c].size(); ++i)
                    {
                        if (c == 0 && carriesBadSample (i))
                            continue;
                        ASSERT_TRUE (sameBits (withBad[c][i], withZero[c][i]))
                            << "channel " << c << ", sample " << i << ": " << withBad[c][i] << " against "
                            << withZero[c][i];
                    }
            }
    }

    TEST (EngineBadInput, BypassPassesNonFiniteSamplesAsTheyAre)
    {
        EngineRunner<float> runner (48000.0, 1, 64);
        std::vector<float> x (200, 0.25f);
        x[10] = std::numeric_limits<float>::quiet_NaN();
        x[11] = std::numeric_limits<float>::infinity();
        x[12] = -std::numeric_limits<float>::infinity();
        const std::vector<float> y = runner.runMono (x, true);
        EXPECT_TRUE (std::isnan (y[42]));
        EXPECT_TRUE (sameBits (y[43], x[11]));
        EXPECT_TRUE (sameBits (y[44], x[12]));
        EXPECT_TRUE (sameBits (y[45], 0.25f));
    }

    /** The first subnormal value among the states that decay in silence, as a description; empty
        when there is none. */
    std::string firstSubnormalState (const Lumora20CDsp& e, int channels)
    {
        const auto find = [] (const char* name, const double* values, size_t count) -> std::string
        {
            for (size_t i = 0; i < count; ++i)
                if (std::fpclassify (values[i]) == FP_SUBNORMAL)
                    return std::string (name) + "[" + std::to_string (i) + "] = " + std::to_string (values[i]);
            return {};
        };
        const auto perChannel = [&] (const char* name, const double (&values)[Lumora20CDsp::maxChannels][2])
        { return find (name, &values[0][0], static_cast<size_t> (2 * channels)); };
        for (const std::string& found :
             { find ("inputTransformerState", e.inputTransformerState, static_cast<size_t> (channels)),
               find ("outputTransformerState", e.outputTransformerState, static_cast<size_t> (channels)),
               perChannel ("lineNetworkState", e.lineNetworkState), perChannel ("micNetworkState", e.micNetworkState),
               perChannel ("bassState", e.bassState), perChannel ("midState", e.midState),
               perChannel ("trebleState", e.trebleState), perChannel ("outputEq700State", e.outputEq700State),
               perChannel ("outputEq150State", e.outputEq150State), perChannel ("outputEq26kState", e.outputEq26kState),
               perChannel ("couplingHighPass1State", e.couplingHighPass1State),
               perChannel ("couplingHighPass2State", e.couplingHighPass2State),
               perChannel ("couplingHighPass3State", e.couplingHighPass3State),
               perChannel ("couplingHighPass4State", e.couplingHighPass4State),
               find ("meterHistory", e.meterHistory, 4) })
            if (!found.empty())
                return found;
        return {};
    }

    TEST (EngineBadInput, LongSilenceLeavesNoSubnormalState)
    {
        // Noise, then long enough a silence that without flushing the decaying states turn
        // subnormal, and on into it; at the lowest rate, where a second holds fewest samples.
        EngineRunner<double> runner (8000.0, 2, 512);
        std::mt19937 random (3);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        std::vector<double> x (8000);
        for (double& v : x)
            v = noise (random);
        runner.runMono (x);
        for (int second = 0; second < 120; ++second)
        {
            runner.runSilence (8000);
            ASSERT_EQ (firstSubnormalState (*runner.engine, 2), "") << "after " << second + 1 << " s of silence";
        }
    }

#if LUMORA_TEST_MXCSR
    TEST (EngineBadInput, CallersFloatingPointModeIsRestored)
    {
        const unsigned int callers = _mm_getcsr();
        for (const unsigned int mode : { callers & ~0x8040u, callers | 0x8040u })
        {
            _mm_setcsr (mode);
            EngineRunner<float> runner (48000.0, 2, 64);
            runner.runMono (std::vector<float> (100, 0.5f));
            runner.runMono (std::vector<float> (100, 0.5f), true);
            const unsigned int after = _mm_getcsr() & ~0x3fu; // the exception flags aside
            _mm_setcsr (callers);
            EXPECT_EQ (after, mode & ~0x3fu);
        }
    }
#endif

} // namespace
} // namespace QMA::testing
