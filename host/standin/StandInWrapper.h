#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace QMA
{
/** One plug-in instance as the host's AAX wrapper drives it: initialisation for a chosen
    component, the per-instance process routine, host automation, bypass and the state chunk.
    Built on juce::AudioProcessor alone, so it drives whatever the plug-in factory returns. */
class StandInWrapper : private juce::AudioProcessorListener
{
public:
    /** The first preparation asks for at least this many samples per block. */
    static constexpr int initialMaximumBlockSize = 1024;

    /** Channels per direction that the routine can carry. */
    static constexpr int maxChannels = 32;

    /** Takes a new instance from createPluginFilter. */
    StandInWrapper();

    /** Drives a given processor (tests). */
    explicit StandInWrapper (std::unique_ptr<juce::AudioProcessor> processor);

    ~StandInWrapper() override;

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    /** The host's initialisation for one component: sets the buses for the pair of stem
        formats and prepares the processor with at least initialMaximumBlockSize samples,
        then takes the latency for the host. False when the processor refuses the pair or
        double precision is asked of a processor that lacks it. */
    bool initialise (double sampleRate, juce::int32 inputStem, juce::int32 outputStem,
                     int maximumBlockSize = initialMaximumBlockSize, bool doublePrecision = false);

    /** The host's un-initialisation: releases the processor's resources. */
    void uninitialise();

    bool isPrepared() const noexcept { return prepared; }

    /** The per-instance process routine: inputs and outputs are the host's channel arrays
        (the processor's total input and output channel counts), numSamples long. The result
        is left in the outputs. Single precision, as the wrapper offers it. */
    void process (const float* const* inputs, float* const* outputs, int numSamples);

    /** The same routine for a processor initialised for double precision. */
    void process (const double* const* inputs, double* const* outputs, int numSamples);

    /** The host's bypass switch, the wrapper's own "Master Bypass" parameter (the processor
        has none of its own). */
    void setBypass (bool shouldBeBypassed);
    bool isBypassed() const;
    juce::AudioParameterBool& getMasterBypassParameter() noexcept { return *masterBypass; }

    /** Host automation: a normalised value inside a change gesture. Passed on only when it
        differs from the parameter's value. False for an unknown index or a value that is not
        a finite number; values beyond 0..1 are clamped. */
    bool setParameterNormalised (int index, double normalisedValue);

    /** The processor's parameter whose ID equals id exactly, blanks included; -1 if none. */
    int findParameterIndex (const juce::String& id) const;

    /** The normalised value the host holds for a parameter (last sent to it by the plug-in
        or set by the host). */
    float getHostValue (int index) const;

    /** The chunk the host stores under the chunk type 'juce'. */
    void getChunk (juce::MemoryBlock& chunk) const;

    /** Hands a stored chunk back; afterwards every parameter's value is read back for the host. */
    void setChunk (const void* data, int sizeInBytes);

    /** What the host was told as the plug-in's latency. */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }

    /** Preparations so far (initialisation and re-preparations on the audio thread). */
    int getNumPreparations() const noexcept { return numPreparations.load(); }

    /** The maximum block size of the last preparation. */
    int getMaximumBlockSize() const noexcept { return maxBufferSize; }

    double getSampleRate() const noexcept { return sampleRate; }

private:
    template <typename FloatType>
    void processBlock (const FloatType* const* inputs, FloatType* const* outputs, int numSamples,
                       juce::AudioBuffer<FloatType>& scratch);

    void prepareProcessor (int blockSize);
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioParameterBool> masterBypass;
    std::unique_ptr<std::atomic<float>[]> hostValues;
    int numHostValues = 0;

    juce::AudioBuffer<float> floatScratch;
    juce::AudioBuffer<double> doubleScratch;
    juce::MidiBuffer midiBuffer;

    double sampleRate = 44100.0;
    int lastBufferSize = initialMaximumBlockSize;
    int maxBufferSize = initialMaximumBlockSize;
    bool prepared = false;
    std::atomic<int> reportedLatency{ 0 };
    std::atomic<int> numPreparations{ 0 };

    JUCE_DECLARE_NON_COPYABLE (StandInWrapper)
};
} // namespace QMA
