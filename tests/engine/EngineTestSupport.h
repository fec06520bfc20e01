#pragma once

#include "dsp/Lumora20CDsp.h"

#include <cmath>
#include <memory>
#include <vector>

namespace QMA::testing
{

/** Runs an engine on whole signals, in place, in blocks, the way the processor drives it. */
template <typename Sample = double> struct EngineRunner
{
    explicit EngineRunner (double rate, int channels = 1, int maxBlock = 512)
        : numChannels (channels)
        , blockSize (maxBlock)
    {
        engine->prepare (rate, maxBlock, channels, channels);
    }

    /** Processes `signal` (one vector per channel) in place. */
    void run (std::vector<std::vector<Sample>>& signal, bool bypassed = false)
    {
        const int length = static_cast<int> (signal[0].size());
        std::vector<Sample*> pointers (static_cast<size_t> (numChannels));
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            for (int c = 0; c < numChannels; ++c)
                pointers[static_cast<size_t> (c)] = signal[static_cast<size_t> (c)].data() + start;
            if (bypassed)
                engine->processBypassed (n, pointers.data(), pointers.data());
            else
                engine->process (n, pointers.data(), pointers.data());
        }
    }

    /** Processes a mono signal copied to every channel and returns channel 0. */
    std::vector<Sample> runMono (const std::vector<Sample>& input, bool bypassed = false)
    {
        std::vector<std::vector<Sample>> signal (static_cast<size_t> (numChannels), input);
        run (signal, bypassed);
        return signal[0];
    }

    std::vector<Sample> runSilence (int numSamples)
    {
        return runMono (std::vector<Sample> (static_cast<size_t> (numSamples), Sample (0)));
    }

    std::unique_ptr<Lumora20CDsp> engine = std::make_unique<Lumora20CDsp>();
    int numChannels;
    int blockSize;
};

inline double peakOf (const std::vector<double>& x, size_t from = 0)
{
    double peak = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::fabs (x[i]));
    return peak;
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1e-30));
}

inline std::vector<double> sine (double frequency, double rate, int numSamples, double amplitude)
{
    std::vector<double> x (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        x[static_cast<size_t> (i)] = amplitude * std::sin (2.0 * 3.141592653589793 * frequency * i / rate);
    return x;
}

/** Amplitude of the component at `frequency` over x[from..], by correlation with sine and cosine. */
inline double amplitudeAt (const std::vector<double>& x, double frequency, double rate, size_t from)
{
    double s = 0.0, c = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double phase = 2.0 * 3.141592653589793 * frequency * static_cast<double> (i) / rate;
        s += x[i] * std::sin (phase);
        c += x[i] * std::cos (phase);
    }
    const double n = static_cast<double> (x.size() - from);
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

/** Settles a freshly prepared engine past its start-up switch and fade-in. */
template <typename Sample> void settle (EngineRunner<Sample>& runner, double seconds = 0.8)
{
    runner.runSilence (static_cast<int> (seconds * runner.engine->sampleRate));
}

} // namespace QMA::testing
