#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/About.h"
#include "editor/Menu.h"
#include "editor/PresetManager.h"
#include "editor/controls/ImageButton.h"
#include "editor/controls/TransparentButton.h"

namespace QMA
{
class BaseProcessor;
class Knob;
class Toggle;
class Meter;

/** The maker-wide plug-in window: panel art whose size sets the window, a black bar under it
    with the banner, the program selector and the gear button, an invisible button over the
    art that opens the About panel, the settings menu, and the lists owning a product's
    controls, their parameter attachments and its meters. A product editor derives from it,
    adds its controls with addKnob/addToggle, registers its meters and starts the timer. */
class BaseEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit BaseEditor (BaseProcessor& processorToUse);
    ~BaseEditor() override;

    /** A right-button release over the art or the free part of the bottom bar opens the
        settings menu; any other release does nothing. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The index of the parameter whose ID is the component's ID (exact match), or -1. */
    int getControlParameterIndex (juce::Component& component) override;

    /** Hands the DSP engine's meter value for each key of `meters` to its meter. */
    void timerCallback() override;

    /** Makes knob a visible child, takes ownership, gives it the ID of the parameter at
        parameterIndex and binds it to that parameter (unbound when the ID names none). */
    void addKnob (Knob* knob, int parameterIndex);
    /** The same as addKnob, for a switch. */
    void addToggle (Toggle* toggle, int parameterIndex);

    BaseProcessor& baseProcessor;
    int bottomBarHeight = 29;
    Menu menu;
    int editorWidth = 0;
    int editorHeight = 0;
    juce::ImageComponent background;
    ImageButton settingsButton;
    TransparentButton aboutButton;
    ImageButton bannerButton;
    PresetManager presetManager;
    About about;
    // Each attachment list follows the list of the controls it binds, so that it is emptied
    // first: an attachment detaches itself from its control when it is destroyed.
    juce::OwnedArray<Knob> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<Toggle> toggles;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    /** Meter index for the DSP's meter query -> meter; the editor deletes the meters. */
    juce::HashMap<int, Meter*> meters;
    /** Knobs bound to choice parameters, for the program text dump. */
    juce::OwnedArray<Knob> choiceKnobs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEditor)
};

} // namespace QMA
