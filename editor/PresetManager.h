#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{
class BaseProcessor;

/** A drop-down list of the processor's factory programs; choosing one applies it. The list
    does not follow program changes made elsewhere. */
class PresetManager : public juce::Component
{
public:
    explicit PresetManager (BaseProcessor& processor);
    ~PresetManager() override;

    void resized() override;

    BaseProcessor& processor;
    juce::ComboBox comboBox;

private:
    /** JUCE's look with a smaller face, so that the program names fit the narrow box. */
    struct SelectorLook : juce::LookAndFeel_V4
    {
        juce::Font getComboBoxFont (juce::ComboBox&) override;
    };

    SelectorLook look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace QMA
