// Cost of the sound engine and of the processor's block, per sample and as a real-time factor.

#include "dsp/Lumora20CDsp.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

/** Arguments: rate (Hz), channels, block size, 1 for double samples. */
void addCases (benchmark::internal::Benchmark* b)
{
    for (int rate : { 44100, 48000, 96000, 192000 })
        for (int channels : { 1, 2 })
            for (int block : { 32, 512 })
                for (int precision : { 0, 1 })
                    b->Args ({ rate, channels, block, precision });
    b->ArgNames ({ "rate", "ch", "block", "double" });
}

template <typename Sample> void fillNoise (std::vector<std::vector<Sample>>& channels)
{
    juce::Random random (42);
    for (auto& channel : channels)
        for (auto& x : channel)
            x = static_cast<Sample> (0.1 * (random.nextDouble() - 0.5));
}

/** Plain figures from the time spent in the measured calls: nanoseconds per base sample and
    seconds of audio per second of processing. */
void setCounters (benchmark::State& state, double rate, int channels, int block, double measuredSeconds)
{
    const double samples = static_cast<double> (state.iterations()) * block;
    state.SetItemsProcessed (static_cast<int64_t> (samples * channels));
    if (samples <= 0.0 || measuredSeconds <= 0.0)
        return;
    state.counters["ns_per_sample"] = benchmark::Counter (measuredSeconds * 1e9 / samples);
    state.counters["realtime_factor"] = benchmark::Counter (samples / rate / measuredSeconds);
}

/** Wall-clock time of one call, added to `seconds`. */
template <typename Call> void timeCall (double& seconds, Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

template <typename Sample> void runEngine (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int channels = static_cast<int> (state.range (1));
    const int block = static_cast<int> (state.range (2));

    QMA::Lumora20CDsp engine;
    engine.prepare (rate, block, channels, channels);
    std::vector<std::vector<Sample>> signal (static_cast<size_t> (channels),
                                             std::vector<Sample> (static_cast<size_t> (block)));
    std::vector<Sample*> pointers;
    for (auto& channel : signal)
        pointers.push_back (channel.data());

    // Past the start-up tube switch: the steady state is what a session spends its time in.
    for (int done = 0; done < static_cast<int> (rate); done += block)
        engine.process (block, pointers.data(), pointers.data());

    double measured = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillNoise (signal);
        state.ResumeTiming();
        timeCall (measured, [&] { engine.process (block, pointers.data(), pointers.data()); });
        benchmark::DoNotOptimize (signal[0][0]);
    }
    setCounters (state, rate, channels, block, measured);
}

void engineBlock (benchmark::State& state)
{
    if (state.range (3) != 0)
        runEngine<double> (state);
    else
        runEngine<float> (state);
}

/** Silence after a signal: past a minute of it the filter states have decayed far below any
    signal, where numbers without flush-to-zero would turn subnormal and slow every operation on
    them. Each iteration times one block of that silence and one block of noise on a second
    engine that only ever sees noise; silence_over_signal is the ratio of the two times. */
template <typename Sample> void runSilenceAfterSignal (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int channels = static_cast<int> (state.range (1));
    const int block = static_cast<int> (state.range (2));

    QMA::Lumora20CDsp quiet, busy;
    std::vector<std::vector<Sample>> silence (static_cast<size_t> (channels),
                                              std::vector<Sample> (static_cast<size_t> (block)));
    auto noise = silence;
    std::vector<Sample*> silencePointers, noisePointers;
    for (size_t c = 0; c < silence.size(); ++c)
    {
        silencePointers.push_back (silence[c].data());
        noisePointers.push_back (noise[c].data());
    }
    for (QMA::Lumora20CDsp* e : { &quiet, &busy })
    {
        e->prepare (rate, block, channels, channels);
        for (int done = 0; done < static_cast<int> (rate); done += block)
        {
            fillNoise (noise);
            e->process (block, noisePointers.data(), noisePointers.data());
        }
    }
    for (int done = 0; done < static_cast<int> (60.0 * rate); done += block)
    {
        for (auto& channel : silence)
            std::fill (channel.begin(), channel.end(), Sample (0));
        quiet.process (block, silencePointers.data(), silencePointers.data());
    }

    double silent = 0.0, signal = 0.0;
    for (auto _ : state)
    {
        for (auto& channel : silence)
            std::fill (channel.begin(), channel.end(), Sample (0));
        fillNoise (noise);
        timeCall (silent, [&] { quiet.process (block, silencePointers.data(), silencePointers.data()); });
        timeCall (signal, [&] { busy.process (block, noisePointers.data(), noisePointers.data()); });
        benchmark::DoNotOptimize (silence[0][0]);
        benchmark::DoNotOptimize (noise[0][0]);
    }
    setCounters (state, rate, channels, block, silent);
    const double samples = static_cast<double> (state.iterations()) * block;
    if (samples > 0.0 && signal > 0.0)
    {
        state.counters["signal_realtime_factor"] = benchmark::Counter (samples / rate / signal);
        state.counters["silence_over_signal"] = benchmark::Counter (silent / signal);
    }
}

void engineSilenceAfterSignal (benchmark::State& state)
{
    if (state.range (3) != 0)
        runSilenceAfterSignal<double> (state);
    else
        runSilenceAfterSignal<float> (state);
}

template <typename Sample> void runProcessor (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int channels = static_cast<int> (state.range (1));
    const int block = static_cast<int> (state.range (2));

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    processor->setBusesLayout (buses);
    processor->setProcessingPrecision (sizeof (Sample) == 8 ? juce::AudioProcessor::doublePrecision
                                                            : juce::AudioProcessor::singlePrecision);
    processor->prepareToPlay (rate, block);

    juce::AudioBuffer<Sample> buffer (channels, block);
    juce::MidiBuffer midi;
    std::vector<std::vector<Sample>> noise (static_cast<size_t> (channels),
                                            std::vector<Sample> (static_cast<size_t> (block)));
    fillNoise (noise);

    buffer.clear();
    for (int done = 0; done < static_cast<int> (rate); done += block)
        processor->processBlock (buffer, midi);

    double measured = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, noise[static_cast<size_t> (c)].data(), block);
        state.ResumeTiming();
        timeCall (measured, [&] { processor->processBlock (buffer, midi); });
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }
    processor->releaseResources();
    setCounters (state, rate, channels, block, measured);
}

void processorBlock (benchmark::State& state)
{
    if (state.range (3) != 0)
        runProcessor<double> (state);
    else
        runProcessor<float> (state);
}

} // namespace

BENCHMARK (engineBlock)->Apply (addCases)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineSilenceAfterSignal)
    ->Args ({ 48000, 2, 512, 0 })
    ->Args ({ 44100, 1, 512, 1 })
    ->ArgNames ({ "rate", "ch", "block", "double" })
    ->Iterations (2000)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processorBlock)->Apply (addCases)->Unit (benchmark::kMicrosecond);
