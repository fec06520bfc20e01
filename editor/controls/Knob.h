#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** A rotary Slider drawn as one frame of a vertical film strip (frame 0 at the top), the
    frame chosen from the value. Right-button presses and releases are reported to the owner
    before the Slider handles them. */
class Knob : public juce::Slider
{
public:
    /** resourceName names the strip in ProductResources; centredBounds gives the knob's centre
        and its size. */
    Knob (juce::String resourceName, int numFrames, juce::Rectangle<int> centredBounds);
    /** The same knob on a strip handed over directly instead of looked up by name. */
    Knob (juce::Image strip, int numFrames, juce::Rectangle<int> centredBounds);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** The strip frame for a value in [lo, hi]: (numFrames - 1) / (hi - lo) * (v - lo),
        truncated toward zero. An empty range or an out-of-range result gives a frame clamped
        into the strip (0 for an empty range). */
    static int frameForValue (double v, double lo, double hi, int numFrames) noexcept;

    /** The top-left rectangle of a centred one; the halving truncates toward zero. */
    static juce::Rectangle<int> fromCentre (juce::Rectangle<int> centredBounds) noexcept;

    /** The frame that paint() draws for the current value. */
    int getCurrentFrame() const noexcept;

    std::function<void()> onRightMouseDown;
    std::function<void()> onRightMouseUp;
    juce::Rectangle<int> bounds;
    int snapEnabled = 0;
    juce::Array<double> snapValues;
    juce::Array<double> snapThresholds;
    juce::Image image;
    int numFrames = 1;
    int frameWidth = 0;
    int frameHeight = 0;
    int numColumns = 1;
    int column = 0;
    std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;
    juce::String caption;
    const juce::Font* captionFont = nullptr;
    juce::Colour captionColour{ 0x00000000u };
    int captionOffsetX = 0;
    int captionOffsetY = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace QMA
