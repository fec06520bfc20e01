#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** A push button drawn from a vertical strip: stateFrames[0] normally, stateFrames[1] while
    held down. Hover does not change the picture. */
class ImageButton : public juce::Button
{
public:
    ImageButton (juce::Image image, juce::Rectangle<int> bounds);
    ~ImageButton() override;

    /** Gives the button its strip of numFrames equal frames and repaints it. */
    void setImage (juce::Image newImage, int newNumFrames);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    int stateFrames[2]{ 0, 1 };
    juce::Image image;
    int numFrames = 1;
    int frameWidth = 0;
    int frameHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};

} // namespace QMA
