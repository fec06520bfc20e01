/*
 * Draws a push button by scaling one frame of a vertical strip into its bounds; setImage derives
 * the frame size that paintButton later uses to find its source rectangle.
 */
#include "editor/controls/ImageButton.h"

#include "editor/controls/FilmStrip.h"

namespace QMA
{

ImageButton::ImageButton (juce::Image initialImage, juce::Rectangle<int> bounds)
    : juce::Button ("ImageButton")
{
    setBounds (bounds);
    setImage (std::move (initialImage), 1);
}

ImageButton::~ImageButton() = default;

void ImageButton::setImage (juce::Image newImage, int newNumFrames)
{
    // The division drops a remainder: 101 rows in 2 frames give frames of 50, and the last row is
    // not shown.
    numFrames = newNumFrames;
    image = std::move (newImage);
    // A frame count below 1 would divide by zero; such a strip draws nothing.
    frameHeight = numFrames > 0 ? image.getHeight() / numFrames : 0;
    frameWidth = image.getWidth();
    repaint();
}

void ImageButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const int frame = stateFrames[shouldDrawButtonAsDown ? 1 : 0];
    filmStrip::drawFrame (g, image, 0, frame * frameHeight, frameWidth, frameHeight, getWidth(), getHeight());
}

} // namespace QMA
