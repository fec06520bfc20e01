#pragma once

#include "editor/controls/Meter.h"

namespace QMA
{

/** A meter drawn as one frame of a vertical film strip, frame 0 at the top. */
class ImageMeter : public Meter
{
public:
    /** resourceName names the strip in ProductResources. */
    ImageMeter (juce::String resourceName, int numFrames, juce::Rectangle<int> bounds);
    /** The same meter on a strip handed over directly. */
    ImageMeter (juce::Image strip, int numFrames, juce::Rectangle<int> bounds);
    ~ImageMeter() override;

    void paint (juce::Graphics& g) override;

    /** The frame that paint() draws for the current value. */
    int getCurrentFrame() const noexcept;

    /** When true, value 0 shows the last frame. */
    bool reversed = false;
    juce::Image image;
    int numFrames = 1;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageMeter)
};

} // namespace QMA
