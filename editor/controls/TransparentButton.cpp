/*
 * Names the button and overrides its painting with an empty body.
 */
#include "editor/controls/TransparentButton.h"

namespace QMA
{

TransparentButton::TransparentButton()
    : juce::Button ("TransparentButton")
{
}

void TransparentButton::paintButton (juce::Graphics&, bool, bool) {}

} // namespace QMA
