#include "processor/ParameterLink.h"

#include <cmath>

ParameterLink::ParameterLink (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& firstParameterId,
                              const juce::String& secondParameterId)
    : state (stateToUse)
    , firstId (firstParameterId)
    , secondId (secondParameterId)
{
    state.addParameterListener (firstId, this);
    state.addParameterListener (secondId, this);

    const juce::String* ids[] = { &firstId, &secondId };

    for (int k = 0; k < 2; ++k)
        if (auto* parameter = state.getParameter (*ids[k]))
            lastNormalised[k] = parameter->getValue();
}

ParameterLink::~ParameterLink()
{
    state.removeParameterListener (firstId, this);
    state.removeParameterListener (secondId, this);
}

void ParameterLink::parameterChanged (const juce::String& parameterID, float newValue)
{
    auto* changed = state.getParameter (parameterID);

    if (changed == nullptr)
        return;

    const float a = changed->convertTo0to1 (newValue);

    // A NaN would poison the record and, through it, the other parameter.
    if (std::isnan (a))
        return;

    const int k = parameterID == firstId ? 0 : 1;

    // Claiming without waiting: a report nested inside our own move, or one arriving from
    // another thread while we move (that thread holds its parameter's listener locks, which
    // our move may need), only records.
    bool expected = false;

    if (!enabled.load (std::memory_order_relaxed) || !busy.compare_exchange_strong (expected, true))
    {
        lastNormalised[k] = a;
        return;
    }

    struct ReleaseOnExit
    {
        std::atomic<bool>& flag;
        ~ReleaseOnExit() { flag = false; }
    } release{ busy };

    auto* other = state.getParameter (k == 0 ? secondId : firstId);
    const float f = lastNormalised[k];
    lastNormalised[k] = a;

    if (other == nullptr)
        return;

    const float g = other->getValue();
    const float moved = mode == 0 ? a : (mode == 1 ? g + (a - f) : g - (a - f));

    other->beginChangeGesture();
    other->setValue (moved);
    other->sendValueChangedMessageToListeners (moved);
    other->endChangeGesture();
}
