#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** A component showing one value in 0..1. Keeps the value clamped, ignores updates that
    change nothing, can mirror the value into a label, and repaints on change. */
class Meter : public juce::Component
{
public:
    explicit Meter (juce::Rectangle<int> bounds);
    ~Meter() override;

    void paint (juce::Graphics& g) override = 0;

    /** Stores newValue clamped to 0..1 and repaints, unless newValue (before clamping) is
        approximately equal to the stored value. */
    virtual void setValue (double newValue);

    double getValue() const noexcept { return value; }

    /** Text for valueLabel; when empty, the plain number is shown. */
    std::function<juce::String (double)> valueToText;
    /** Optional label mirroring the value; not owned and not made a child. */
    juce::Label* valueLabel = nullptr;

protected:
    double value = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

} // namespace QMA
