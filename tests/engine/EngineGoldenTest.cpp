// The engine's output, bit for bit, against recorded fingerprints: rewrites of the signal path
// for speed must leave every sample and the meter exactly as they were.

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
using QMA::Lumora20CDsp;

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

/** Renders 2.6 s in blocks of changing sizes, with control moves and a tube switch on the way. */
template <typename Sample> std::uint64_t render (double rate, int channels)
{
    Lumora20CDsp e;
    e.prepare (rate, 512, channels, channels);
    const int length = static_cast<int> (2.6 * rate);
    auto signal = makeSignal<Sample> (rate, channels, length);

    struct Move
    {
        double time;
        int index;
        float value;
    };
    const Move moves[] = { { 0.3, 6, 0.8f }, { 0.3, 7, 0.2f }, { 0.3, 8, 0.9f }, { 0.5, 9, 0.7f }, { 0.5, 10, 0.9f },
                           { 0.7, 5, 0.6f }, { 0.9, 3, 1.0f }, { 1.2, 2, 0.0f }, { 1.4, 4, 0.0f }, { 1.6, 1, 0.0f },
                           { 1.8, 0, 0.0f }, { 1.9, 0, 1.0f }, { 2.0, 2, 1.0f }, { 2.0, 3, 2.0f }, { 2.1, 8, 0.1f } };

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
    return f.h;
}

struct GoldenCase
{
    double rate;
    int channels;
    bool isDouble;
    std::uint64_t expected;
};

TEST (EngineGolden, OutputAndMeterMatchTheRecordedFingerprints)
{
    const GoldenCase cases[] = {
        { 44100, 1, false, 0xe8edbf2b06a16eaull },   { 44100, 1, true, 0x2b8eab1c2ad29769ull },
        { 44100, 2, false, 0x5edbaed3cc96b923ull },  { 44100, 2, true, 0xe25a1f49abf64645ull },
        { 48000, 1, false, 0x4f70e3f7dcc85701ull },  { 48000, 1, true, 0x54299d608b4412d5ull },
        { 48000, 2, false, 0x72d02bc844f44ae1ull },  { 48000, 2, true, 0x99dfebd561941b38ull },
        { 96000, 1, false, 0x659ccc6a0441caccull },  { 96000, 1, true, 0xf65c91aba3f347d7ull },
        { 96000, 2, false, 0x8a9f562aca54a1c2ull },  { 96000, 2, true, 0x11e9879a5ff70da1ull },
        { 192000, 1, false, 0x276e2e496906adaaull }, { 192000, 1, true, 0x7e4dac0bfc36824dull },
        { 192000, 2, false, 0xda07e30138f685d6ull }, { 192000, 2, true, 0x6fcca3569cfabc8aull },
    };
    for (const auto& k : cases)
    {
        const std::uint64_t h = k.isDouble ? render<double> (k.rate, k.channels) : render<float> (k.rate, k.channels);
        EXPECT_EQ (h, k.expected) << k.rate << " Hz, " << k.channels << " ch, " << (k.isDouble ? "double" : "float")
                                  << ": 0x" << std::hex << h << "ull";
    }
}
} // namespace
