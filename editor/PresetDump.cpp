/*
 * Turns the current control values into text and hands text to the file replacer. The editor
 * overload of buildText() gathers the three control lists and a choice lookup, then calls the
 * general overload, which needs no editor. There, component IDs serve both as line labels and, for
 * switches and choice knobs, as the parameter IDs given to the lookup, so one that matches no
 * choice parameter is listed with its number but no choice text.
 */
#include "editor/PresetDump.h"

#include <limits>

#include "ProductInfo.h"
#include "editor/BaseEditor.h"
#include "editor/FileReplacer.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"
#include "processor/BaseProcessor.h"

namespace QMA
{
namespace
{
    juce::String choiceAt (const juce::StringArray& choices, int index)
    {
        return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
    }

    template <typename Target, typename Control>
    juce::Array<const Target*> controlsAs (const juce::OwnedArray<Control>& controls)
    {
        // The pointers are borrowed; the editor's lists go on owning the controls.
        juce::Array<const Target*> result;

        for (auto* control : controls)
            result.add (control);

        return result;
    }
} // namespace

int PresetDump::truncateToInt (double value) noexcept
{
    // A NaN has to be caught first: both range tests are false for it, and converting it to int is
    // undefined.
    if (!(value == value))
        return 0;

    if (value >= (double)std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (value <= (double)std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int)value;
}

juce::String PresetDump::buildText (const juce::String& productName, const juce::Array<const juce::Slider*>& knobs,
                                    const juce::Array<const juce::Button*>& toggles,
                                    const juce::Array<const juce::Slider*>& choiceKnobs, const ChoiceLookup& choicesFor)
{
    const juce::String lineEnd ("\r\n");
    auto text = "Preset for " + productName + lineEnd + lineEnd;

    for (auto* knob : knobs)
        text << knob->getComponentID() << ": " << juce::String (knob->getValue()) << lineEnd;

    for (auto* toggle : toggles)
    {
        // On is index 1, so the second choice text belongs to it; with no text the line ends in a
        // blank.
        const int state = toggle->getToggleState() ? 1 : 0;
        text << toggle->getComponentID() << ": " << state << " "
             << choiceAt (choicesFor (toggle->getComponentID()), state) << lineEnd;
    }

    for (auto* knob : choiceKnobs)
    {
        const int index = truncateToInt (knob->getValue());
        text << knob->getComponentID() << ": " << index << " " << choiceAt (choicesFor (knob->getComponentID()), index)
             << lineEnd;
    }

    return text;
}

juce::String PresetDump::buildText (BaseEditor& editor)
{
    return buildText (ProductInfo::productName, controlsAs<juce::Slider> (editor.knobs),
                      controlsAs<juce::Button> (editor.toggles), controlsAs<juce::Slider> (editor.choiceKnobs),
                      choicesIn (editor.baseProcessor.valueTreeState));
}

PresetDump::ChoiceLookup PresetDump::choicesIn (juce::AudioProcessorValueTreeState& state)
{
    // The state is captured by reference, so it must outlive the returned function.
    return [&state] (const juce::String& parameterId)
    {
        // An unknown ID gives a null parameter, which the cast passes on as null.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
            return choice->choices;

        return juce::StringArray();
    };
}

bool PresetDump::write (const juce::File& target, const juce::String& text)
{
    return FileReplacer::replaceWithText (target, text);
}

} // namespace QMA
