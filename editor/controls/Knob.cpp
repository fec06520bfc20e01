/*
 * Shows a Slider's value as one frame of a film strip, with an optional caption over it. The
 * constructor fixes the rectangle and frame size; paint then asks frameForValue for the row and
 * takes the column from its field. Mouse events and snapping go through overrides that add to the
 * Slider's own handling.
 */
#include "editor/controls/Knob.h"

#include "editor/controls/FilmStrip.h"

namespace QMA
{

Knob::Knob (juce::String resourceName, int framesInStrip, juce::Rectangle<int> centredBounds)
    : Knob (filmStrip::loadProductImage (resourceName), framesInStrip, centredBounds)
{
}

Knob::Knob (juce::Image strip, int framesInStrip, juce::Rectangle<int> centredBounds)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    , bounds (fromCentre (centredBounds))
    , image (std::move (strip))
    , numFrames (framesInStrip)
{
    if (image.isValid())
    {
        // Worked out once, here: changing numColumns afterwards does not change frameWidth.
        frameWidth = image.getWidth() / numColumns;
        frameHeight = numFrames > 0 ? image.getHeight() / numFrames : 0;
    }
    setBounds (bounds);
}

Knob::~Knob()
{
    // The Slider must not be left pointing at a look-and-feel that is about to go.
    if (ownLookAndFeel != nullptr)
        setLookAndFeel (nullptr);
}

juce::Rectangle<int> Knob::fromCentre (juce::Rectangle<int> centredBounds) noexcept
{
    // A 41 x 40 knob centred on (100, 50) gets its top-left corner at (80, 30).
    return centredBounds.withPosition (centredBounds.getX() - centredBounds.getWidth() / 2,
                                       centredBounds.getY() - centredBounds.getHeight() / 2);
}

int Knob::frameForValue (double v, double lo, double hi, int frames) noexcept
{
    // Written as !(hi > lo) so that a NaN limit is caught along with an empty range.
    if (frames < 1 || !(hi > lo) || !std::isfinite (v))
        return 0;

    // With 5 frames over 0..10, 7.4 gives 2.96 and so frame 2. The limits are checked while still
    // in double, because converting an out-of-range double to int is undefined.
    const double position = static_cast<double> (frames - 1) / (hi - lo) * (v - lo);
    if (!(position > 0.0))
        return 0;
    if (position >= static_cast<double> (frames - 1))
        return frames - 1;
    return static_cast<int> (position);
}

int Knob::getCurrentFrame() const noexcept
{
    return frameForValue (getValue(), getMinimum(), getMaximum(), numFrames);
}

void Knob::paint (juce::Graphics& g)
{
    // Size comes from the bounds field, not from getWidth(), so resizing the component alone does
    // not rescale the picture.
    filmStrip::drawFrame (g, image, frameWidth * column, getCurrentFrame() * frameHeight, frameWidth, frameHeight,
                          bounds.getWidth(), bounds.getHeight());

    if (caption.isNotEmpty())
    {
        if (captionFont != nullptr)
            g.setFont (*captionFont);
        g.setColour (captionColour);
        g.drawText (caption, captionOffsetX, captionOffsetY, bounds.getWidth(), bounds.getHeight(),
                    juce::Justification::centred, false);
    }
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && onRightMouseDown)
        onRightMouseDown();
    juce::Slider::mouseDown (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && onRightMouseUp)
        onRightMouseUp();
    juce::Slider::mouseUp (event);
}

double Knob::snapValue (double attemptedValue, DragMode)
{
    if (snapEnabled == 0)
        return attemptedValue;

    // The first threshold not below the attempt wins, so thresholds must ascend. With thresholds
    // 0.25, 0.75 and values 0, 0.5, an attempt of 0.3 snaps to 0.5 and 0.9 to 1.
    for (int i = 0; i < snapThresholds.size(); ++i)
        if (snapThresholds.getUnchecked (i) >= attemptedValue)
            return i < snapValues.size() ? snapValues.getUnchecked (i) : 0.0;

    return 1.0;
}

} // namespace QMA
