#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** A button that draws nothing: laid over part of the panel art to make it clickable. */
class TransparentButton : public juce::Button
{
public:
    TransparentButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentButton)
};

} // namespace QMA
