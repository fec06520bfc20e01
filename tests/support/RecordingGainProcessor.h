#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace LumoraTests
{
/** A small processor that takes the product's bus rule (mono/mono, stereo/stereo) and
    records what the stand-in does to it. Its block multiplies by its "Gain" parameter, so
    every output sample is known. */
class RecordingGainProcessor : public juce::AudioProcessor
{
public:
    struct Preparation
    {
        double sampleRate;
        int maximumBlockSize;
        int blockSizeSeen;
    };

    struct Block
    {
        int numSamples;
        int blockSize; // getBlockSize() while processing
        bool bypassed;
        bool doublePrecision;
        float gain;
    };

    RecordingGainProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        addParameter (gain = new juce::AudioParameterFloat ({ "Gain", 1 }, "Gain",
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
        preparations.reserve (64);
        blocks.reserve (4096);
    }

    const juce::String getName() const override { return "Recording"; }
    void prepareToPlay (double rate, int maximumBlock) override
    {
        preparations.push_back ({ rate, maximumBlock, getBlockSize() });
        setLatencySamples (latencyToReport);
    }
    void releaseResources() override { ++releases; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto in = layouts.getMainInputChannelSet(), out = layouts.getMainOutputChannelSet();
        return !in.isDisabled() && in.size() <= 2 && in == out;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run (buffer, false); }
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override { run (buffer, false); }
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run (buffer, true); }
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override { run (buffer, true); }
    bool supportsDoublePrecisionProcessing() const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The state is the gain as text; a restore sets it without telling anyone, so only the
    // wrapper's read-back brings the host up to date.
    void getStateInformation (juce::MemoryBlock& data) override
    {
        data.replaceAll (juce::String (gain->get()).toRawUTF8(), juce::String (gain->get()).getNumBytesAsUTF8());
    }
    void setStateInformation (const void* data, int size) override
    {
        normalisedGain().setValue (juce::String::fromUTF8 (static_cast<const char*> (data), size).getFloatValue());
    }

    /** The gain through its base class, where setValue and getValue are public. */
    juce::AudioProcessorParameter& normalisedGain() { return *gain; }

    juce::AudioParameterFloat* gain = nullptr;
    int latencyToReport = 32;
    int releases = 0;
    std::vector<Preparation> preparations;
    std::vector<Block> blocks;

private:
    template <typename FloatType> void run (juce::AudioBuffer<FloatType>& buffer, bool bypassed)
    {
        const float g = bypassed ? 1.0f : gain->get();
        blocks.push_back (
            { buffer.getNumSamples(), getBlockSize(), bypassed, std::is_same<FloatType, double>::value, g });
        buffer.applyGain ((FloatType)g);
    }
};
} // namespace LumoraTests
