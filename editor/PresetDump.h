#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

namespace QMA
{
class BaseEditor;

/** The plain-text listing of an editor's control settings that "Save Preset..." writes: a
    heading, an empty line, then one line per knob, switch and choice knob, each ending in
    CR LF. Nothing reads it back. */
class PresetDump
{
public:
    /** The choice texts of the parameter with this ID; empty when it is no choice parameter. */
    using ChoiceLookup = std::function<juce::StringArray (const juce::String& parameterId)>;

    static juce::String buildText (const juce::String& productName, const juce::Array<const juce::Slider*>& knobs,
                                   const juce::Array<const juce::Button*>& toggles,
                                   const juce::Array<const juce::Slider*>& choiceKnobs, const ChoiceLookup& choicesFor);

    /** The text for the editor's three control lists, with the choices of its processor. */
    static juce::String buildText (BaseEditor& editor);

    /** Looks the choices up in a value-tree state by exact parameter ID. */
    static ChoiceLookup choicesIn (juce::AudioProcessorValueTreeState& state);

    /** Replaces target's content with text in one step; a failed write leaves it as it was. */
    static bool write (const juce::File& target, const juce::String& text);

    /** Truncation toward zero, held inside the int range; a NaN gives 0. */
    static int truncateToInt (double value) noexcept;

private:
    PresetDump() = delete;
};

} // namespace QMA
