#include "editor/controls/Meter.h"

#include "compat/JuceCompat.h"

namespace QMA
{

Meter::Meter (juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    setValue (0.0);
}

Meter::~Meter() = default;

void Meter::setValue (double newValue)
{
    // Compared before clamping: an over-range value keeps repainting, which is harmless.
    if (compat::approximatelyEqual (value, newValue))
        return;

    // NaN would pass jlimit unchanged and then poison every later comparison.
    value = std::isnan (newValue) ? 0.0 : juce::jlimit (0.0, 1.0, newValue);

    if (valueLabel != nullptr)
        valueLabel->setText (valueToText ? valueToText (value) : juce::String (value), juce::dontSendNotification);

    repaint();
}

} // namespace QMA
