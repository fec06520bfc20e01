#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{

/** The per-user file settings.json that keeps the three editor preferences as lower-case
    words, and the mapping between those words and the settings menu's item IDs. */
class SettingsFile
{
public:
    /** The user's application-data folder followed by "/QuillmereAudio/settings.json". */
    static juce::String getDefaultPath();

    /** The item IDs that a settings file asks for: knob mode 1-2, sensitivity 3-5, size 6-11. */
    struct Preferences
    {
        int knobMode = 1;
        int knobSensitivity = 3;
        int guiSize = 8;
    };

    /** Reads file; anything missing, unreadable or not exactly one of the words gives that
        preference's default (linear, normal, M). A path that is no plain file, a file of size 0
        (a pipe or device included), one over 1 MiB, and text that JUCE's JSON parser would
        read past its end or nest in more than 64 arrays and objects give all three. */
    static Preferences read (const juce::File& file);

    /** The object in JUCE's multi-line JSON layout: CR LF between lines, none at the end. */
    static juce::String toJson (juce::DynamicObject& settings);

    /** Writes settings to file, creating the folder when needed. Whatever stands where the
        folder belongs is removed first when it is a plain file; an empty folder in the file's
        place is removed, a non-empty one stops the write. The old file stays whole when the
        new one cannot be written completely. True when the file now holds the settings. */
    static bool write (const juce::File& file, juce::DynamicObject& settings);

    /** The word stored for a preference item ID (1-11), or an empty text for any other ID. */
    static juce::String getWordForItem (int itemId);

    static const juce::Identifier knobModeKey;
    static const juce::Identifier knobSensitivityKey;
    static const juce::Identifier guiSizeKey;

private:
    SettingsFile() = delete;
};

} // namespace QMA
