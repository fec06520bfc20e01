#pragma once

namespace QMA
{

/** The processing interface between the processor and a sound engine.

    Calling order: prepare() before any processing and again on every re-preparation; at the
    start of each block setParameter() once per changed parameter (plain values: a choice index
    as a float, a knob 0..1), then exactly one process() or processBypassed() for the block, in
    place. getMeterValue() is polled from the message thread.
*/
class BaseDsp
{
public:
    virtual ~BaseDsp() = default;

    virtual void prepare (double newSampleRate, int newBlockSize, int newNumInputChannels,
                          int newNumOutputChannels) = 0;
    virtual void setParameter (int index, float value) = 0;
    virtual void process (int numSamples, float** inputs, float** outputs) = 0;
    virtual void process (int numSamples, double** inputs, double** outputs) = 0;
    virtual void processBypassed (int numSamples, float** inputs, float** outputs) = 0;
    virtual void processBypassed (int numSamples, double** inputs, double** outputs) = 0;
    virtual double getMeterValue (int meterIndex) = 0;
    virtual double getOutputValue (int /*index*/) { return 0.0; }

    int latencySamples = 0;  // base samples, reported to the host after every prepare()
    int blockSize = 0;       // maximum block size of the last prepare()
    double sampleRate = 0.0; // 0 until the first prepare()
    int numInputChannels = 0;
    int numOutputChannels = 0;
};

} // namespace QMA
