/*
 * Subscribes one listener to a list of processor parameters and logs the callbacks it gets, so
 * that a test can check totals as well as the exact sequence of gestures and values. The
 * constructor adds it to each parameter and the destructor removes it again, so the watched
 * parameters must outlive it.
 */
#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace LumoraTests
{

/** Listens to parameters for its lifetime and records their change gestures and value
    changes: counted, and in order as "begin", "value 0.250", "end". */
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& parameter)
        : GestureCounter (juce::Array<juce::AudioProcessorParameter*>{ &parameter })
    {
    }

    explicit GestureCounter (const juce::Array<juce::AudioProcessorParameter*>& parametersToWatch)
        : parameters (parametersToWatch)
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    void parameterValueChanged (int, float value) override
    {
        ++valueChanges;
        // Rounding to three decimals hides smaller differences: 0.2501 and 0.2504 are both logged
        // as "value 0.250".
        events.add ("value " + juce::String (value, 3));
    }

    void parameterGestureChanged (int, bool starting) override
    {
        ++(starting ? begins : ends);
        events.add (starting ? "begin" : "end");
    }

    int begins = 0, ends = 0, valueChanges = 0;
    juce::StringArray events;

private:
    const juce::Array<juce::AudioProcessorParameter*> parameters;

    JUCE_DECLARE_NON_COPYABLE (GestureCounter)
};

} // namespace LumoraTests
