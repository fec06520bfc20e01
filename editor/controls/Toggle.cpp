/*
 * Draws a two-state button from a strip whose upper and lower halves are its two frames, with
 * column choosing how many frame widths to the right the source starts.
 */
#include "editor/controls/Toggle.h"

#include "editor/controls/FilmStrip.h"

namespace QMA
{

Toggle::Toggle (juce::String resourceName, juce::Rectangle<int> bounds)
    : Toggle (filmStrip::loadProductImage (resourceName), bounds)
{
}

Toggle::Toggle (juce::Image strip, juce::Rectangle<int> bounds)
    : juce::ToggleButton (juce::String())
    , image (std::move (strip))
{
    frameWidth = image.getWidth();
    frameHeight = image.getHeight() / 2;
    setBounds (bounds);
}

Toggle::~Toggle() = default;

int Toggle::getCurrentFrame() const noexcept
{
    // By default lowerFrameIsOn is false, so "on" compares unequal and gives frame 0, while "off"
    // gives frame 1.
    return getToggleState() == lowerFrameIsOn ? 1 : 0;
}

void Toggle::paint (juce::Graphics& g)
{
    filmStrip::drawFrame (g, image, frameWidth * column, getCurrentFrame() * frameHeight, frameWidth, frameHeight,
                          getWidth(), getHeight());
}

void Toggle::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onDoubleClick)
        onDoubleClick();
    juce::Button::mouseDown (event);
}

} // namespace QMA
