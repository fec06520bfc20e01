#pragma once

// The product processor with a DSP object that records what the processor hands it.

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Lumora20CProcessor.h"

namespace LumoraTests
{

/** What the processor handed to the DSP object, in call order. */
struct DspCall
{
    enum Kind
    {
        prepare,
        setParameter,
        parameterPushed,
        process,
        processBypassed
    };

    Kind kind;
    int index = 0;      // setParameter / parameterPushed
    float value = 0;    // setParameter / parameterPushed
    int numSamples = 0; // process / processBypassed
};

/** A DSP object that records its calls instead of processing. */
class RecordingDsp : public QMA::BaseDsp
{
public:
    explicit RecordingDsp (std::vector<DspCall>& log)
        : calls (log)
    {
        latencySamples = 32;
    }

    void prepare (double newSampleRate, int newBlockSize, int ins, int outs) override
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numInputChannels = ins;
        numOutputChannels = outs;
        calls.push_back ({ DspCall::prepare });
    }

    void setParameter (int index, float value) override { calls.push_back ({ DspCall::setParameter, index, value }); }

    void process (int n, float** in, float** out) override { record (DspCall::process, n, in, out); }
    void process (int n, double** in, double** out) override { record (DspCall::process, n, in, out); }
    void processBypassed (int n, float** in, float** out) override { record (DspCall::processBypassed, n, in, out); }
    void processBypassed (int n, double** in, double** out) override { record (DspCall::processBypassed, n, in, out); }
    double getMeterValue (int) override { return 0.0; }

    std::vector<DspCall>& calls;
    const void* lastInputs = nullptr;
    const void* lastOutputs = nullptr;
    bool denormalsWereDisabled = false;

private:
    template <typename Sample> void record (DspCall::Kind kind, int n, Sample** in, Sample** out)
    {
        lastInputs = in;
        lastOutputs = out;
        denormalsWereDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
        calls.push_back ({ kind, 0, 0.0f, n });
    }
};

/** The product processor with parameterPushed recorded into the same log. */
class RecordingProcessor : public QMA::Lumora20CProcessor
{
public:
    explicit RecordingProcessor (std::vector<DspCall>& log)
        : calls (log)
    {
    }
    void parameterPushed (int index, float value) override
    {
        calls.push_back ({ DspCall::parameterPushed, index, value });
    }
    std::vector<DspCall>& calls;
};

/** A product processor completed the way the plug-in factory does it, with a recording DSP. */
struct Recorded
{
    Recorded()
    {
        processor = std::make_unique<RecordingProcessor> (calls);
        dsp = new RecordingDsp (calls);
        processor->dsp = dsp;
        processor->createParameters();
        processor->valueTreeState.state = juce::ValueTree ("OK");
        processor->createPrograms();
    }

    /** Only the setParameter calls, as (index, value). */
    std::vector<std::pair<int, float>> sent() const
    {
        std::vector<std::pair<int, float>> result;

        for (const auto& call : calls)
            if (call.kind == DspCall::setParameter)
                result.emplace_back (call.index, call.value);

        return result;
    }

    void processOneBlock (int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->valueTreeState.getParameter (id);
    }

    std::vector<DspCall> calls;
    RecordingDsp* dsp = nullptr; // owned by the processor
    std::unique_ptr<RecordingProcessor> processor;
};

} // namespace LumoraTests
