#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{

/** A two-state switch drawn from a two-frame vertical strip; which frame shows "on" is
    chosen by lowerFrameIsOn. A click toggles the state (ToggleButton behaviour). */
class Toggle : public juce::ToggleButton
{
public:
    /** resourceName names the strip in ProductResources; bounds is top-left based. */
    Toggle (juce::String resourceName, juce::Rectangle<int> bounds);
    /** The same switch on a strip handed over directly. */
    Toggle (juce::Image strip, juce::Rectangle<int> bounds);
    ~Toggle() override;

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The frame drawn for the current state: 1 for the lower one, 0 for the upper one. */
    int getCurrentFrame() const noexcept;

    bool lowerFrameIsOn = false;
    std::function<void()> onDoubleClick;
    juce::Image image;
    int frameWidth = 0;
    int frameHeight = 0;
    int numColumns = 1;
    int column = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace QMA
