// The engine's output, bit for bit, against a recording: rewrites of the signal path for speed
// must leave every sample and the meter exactly as they were.
//
// Each case keeps a fingerprint of the whole render (every output sample, the meter after every
// block and the smoothed values at the end) and a short excerpt of real samples, each with the
// fingerprint of the output up to it, so that a failure says where the output first moved and
// shows the values. The recording is in EngineGoldenRecording.h. To record it again, on purpose,
// after a change that is meant to alter the output:
//
//     LUMORA_GOLDEN_PRINT=1 build/tests/engine/lumora_engine_tests --gtest_filter='EngineGolden.*'
//
// prints the table in source form to paste over the one in EngineGoldenRecording.h.

#include "tests/engine/EngineGoldenRecording.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace QMA::testing
{
namespace
{

    struct Fingerprint
    {
        std::uint64_t h = 1469598103934665603ull;

        template <typename T> void add (T value)
        {
            unsigned char bytes[sizeof (T)];
            std::memcpy (bytes, &value, sizeof (T));
            for (unsigned char b : bytes)
                h = (h ^ b) * 1099511628211ull;
        }
    };

    double nextUniform (std::uint64_t& seed)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (seed >> 11) * 0x1.0p-53;
    }

    /** Varied material: a slow sweep, noise, loud bursts that drive the stages hard, and silence. */
    template <typename Sample> std::vector<std::vector<Sample>> makeSignal (double rate, int channels, int length)
    {
        std::vector<std::vector<Sample>> signal (static_cast<size_t> (channels));
        std::uint64_t seed = 7;
        for (int c = 0; c < channels; ++c)
        {
            auto& x = signal[static_cast<size_t> (c)];
            x.resize (static_cast<size_t> (length));
            double phase = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double t = i / rate;
                phase += 2.0 * 3.141592653589793 * (60.0 + 4000.0 * t * t) / rate;
                const double burst = (i / 4096) % 3 == 1 ? 0.9 : 0.2;
                double v = burst * std::sin (phase + c) + 0.05 * (nextUniform (seed) - 0.5);
                if (t > 2.2 && t < 2.4)
                    v = 0.0;
                if (i % 9973 == 0)
                    v = c == 0 ? 1.5 : -1.5; // clicks past full scale
                x[static_cast<size_t> (i)] = static_cast<Sample> (v);
            }
        }
        return signal;
    }

    constexpr double renderSeconds = 2.6;

    /** Where the excerpt's samples are taken: after the start-up switch, in the bursts, inside and
        after the tube switch at 0.9 s, after the Mic/Line and Power moves, in the silence. */
    constexpr double excerptSeconds[GoldenCase::excerptLength] = { 0.32, 0.55, 0.8, 1.0, 1.35, 1.7, 1.95, 2.3, 2.55 };

    struct Render
    {
        std::uint64_t fingerprint = 0;
        GoldenSample excerpt[GoldenCase::excerptLength]{};
    };

    /** Renders 2.6 s in blocks of changing sizes, with control moves and a tube switch on the way. */
    template <typename Sample> Render render (double rate, int channels)
    {
        Lumora20CDsp e;
        e.prepare (rate, 512, channels, channels);
        const int length = static_cast<int> (renderSeconds * rate);
        auto signal = makeSignal<Sample> (rate, channels, length);

        struct Move
        {
            double time;
            int index;
            float value;
        };
        const Move moves[] = { { 0.3, 6, 0.8f },  { 0.3, 7, 0.2f }, { 0.3, 8, 0.9f }, { 0.5, 9, 0.7f },
                               { 0.5, 10, 0.9f }, { 0.7, 5, 0.6f }, { 0.9, 3, 1.0f }, { 1.2, 2, 0.0f },
                               { 1.4, 4, 0.0f },  { 1.6, 1, 0.0f }, { 1.8, 0, 0.0f }, { 1.9, 0, 1.0f },
                               { 2.0, 2, 1.0f },  { 2.0, 3, 2.0f }, { 2.1, 8, 0.1f } };

        Fingerprint f;
        const int blockSizes[] = { 512, 37, 1, 200, 64, 333, 16 };
        std::vector<Sample*> pointers (static_cast<size_t> (channels));
        size_t nextMove = 0, nextBlock = 0;
        for (int start = 0; start < length;)
        {
            while (nextMove < std::size (moves) && moves[nextMove].time * rate <= start)
            {
                e.setParameter (moves[nextMove].index, moves[nextMove].value);
                ++nextMove;
            }
            const int n = std::min (blockSizes[nextBlock++ % std::size (blockSizes)], length - start);
            for (int c = 0; c < channels; ++c)
                pointers[static_cast<size_t> (c)] = signal[static_cast<size_t> (c)].data() + start;
            e.process (n, pointers.data(), pointers.data());
            f.add (e.getMeterValue (0));
            start += n;
        }
        for (auto& x : signal)
            for (Sample s : x)
                f.add (s);
        for (double c : e.current)
            f.add (c);

        Render r;
        r.fingerprint = f.h;
        Fingerprint prefix;
        int done = 0;
        for (int k = 0; k < GoldenCase::excerptLength; ++k)
        {
            const int index = static_cast<int> (excerptSeconds[k] * rate);
            for (; done <= index; ++done)
                for (int c = 0; c < channels; ++c)
                    prefix.add (signal[static_cast<size_t> (c)][static_cast<size_t> (done)]);
            r.excerpt[k].index = index;
            r.excerpt[k].prefix = prefix.h;
            for (int c = 0; c < channels; ++c)
                r.excerpt[k].values[c] =
                    static_cast<double> (signal[static_cast<size_t> (c)][static_cast<size_t> (index)]);
        }
        return r;
    }

    std::string describe (const GoldenCase& k)
    {
        std::ostringstream s;
        s << k.rate << " Hz, " << k.channels << " ch, " << (k.isDouble ? "double" : "float");
        return s.str();
    }

    /** Where a render departs from its recording, in words. */
    std::string whereItDiffers (const GoldenCase& k, const Render& r)
    {
        std::ostringstream s;
        s << describe (k) << ": fingerprint 0x" << std::hex << r.fingerprint << ", recorded 0x" << k.fingerprint
          << std::dec << ".";
        int first = -1;
        for (int i = 0; i < GoldenCase::excerptLength && first < 0; ++i)
            if (r.excerpt[i].prefix != k.excerpt[i].prefix)
                first = i;
        if (first < 0)
        {
            s << " Every output sample up to " << k.excerpt[GoldenCase::excerptLength - 1].index
              << " is as recorded: what moved is later, the meter or the smoothed values.";
            return s.str();
        }
        s << " The output first differs in samples " << (first == 0 ? 0 : k.excerpt[first - 1].index + 1) << " to "
          << k.excerpt[first].index << ".";
        for (int i = first; i < GoldenCase::excerptLength; ++i)
            for (int c = 0; c < k.channels; ++c)
                if (std::memcmp (&r.excerpt[i].values[c], &k.excerpt[i].values[c], sizeof (double)) != 0)
                {
                    char text[160];
                    std::snprintf (
                        text, sizeof text,
                        " First differing sample of the excerpt: %d, channel %d: recorded %a (%.17g), now %a (%.17g).",
                        k.excerpt[i].index, c, k.excerpt[i].values[c], k.excerpt[i].values[c], r.excerpt[i].values[c],
                        r.excerpt[i].values[c]);
                    return s.str() + text;
                }
        return s.str() + " The excerpt's own samples are all as recorded.";
    }

    /** The case as a line of the recording table. */
    std::string asSource (const GoldenCase& k, const Render& r)
    {
        std::ostringstream s;
        char text[64];
        std::snprintf (text, sizeof text, "0x%016" PRIx64 "ull", r.fingerprint);
        s << "    { " << k.rate << ", " << k.channels << ", " << (k.isDouble ? "true" : "false") << ", " << text
          << ",\n      {\n";
        for (const auto& x : r.excerpt)
        {
            std::snprintf (text, sizeof text, "0x%016" PRIx64 "ull", x.prefix);
            s << "          { " << x.index << ", " << text << ", {";
            for (int c = 0; c < k.channels; ++c)
            {
                std::snprintf (text, sizeof text, " %a", x.values[c]);
                s << text << (c + 1 < k.channels ? "," : " ");
            }
            s << "} },\n";
        }
        s << "      } },\n";
        return s.str();
    }

    TEST (EngineGolden, OutputAndMeterMatchTheRecording)
    {
        const bool print = std::getenv ("LUMORA_GOLDEN_PRINT") != nullptr;
        std::string table;
        for (const auto& k : goldenRecording)
        {
            const Render r = k.isDouble ? render<double> (k.rate, k.channels) : render<float> (k.rate, k.channels);
            bool same = r.fingerprint == k.fingerprint;
            for (int i = 0; i < GoldenCase::excerptLength; ++i)
                same = same && r.excerpt[i].index == k.excerpt[i].index && r.excerpt[i].prefix == k.excerpt[i].prefix &&
                       std::memcmp (r.excerpt[i].values, k.excerpt[i].values,
                                    sizeof (double) * static_cast<size_t> (k.channels)) == 0;
            if (!same)
                ADD_FAILURE() << whereItDiffers (k, r);
            table += asSource (k, r);
        }
        if (print)
            std::printf ("const GoldenCase goldenRecording[] = {\n%s};\n", table.c_str());
    }

} // namespace
} // namespace QMA::testing
