/*
 * Builds the panel from two tables, one of switches and one of knobs. The constructor walks each
 * table in order, creates a control per row and hands it to the base editor together with its
 * parameter index; the rows use indexes 0 to 10 once each. The meter is registered under its own
 * key, and the timer is started after it. The linked knobs reach the processor through callbacks
 * that turn its parameter link on while the right button is down.
 */
#include "editor/Lumora20CEditor.h"

#include "editor/controls/ImageMeter.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"
#include "processor/Lumora20CProcessor.h"

namespace QMA
{

namespace
{
    struct SwitchPlace
    {
        const char* resourceName;
        juce::Rectangle<int> bounds;
        int parameterIndex;
    };

    // Top-left based rectangles.
    const SwitchPlace switchPlaces[] = {
        { "SwitchPower_png", { 165, 73, 44, 44 }, 0 },
        { "SwitchInOut_png", { 120, 215, 44, 44 }, 1 },
        { "SwitchLineMic_png", { 212, 215, 44, 44 }, 2 },
    };

    struct KnobPlace
    {
        const char* resourceName;
        int numFrames;
        juce::Rectangle<int> centredBounds; // x, y give the centre
        int parameterIndex;
        bool linked; // Input and Output: the right button links them
    };

    // The first row, centred on 490, 244 and 86 wide and high, covers 447 to 533 across and 201 to
    // 287 down.
    const KnobPlace knobPlaces[] = {
        { "KnobTubeType_png", 3, { 490, 244, 86, 86 }, 3, false },
        { "KnobBias_png", 2, { 611, 244, 86, 86 }, 4, false },
        { "KnobMix_png", 101, { 730, 244, 86, 86 }, 5, false },
        { "KnobBass_png", 101, { 490, 93, 86, 86 }, 6, false },
        { "KnobMid_png", 101, { 611, 93, 86, 86 }, 7, false },
        { "KnobTreble_png", 101, { 730, 93, 86, 86 }, 8, false },
        { "KnobInput_png", 101, { 358, 173, 71, 71 }, 9, true },
        { "KnobOutput_png", 101, { 861, 173, 71, 71 }, 10, true },
    };

    constexpr int vuMeterKey = 0;
    // 41 ms gives about 24 timer calls a second.
    constexpr int meterTimerMilliseconds = 41;

    // The callbacks pass the processor as its base type, so the cast is needed to reach the link;
    // with another processor, or while no link exists, the call does nothing.
    void setParameterLinkEnabled (BaseProcessor& processor, bool shouldBeEnabled)
    {
        if (auto* product = dynamic_cast<Lumora20CProcessor*> (&processor))
            if (product->parameterLink != nullptr)
                product->parameterLink->enabled = shouldBeEnabled;
    }
} // namespace

Lumora20CEditor::Lumora20CEditor (Lumora20CProcessor& productProcessor)
    : BaseEditor (productProcessor)
{
    for (const auto& place : switchPlaces)
    {
        auto* toggle = new Toggle (place.resourceName, place.bounds);
        toggle->lowerFrameIsOn = true;
        addToggle (toggle, place.parameterIndex);
    }

    for (const auto& place : knobPlaces)
    {
        auto* knob = new Knob (place.resourceName, place.numFrames, place.centredBounds);

        if (place.linked)
        {
            knob->onRightMouseDown = [this] { setParameterLinkEnabled (baseProcessor, true); };
            knob->onRightMouseUp = [this] { setParameterLinkEnabled (baseProcessor, false); };
        }

        addKnob (knob, place.parameterIndex);
    }

    auto* vuMeter = new ImageMeter ("VUNeedle_png", 101, { 997, 100, 123, 78 });
    addAndMakeVisible (vuMeter);
    meters.set (vuMeterKey, vuMeter);

    // A timer that already runs keeps its interval; startTimer would reset it.
    if (!isTimerRunning())
        startTimer (meterTimerMilliseconds);

    // Over the product name lettered on the art.
    aboutButton.setBounds (957, 250, 200, 60);
    about.versionLabel.setTopLeftPosition (editorWidth - 140, 15);

    // Last: the stored knob settings reach only knobs already registered.
    menu.loadSettings();
}

} // namespace QMA
