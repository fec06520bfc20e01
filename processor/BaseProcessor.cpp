#include "processor/BaseProcessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ProductInfo.h"
#include "processor/StateChunk.h"

namespace QMA
{

namespace
{
    // Names the value-tree state uses in its tree. Plain strings, so that loading the module
    // constructs nothing.
    constexpr const char* idProperty = "id";
    constexpr const char* valueProperty = "value";
    constexpr const char* paramType = "PARAM";

    /** The reading of a stored "value" that the value-tree state applies to its parameter, or NaN
        when that reading is not a finite float. */
    double storedValue (const juce::var& value)
    {
        const auto number = static_cast<double> (value);
        return std::isfinite (number) && std::abs (number) <= static_cast<double> (FLT_MAX) ? number : std::nan ("");
    }

    /** The index of the parameter whose ID a state child carries, or -1. */
    int parameterIndexOf (const juce::ValueTree& child, const juce::String* ids, int numIds)
    {
        if (!child.hasProperty (idProperty))
            return -1;

        const auto id = child[idProperty].toString();

        if (id.isEmpty())
            return -1;

        for (int i = 0; i < numIds; ++i)
            if (ids[i] == id)
                return i;

        return -1;
    }

    /** Leaves each property of node and of everything below it once, with its first value. JUCE
        keeps a repeated XML attribute twice in the restored tree: the value-tree state applies
        the first, while writing the tree back keeps the last, so a chunk with two "value"s (or
        two "id"s) on one child would restore one setting and save another. */
    void keepFirstOfEachProperty (juce::ValueTree node)
    {
        const auto numProperties = node.getNumProperties();
        juce::NamedValueSet first;

        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = node.getPropertyName (i);

            if (!first.contains (name))
                first.set (name, node.getProperty (name));
        }

        if (first.size() != numProperties)
        {
            node.removeAllProperties (nullptr);

            for (const auto& property : first)
                node.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : node)
            keepFirstOfEachProperty (child);
    }

    template <typename Sample> Sample** channelPointers (juce::AudioBuffer<Sample>& buffer)
    {
        return const_cast<Sample**> (buffer.getArrayOfWritePointers());
    }
} // namespace

//==============================================================================
BaseProcessor::BaseProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , valueTreeState (*this, nullptr)
{
}

BaseProcessor::~BaseProcessor() = default;

//==============================================================================
const juce::String BaseProcessor::getName() const
{
    return ProductInfo::productName;
}

void BaseProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();
    const auto previousRate = lastSampleRate.load();

    if (previousRate == 0.0)
    {
        ignoreNextProgramChange = true;
    }
    else
    {
        // The DSP object returns to its defaults whenever the rate is not exactly the same (a NaN
        // included), so the resend uses the same exact test: a rate within the approximate
        // tolerance but not equal must resend too.
        const bool rateChanged = sampleRate != previousRate;

        if (rateChanged || maximumExpectedSamplesPerBlock != lastBlockSize.load() ||
            numInputs != lastNumInputChannels.load() || numOutputs != lastNumOutputChannels.load())
            forceParameterResend = true;
    }

    lastSampleRate = sampleRate;
    lastBlockSize = maximumExpectedSamplesPerBlock;
    lastNumInputChannels = numInputs;
    lastNumOutputChannels = numOutputs;

    dsp->prepare (sampleRate, maximumExpectedSamplesPerBlock, numInputs, numOutputs);
    setLatencySamples (dsp->latencySamples);
}

void BaseProcessor::releaseResources() {}

template <typename Sample> bool BaseProcessor::coversPreparedChannels (const juce::AudioBuffer<Sample>& buffer) const
{
    // The DSP object runs on the channel counts of its last preparation (in place, so on the
    // smaller one); a buffer with fewer channels, after a layout change that was not followed by
    // a preparation, would be read past its end. Such a block is left as it is.
    return buffer.getNumChannels() >= std::min (lastNumInputChannels.load(), lastNumOutputChannels.load());
}

template <typename Sample> void BaseProcessor::processWithDsp (juce::AudioBuffer<Sample>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    ignoreNextProgramChange = false;
    pushParametersToDsp();

    if (!coversPreparedChannels (buffer))
        return;

    auto** channels = channelPointers (buffer);
    dsp->process (buffer.getNumSamples(), channels, channels);
}

template <typename Sample>
void BaseProcessor::processBypassedWithDsp (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (getLatencySamples() != 0)
    {
        if (!coversPreparedChannels (buffer))
            return;

        auto** channels = channelPointers (buffer);
        dsp->processBypassed (buffer.getNumSamples(), channels, channels);
    }
    else
    {
        AudioProcessor::processBlockBypassed (buffer, midiMessages);
    }
}

void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWithDsp (buffer);
}

void BaseProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processWithDsp (buffer);
}

void BaseProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    processBypassedWithDsp (buffer, midiMessages);
}

void BaseProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    processBypassedWithDsp (buffer, midiMessages);
}

void BaseProcessor::pushParametersToDsp()
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* raw = rawParameterValues[i];

        if (raw == nullptr)
            continue;

        const float value = raw->load();

        // A NaN fails the comparison, so only a forced resend hands it over.
        if (forceParameterResend || std::abs (lastSentValues[i] - value) >= parameterSendThreshold)
        {
            lastSentValues[i] = value;
            dsp->setParameter (i, value);
            parameterPushed (i, value);
        }
    }

    forceParameterResend = false;
}

//==============================================================================
bool BaseProcessor::supportsDoublePrecisionProcessing() const
{
    return true;
}
double BaseProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool BaseProcessor::acceptsMidi() const
{
    return false;
}
bool BaseProcessor::producesMidi() const
{
    return false;
}
bool BaseProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* BaseProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();

    if (input.isDisabled() || output.isDisabled())
        return false;

    if (input.size() > 2 || output.size() > 2)
        return false;

    return input == output;
}

//==============================================================================
void BaseProcessor::parameterPushed (int, float) {}

void BaseProcessor::createPrograms() {}

void BaseProcessor::setParameterValue (int index, float normalisedValue)
{
    if (index < 0 || index >= maxParameters)
        return;

    if (auto* parameter = valueTreeState.getParameter (parameterIds[index]))
    {
        parameter->beginChangeGesture();
        parameter->setValue (normalisedValue);
        parameter->sendValueChangedMessageToListeners (normalisedValue);
        parameter->endChangeGesture();
    }
}

void BaseProcessor::addFloatParameter (int index, const juce::String& id, float defaultValue,
                                       std::function<juce::String (float, int)> valueToText,
                                       std::function<float (const juce::String&)> textToValue, bool isMeta)
{
    if (index < 0 || index >= maxParameters)
        return;

    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction (std::move (valueToText))
                                .withValueFromStringFunction (std::move (textToValue))
                                .withMeta (isMeta);

    valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f, false), defaultValue,
        attributes));

    registerParameter (index, id, defaultValue);
}

void BaseProcessor::addChoiceParameter (int index, const juce::String& id, const juce::StringArray& choices,
                                        int defaultIndex)
{
    if (index < 0 || index >= maxParameters)
        return;

    valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID{ id, 1 }, id, choices, defaultIndex, juce::AudioParameterChoiceAttributes()));

    registerParameter (index, id, static_cast<float> (defaultIndex));
}

void BaseProcessor::registerParameter (int index, const juce::String& id, float defaultPlainValue)
{
    rawParameterValues[index] = valueTreeState.getRawParameterValue (id);
    lastSentValues[index] = defaultPlainValue;
    parameterIds[index] = id;
    ++numParameters;
}

//==============================================================================
int BaseProcessor::getNumPrograms()
{
    return numPrograms;
}

int BaseProcessor::getCurrentProgram()
{
    return currentProgram;
}

int BaseProcessor::programSlotFor (int index) const
{
    const auto count = std::min (numPrograms, maxPrograms);

    if (count <= 0)
        return -1;

    if (index >= count)
        return count - 1;

    return std::max (index, 0);
}

void BaseProcessor::setCurrentProgram (int index)
{
    if (ignoreNextProgramChange.exchange (false))
        return;

    const auto slot = programSlotFor (index);

    if (slot < 0)
        return;

    currentProgram = slot;
    const auto& program = programs[slot];

    for (int j = 0; j < std::min (program.numValues, Program::maxValues); ++j)
    {
        if (auto* parameter = valueTreeState.getParameter (parameterIds[j]))
        {
            // Plain value changes, not a user's gesture.
            parameter->setValue (program.normalisedValues[j]);
            parameter->sendValueChangedMessageToListeners (program.normalisedValues[j]);
        }
    }

    ignoreNextProgramChange = false;
}

const juce::String BaseProcessor::getProgramName (int index)
{
    const auto slot = programSlotFor (index);
    return slot < 0 ? juce::String() : programs[slot].name;
}

void BaseProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    // The value-tree state writes a value only after it changed, so a child restored without
    // one, or with a text that reads as the current value only by accident (junk after a
    // number), would be saved without the parameter's current value. Every child of a
    // parameter is written with the value-tree state's own text for its current value.
    for (auto child : state)
    {
        const auto index = parameterIndexOf (child, parameterIds, numParameters);

        if (index < 0 || rawParameterValues[index] == nullptr)
            continue;

        const juce::var current (rawParameterValues[index]->load());
        const auto* stored = child.getPropertyPointer (valueProperty);

        if (stored == nullptr || stored->toString() != current.toString())
            child.setProperty (valueProperty, current, nullptr);
    }

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

juce::String BaseProcessor::checkState (const void* data, int sizeInBytes) const
{
    juce::String problem;
    StateChunk::read (data, sizeInBytes, valueTreeState.state.getType(), problem);
    return problem;
}

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String problem;
    const auto xml = StateChunk::read (data, sizeInBytes, valueTreeState.state.getType(), problem);

    if (xml == nullptr)
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    if (!restored.isValid())
        return;

    prepareRestoredState (restored);
    valueTreeState.replaceState (restored);
}

void BaseProcessor::prepareRestoredState (juce::ValueTree& restored) const
{
    keepFirstOfEachProperty (restored);

    bool hasChild[maxParameters]{};

    // Every child naming a parameter is applied in turn, so none may carry a value that is not
    // a finite number: such a value keeps the parameter where it is.
    for (auto child : restored)
    {
        const auto index = parameterIndexOf (child, parameterIds, numParameters);

        if (index < 0)
            continue;

        hasChild[index] = true;

        if (const auto* stored = child.getPropertyPointer (valueProperty))
            if (std::isnan (storedValue (*stored)) && rawParameterValues[index] != nullptr)
                child.setProperty (valueProperty, rawParameterValues[index]->load(), nullptr);
    }

    // A parameter without a child keeps its current value. The value-tree state would append
    // a child without a value and reset the parameter to its default; appending it here with
    // the current value, in the order the value-tree state uses (its IDs sorted), keeps it.
    int missing[maxParameters]{};
    int numMissing = 0;

    for (int i = 0; i < numParameters; ++i)
        if (!hasChild[i] && rawParameterValues[i] != nullptr)
            missing[numMissing++] = i;

    std::sort (missing, missing + numMissing,
               [this] (int a, int b) { return parameterIds[a].compare (parameterIds[b]) < 0; });

    for (int k = 0; k < numMissing; ++k)
    {
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, parameterIds[missing[k]], nullptr);
        child.setProperty (valueProperty, rawParameterValues[missing[k]]->load(), nullptr);
        restored.appendChild (child, nullptr);
    }
}

} // namespace QMA
