#pragma once

#include <atomic>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/BaseDsp.h"
#include "processor/Program.h"

namespace QMA
{

/** The maker-wide processor: parameter tables, factory programs, the value-tree state and the
    DSP object, which it prepares, feeds with changed parameters at the start of each block and
    runs in place on the host's buffer.

    The tables are public: the editor and the information box read them. */
class BaseProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxParameters = 64;
    static constexpr int maxPrograms = 32;

    /** Smallest move of a plain value (float) that is handed to the DSP object again. */
    static constexpr float parameterSendThreshold = 0.0001f;

    BaseProcessor();
    ~BaseProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;

    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Why setStateInformation would ignore this chunk; empty when it would restore it. */
    juce::String checkState (const void* data, int sizeInBytes) const;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Adds the product's parameters (and anything that joins them). */
    virtual void createParameters() = 0;

    /** Called after each value handed to the DSP object. */
    virtual void parameterPushed (int index, float value);

    /** Fills the factory-program table. */
    virtual void createPrograms();

    /** Moves a parameter as the user would: one gesture with the normalised value. */
    virtual void setParameterValue (int index, float normalisedValue);

    //==============================================================================
    /** Hands every parameter that moved by parameterSendThreshold or more since it was last
        sent (or all of them after a format change) to the DSP object, in index order. */
    void pushParametersToDsp();

    void addFloatParameter (int index, const juce::String& id, float defaultValue,
                            std::function<juce::String (float, int)> valueToText,
                            std::function<float (const juce::String&)> textToValue, bool isMeta);
    void addChoiceParameter (int index, const juce::String& id, const juce::StringArray& choices, int defaultIndex);

    //==============================================================================
    std::atomic<bool> ignoreNextProgramChange{ true };
    bool forceParameterResend = false;
    std::atomic<float>* rawParameterValues[maxParameters]{};
    float lastSentValues[maxParameters]{};
    int numParameters = 0;
    Program programs[maxPrograms];
    int numPrograms = 0;
    int currentProgram = 0;
    BaseDsp* dsp = nullptr; // owned; deleted by the product class's destructor
    juce::AudioProcessorValueTreeState valueTreeState;
    juce::String parameterIds[maxParameters];
    std::atomic<double> lastSampleRate{ 0.0 }; // 0.0 until the first preparation
    std::atomic<int> lastBlockSize{ 0 };
    std::atomic<int> lastNumInputChannels{ 0 };
    std::atomic<int> lastNumOutputChannels{ 0 };

private:
    void registerParameter (int index, const juce::String& id, float defaultPlainValue);
    int programSlotFor (int index) const; // -1 with an empty table
    void prepareRestoredState (juce::ValueTree& restored) const;

    template <typename Sample> bool coversPreparedChannels (const juce::AudioBuffer<Sample>& buffer) const;
    template <typename Sample> void processWithDsp (juce::AudioBuffer<Sample>& buffer);

    template <typename Sample>
    void processBypassedWithDsp (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};

} // namespace QMA
