/*
 * Turns the value that Meter keeps in 0..1 into a frame index and draws that frame scaled to the
 * component. Both constructors end in the one taking an image, which fixes the frame size.
 */
#include "editor/controls/ImageMeter.h"

#include "editor/controls/FilmStrip.h"

namespace QMA
{

ImageMeter::ImageMeter (juce::String resourceName, int framesInStrip, juce::Rectangle<int> bounds)
    : ImageMeter (filmStrip::loadProductImage (resourceName), framesInStrip, bounds)
{
}

ImageMeter::ImageMeter (juce::Image strip, int framesInStrip, juce::Rectangle<int> bounds)
    : Meter (bounds)
    , image (std::move (strip))
    , numFrames (framesInStrip)
{
    frameWidth = image.getWidth();
    frameHeight = numFrames > 0 ? image.getHeight() / numFrames : 0;
    setBounds (bounds);
    setValue (0.0);
}

ImageMeter::~ImageMeter() = default;

int ImageMeter::getCurrentFrame() const noexcept
{
    if (numFrames < 1)
        return 0;
    // Truncation leaves the last step for the full value: with 5 frames, 0.99 gives 3.96 and so
    // frame 3, or frame 1 when reversed.
    const int k = static_cast<int> (static_cast<double> (numFrames - 1) * value);
    return reversed ? (numFrames - 1) - k : k;
}

void ImageMeter::paint (juce::Graphics& g)
{
    filmStrip::drawFrame (g, image, 0, getCurrentFrame() * frameHeight, frameWidth, frameHeight, getWidth(),
                          getHeight());
}

} // namespace QMA
