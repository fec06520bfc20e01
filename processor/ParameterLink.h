#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

/** Moves a second parameter when the first one changes (and the other way round) while
    enabled; otherwise only records both values, so a later linked move is relative.

    parameterChanged runs on whichever thread changed the parameter, with that parameter's
    listener locks held, so the link never waits for another thread: a report that arrives
    while the link is moving a parameter (nested on the same thread or on another thread) only
    records its value. */
class ParameterLink : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterLink (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& firstParameterId,
                   const juce::String& secondParameterId);
    ~ParameterLink() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    std::atomic<bool> busy{ false };    // claimed while the link moves the other parameter
    std::atomic<bool> enabled{ false }; // set by the editor while the right button is held
    juce::AudioProcessorValueTreeState& state;
    juce::String firstId;
    juce::String secondId;
    std::atomic<float> lastNormalised[2]{ 0.0f, 0.0f };
    int mode = 2; // 0: same value, 1: same amount, 2: opposite amount

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
};
