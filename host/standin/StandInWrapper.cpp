/*
 * Drives one juce::AudioProcessor through a host's life cycle: choose buses, prepare, process
 * blocks, automate, save and restore. A successful initialise() must come before process(), which
 * writes silence until then. Both routes into prepareProcessor(), from initialise() and from an
 * oversized block, share sampleRate, lastBufferSize and maxBufferSize. The host's view of
 * parameters and latency is kept apart in atomics, filled by direct reads and by the listener
 * callbacks.
 */
#include "standin/StandInWrapper.h"

#include "standin/StandInDescription.h"
#include "standin/StemFormat.h"

#include <cmath>
#include <cstring>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace QMA
{
StandInWrapper::StandInWrapper()
    : StandInWrapper (std::unique_ptr<juce::AudioProcessor> (createPluginFilter()))
{
}

// The master bypass belongs to the wrapper and is not added to the processor's parameters here, so
// it has no slot in hostValues.
StandInWrapper::StandInWrapper (std::unique_ptr<juce::AudioProcessor> p)
    : processor (std::move (p))
    , masterBypass (
          std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "MasterBypassID", 1 }, "Master Bypass", false))
{
    jassert (processor != nullptr);
    // The count is fixed here and bounds later accesses to hostValues; a processor without
    // parameters still gets a one-element array.
    const auto& parameters = processor->getParameters();
    numHostValues = parameters.size();
    hostValues = std::make_unique<std::atomic<float>[]> ((size_t)juce::jmax (1, numHostValues));
    for (int i = 0; i < numHostValues; ++i)
        hostValues[(size_t)i].store (parameters[i]->getValue());

    // Listening starts last because the callbacks write into hostValues, which must exist and be
    // filled by then.
    processor->addListener (this);
}

StandInWrapper::~StandInWrapper()
{
    // Resources are released while the listener is still attached and the members its callbacks
    // write to are alive.
    uninitialise();
    processor->removeListener (this);
}

bool StandInWrapper::initialise (double newSampleRate, juce::int32 inputStem, juce::int32 outputStem,
                                 int maximumBlockSize, bool doublePrecision)
{
    juce::AudioProcessor::BusesLayout layout;
    // The test is written as a negation so that a NaN rate is refused along with zero, negative
    // and infinite ones. The channel limit comes last because it reads the layout filled in by the
    // call before it; it matches the fixed pointer array in processBlock().
    if (!(newSampleRate > 0.0 && std::isfinite (newSampleRate)) ||
        (doublePrecision && !processor->supportsDoublePrecisionProcessing()) ||
        !StandInDescription::fullLayoutFromMainLayout (*processor, StemFormat::toChannelSet (inputStem),
                                                       StemFormat::toChannelSet (outputStem), layout) ||
        layout.getMainInputChannels() > maxChannels || layout.getMainOutputChannels() > maxChannels)
    {
        // A refused request also ends an earlier successful initialisation, so process() gives
        // silence afterwards instead of running on in the old format.
        uninitialise();
        return false;
    }

    const bool layoutChanged = processor->getBusesLayout() != layout;
    if (layoutChanged && !processor->setBusesLayout (layout))
    {
        uninitialise();
        return false;
    }

    const auto precision =
        doublePrecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision;
    // A smaller maximum alone does not count as a change: after preparing for 1024, a request for
    // 512 at the same rate, layout and precision keeps the existing preparation.
    const bool formatChanged = layoutChanged || newSampleRate != sampleRate ||
                               precision != processor->getProcessingPrecision() || maximumBlockSize > maxBufferSize;

    if (formatChanged || !prepared)
    {
        // The old preparation is released before the precision changes, since JUCE expects the
        // precision to be set ahead of prepareToPlay().
        uninitialise();
        sampleRate = newSampleRate;
        processor->setProcessingPrecision (precision);
        lastBufferSize = juce::jmax (lastBufferSize, maximumBlockSize);
        prepareProcessor (lastBufferSize);
        prepared = true;
    }

    // Read directly because the callback reports changes: a processor whose latency stays the same
    // sends no notification.
    reportedLatency.store (processor->getLatencySamples());
    return true;
}

void StandInWrapper::uninitialise()
{
    // The flag pairs one releaseResources() with one preparation, so repeated calls and the
    // destructor do nothing more.
    if (prepared)
    {
        prepared = false;
        processor->releaseResources();
    }
}

void StandInWrapper::prepareProcessor (int blockSize)
{
    // The maximum never shrinks: with 1024 reached, a request for 256 still prepares for 1024,
    // while 2048 raises it.
    maxBufferSize = juce::jmax (maxBufferSize, blockSize);
    const int channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    // Room for input channels beyond the outputs, which the processor may write into.
    floatScratch.setSize (channels, maxBufferSize, false, false, true);
    // The double scratch is sized for double precision alone; otherwise process() with doubles
    // stops at the precision check before using it.
    if (processor->isUsingDoublePrecision())
        doubleScratch.setSize (channels, maxBufferSize, false, false, true);

    processor->setRateAndBufferSizeDetails (sampleRate, maxBufferSize);
    processor->prepareToPlay (sampleRate, maxBufferSize);
    ++numPreparations;
}

void StandInWrapper::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    processBlock (inputs, outputs, numSamples, floatScratch);
}

void StandInWrapper::process (const double* const* inputs, double* const* outputs, int numSamples)
{
    processBlock (inputs, outputs, numSamples, doubleScratch);
}

template <typename FloatType>
void StandInWrapper::processBlock (const FloatType* const* inputs, FloatType* const* outputs, int numSamples,
                                   juce::AudioBuffer<FloatType>& scratch)
{
    const int numIns = processor->getTotalNumInputChannels();
    const int numOuts = processor->getTotalNumOutputChannels();
    const auto bytes = (size_t)juce::jmax (0, numSamples) * sizeof (FloatType);

    // Held for the whole block, so the suspended state is checked and the processor run under the
    // same lock.
    const juce::ScopedLock lock (processor->getCallbackLock());

    const bool wrongPrecision = processor->isUsingDoublePrecision() != std::is_same<FloatType, double>::value;
    if (!prepared || wrongPrecision || processor->isSuspended() || numSamples < 0)
    {
        // A negative length was turned into zero bytes above, so this clears nothing in that case.
        for (int i = 0; i < numOuts; ++i)
            std::memset (outputs[i], 0, bytes);
        return;
    }

    const int numChannels = juce::jmax (numIns, numOuts);
    if (numChannels == 0)
        return;

    // A change from 1024 to 512 samples just updates the processor's block size; going above
    // maxBufferSize also prepares it again.
    if (lastBufferSize != numSamples)
    {
        lastBufferSize = numSamples;
        processor->setRateAndBufferSizeDetails (sampleRate, numSamples);

        // A block larger than any prepared for: prepare again here, on the audio thread,
        // under the callback lock, as the host's wrapper does.
        if (numSamples > maxBufferSize)
            prepareProcessor (numSamples);
    }

    FloatType* channels[maxChannels]{};

    // The processor works in the host's output buffers: the inputs are copied there and
    // any output without an input is cleared.
    const int numCopied = juce::jmin (numIns, numOuts);
    for (int i = 0; i < numOuts; ++i)
        channels[i] = outputs[i];
    // When the host passes the same buffer for input and output the copy is skipped, as memcpy
    // must not be given overlapping memory.
    for (int i = 0; i < numCopied; ++i)
        if (channels[i] != inputs[i])
            std::memcpy (channels[i], inputs[i], bytes);
    // With one input and two outputs, channel 0 is copied and channel 1 cleared here.
    for (int i = numCopied; i < numOuts; ++i)
        std::memset (channels[i], 0, bytes);

    // Inputs beyond the outputs go through scratch channels, so the host's inputs stay untouched.
    for (int i = numOuts; i < numIns; ++i)
    {
        // Scratch is indexed by the channel's own number: with two inputs and one output, channel
        // 1 uses scratch channel 1 and scratch channel 0 stays unused.
        channels[i] = scratch.getWritePointer (i);
        std::memcpy (channels[i], inputs[i], bytes);
    }

    // The buffer refers to these pointers without owning the samples, so what the processor writes
    // lands directly in the host's outputs.
    juce::AudioBuffer<FloatType> buffer (channels, numChannels, numSamples);
    midiBuffer.clear();

    // A processor with a bypass parameter of its own handles bypass inside processBlock(), so the
    // master switch does not divert it.
    if (isBypassed() && processor->getBypassParameter() == nullptr)
        processor->processBlockBypassed (buffer, midiBuffer);
    else
        processor->processBlock (buffer, midiBuffer);
}

template void StandInWrapper::processBlock (const float* const*, float* const*, int, juce::AudioBuffer<float>&);
template void StandInWrapper::processBlock (const double* const*, double* const*, int, juce::AudioBuffer<double>&);

void StandInWrapper::setBypass (bool shouldBeBypassed)
{
    masterBypass->setValueNotifyingHost (shouldBeBypassed ? 1.0f : 0.0f);
}

bool StandInWrapper::isBypassed() const
{
    return masterBypass->get();
}

bool StandInWrapper::setParameterNormalised (int index, double normalisedValue)
{
    // NaN must be refused here, because clamping would not turn it into a number.
    if (!juce::isPositiveAndBelow (index, numHostValues) || !std::isfinite (normalisedValue))
        return false;

    auto* parameter = processor->getParameters()[index];
    const auto value = (float)juce::jlimit (0.0, 1.0, normalisedValue);
    // Stored before the comparison, so the host's value is recorded even when the parameter
    // already holds it and no listener is called. An input of 1.7 is stored as 1.0.
    hostValues[(size_t)index].store (value);

    parameter->beginChangeGesture();
    if (value != parameter->getValue())
    {
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
    parameter->endChangeGesture();
    return true;
}

int StandInWrapper::findParameterIndex (const juce::String& id) const
{
    const auto& parameters = processor->getParameters();
    // Parameters without a string ID are skipped; the first match wins.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]))
            if (withId->paramID == id)
                return i;
    return -1;
}

float StandInWrapper::getHostValue (int index) const
{
    // An unknown index gives 0, which cannot be told apart from a real value of 0.
    return juce::isPositiveAndBelow (index, numHostValues) ? hostValues[(size_t)index].load() : 0.0f;
}

void StandInWrapper::getChunk (juce::MemoryBlock& chunk) const
{
    // Emptied first, so a processor that writes no state leaves an empty chunk and not the
    // caller's old data.
    chunk.reset();
    processor->getStateInformation (chunk);
}

void StandInWrapper::setChunk (const void* data, int sizeInBytes)
{
    // A size of zero with a valid pointer still reaches the processor, which decides what to do
    // with it.
    if (data == nullptr || sizeInBytes < 0)
        return;

    processor->setStateInformation (data, sizeInBytes);

    // The host is told every value afterwards, whether or not the chunk changed it.
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < numHostValues; ++i)
        hostValues[(size_t)i].store (parameters[i]->getValue());
}

void StandInWrapper::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (juce::isPositiveAndBelow (index, numHostValues))
        hostValues[(size_t)index].store (newValue);
}

void StandInWrapper::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details)
{
    // Other kinds of change are ignored.
    if (details.latencyChanged)
        reportedLatency.store (p->getLatencySamples());
}
} // namespace QMA
