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

/** An engine prepared for the benchmark's case (rate, channels, block) with a block of its own to
    process in place. */
template <typename Sample> struct EngineOnBlocks
{
    explicit EngineOnBlocks (const benchmark::State& state)
        : rate (static_cast<double> (state.range (0)))
        , block (static_cast<int> (state.range (2)))
        , signal (static_cast<size_t> (state.range (1)), std::vector<Sample> (static_cast<size_t> (block)))
    {
        engine.prepare (rate, block, static_cast<int> (signal.size()), static_cast<int> (signal.size()));
        for (auto& channel : signal)
            pointers.push_back (channel.data());
    }

    void process() { engine.process (block, pointers.data(), pointers.data()); }

    /** A second of blocks, each filled first (or left as it is): past the start-up tube switch. */
    template <typename Fill> void playASecond (Fill&& fill)
    {
        for (int done = 0; done < static_cast<int> (rate); done += block)
        {
            fill (signal);
            process();
        }
    }

    void fillSilence()
    {
        for (auto& channel : signal)
            std::fill (channel.begin(), channel.end(), Sample (0));
    }

    double rate;
    int block;
    QMA::Lumora20CDsp engine;
    std::vector<std::vector<Sample>> signal;
    std::vector<Sample*> pointers;
};

/** The time of each of two engines over the iterations, a block of each per iteration after
    `between` (untimed) has filled them. `lead`, timed with the second's block and run before it,
    may change a control the way a host does at a block's start (true when it did); `marked` picks
    blocks of the second after the fact. With the time of the second's blocks that either picked
    and their counts. */
struct SideBySide
{
    double first = 0.0, second = 0.0, marked = 0.0, led = 0.0;
    int numMarked = 0, numLed = 0;
};

template <typename Sample, typename Between, typename Lead, typename Marked>
SideBySide timeSideBySide (benchmark::State& state, EngineOnBlocks<Sample>& a, EngineOnBlocks<Sample>& b,
                           Between&& between, Lead&& lead, Marked&& marked)
{
    SideBySide t;
    for (auto _ : state)
    {
        between();
        double ta = 0.0, tb = 0.0;
        bool led = false;
        timeCall (ta, [&] { a.process(); });
        timeCall (tb,
                  [&]
                  {
                      led = lead();
                      b.process();
                  });
        t.first += ta;
        t.second += tb;
        if (led)
        {
            t.led += tb;
            ++t.numLed;
        }
        if (marked())
        {
            t.marked += tb;
            ++t.numMarked;
        }
        benchmark::DoNotOptimize (a.signal[0][0]);
        benchmark::DoNotOptimize (b.signal[0][0]);
    }
    return t;
}

template <typename Sample> void leaveAsItIs (std::vector<std::vector<Sample>>&) {}

template <typename Sample> void runEngine (benchmark::State& state)
{
    EngineOnBlocks<Sample> e (state);
    // Past the start-up tube switch: the steady state is what a session spends its time in.
    e.playASecond (leaveAsItIs<Sample>);

    double measured = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillNoise (e.signal);
        state.ResumeTiming();
        timeCall (measured, [&] { e.process(); });
        benchmark::DoNotOptimize (e.signal[0][0]);
    }
    setCounters (state, e.rate, static_cast<int> (e.signal.size()), e.block, measured);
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
    EngineOnBlocks<Sample> quiet (state), busy (state);
    quiet.playASecond (fillNoise<Sample>);
    busy.playASecond (fillNoise<Sample>);
    for (int second = 0; second < 60; ++second)
        quiet.playASecond ([&] (auto&) { quiet.fillSilence(); });

    const SideBySide times = timeSideBySide (
        state, quiet, busy,
        [&]
        {
            quiet.fillSilence();
            fillNoise (busy.signal);
        },
        [] { return false; }, [] { return false; });
    const double silent = times.first, signal = times.second;
    setCounters (state, quiet.rate, static_cast<int> (quiet.signal.size()), quiet.block, silent);
    const double samples = static_cast<double> (state.iterations()) * quiet.block;
    if (samples > 0.0 && signal > 0.0)
    {
        state.counters["signal_realtime_factor"] = benchmark::Counter (samples / quiet.rate / signal);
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

/** A block inside the tube-switch window against a steady block. One engine is past its switch
    and plays on; the other is kept inside the window: whenever its switch has been taken over, a
    Tube change at the start of its next block (timed with it, as a host's control change is) arms
    the next one, so that every timed block of it lies between an arming and the take-over, both
    included. window_over_steady is the ratio of the two times; arming_over_steady and
    takeover_over_steady those of a block that arms and of a block holding the take-over to a
    steady block. */
template <typename Sample> void runSwitchWindow (benchmark::State& state)
{
    EngineOnBlocks<Sample> steady (state), switching (state);
    steady.playASecond (fillNoise<Sample>);
    switching.playASecond (fillNoise<Sample>);

    int nextTube = 1;
    const SideBySide times = timeSideBySide (
        state, steady, switching,
        [&]
        {
            fillNoise (steady.signal);
            fillNoise (switching.signal);
        },
        [&]
        {
            if (switching.engine.switchPending[0])
                return false;
            switching.engine.setParameter (3, static_cast<float> (nextTube));
            nextTube = (nextTube + 1) % 3;
            return true;
        },
        [&] { return !switching.engine.switchPending[0]; });
    const double outside = times.first, inWindow = times.second;
    setCounters (state, steady.rate, static_cast<int> (steady.signal.size()), steady.block, inWindow);
    if (outside > 0.0 && times.numMarked > 0)
    {
        const double blocks = static_cast<double> (state.iterations());
        state.counters["window_over_steady"] = benchmark::Counter (inWindow / outside);
        state.counters["takeover_over_steady"] =
            benchmark::Counter ((times.marked / times.numMarked) / (outside / blocks));
        if (times.numLed > 0)
            state.counters["arming_over_steady"] = benchmark::Counter ((times.led / times.numLed) / (outside / blocks));
    }
}

void engineSwitchWindow (benchmark::State& state)
{
    if (state.range (3) != 0)
        runSwitchWindow<double> (state);
    else
        runSwitchWindow<float> (state);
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
BENCHMARK (engineSwitchWindow)
    ->Args ({ 48000, 2, 512, 0 })
    ->Args ({ 44100, 1, 512, 1 })
    ->Args ({ 96000, 2, 64, 0 })
    ->ArgNames ({ "rate", "ch", "block", "double" })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processorBlock)->Apply (addCases)->Unit (benchmark::kMicrosecond);
