#include "editor/SettingsFile.h"

#include "compat/JuceCompat.h"
#include "editor/FileReplacer.h"
#include "editor/JsonDepthGuard.h"

namespace QMA
{
namespace
{
    // Index = item ID - 1. The item IDs are the menu's; the words are what the file keeps.
    constexpr const char* itemWords[] = { "linear", "circular", "normal", "medium", "low", "xs",
                                          "s",      "m",        "l",      "xl",     "xxl" };
    constexpr int numItems = (int)(sizeof (itemWords) / sizeof (itemWords[0]));

    /** The item in [firstId, lastId] whose word is exactly text, else defaultId. */
    int findItem (const juce::String& text, int firstId, int lastId, int defaultId)
    {
        for (int id = firstId; id <= lastId; ++id)
            if (text == itemWords[id - 1])
                return id;

        return defaultId;
    }

    // JUCE's JSON reader recurses once per nested array or object; our own file nests one level.
    constexpr int maxNesting = 64;
    constexpr juce::int64 maxFileSize = 1 << 20;
} // namespace

const juce::Identifier SettingsFile::knobModeKey{ "knob_mode" };
const juce::Identifier SettingsFile::knobSensitivityKey{ "knob_sensitivity" };
const juce::Identifier SettingsFile::guiSizeKey{ "gui_size" };

juce::String SettingsFile::getDefaultPath()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName() +
           "/QuillmereAudio/settings.json";
}

juce::String SettingsFile::getWordForItem (int itemId)
{
    return itemId >= 1 && itemId <= numItems ? juce::String (itemWords[itemId - 1]) : juce::String();
}

SettingsFile::Preferences SettingsFile::read (const juce::File& file)
{
    Preferences preferences;

    // An empty file reads as defaults anyway. Skipping every size-0 entry also keeps a named
    // pipe or a device in the file's place from blocking or flooding the read, and a file far
    // beyond anything the editor writes is not worth reading.
    const auto size = file.existsAsFile() ? file.getSize() : 0;

    if (size <= 0 || size > maxFileSize)
        return preferences;

    // getProperty gives the default for a root that is no object (an array, or the void of
    // text that did not parse); a value that is no string never matches a word.
    const auto text = file.loadFileAsString();
    const auto root = JsonDepthGuard::isSafeToParse (text, maxNesting) ? juce::JSON::parse (text) : juce::var();
    preferences.knobMode = findItem (root.getProperty (knobModeKey, "linear").toString(), 1, 2, 1);
    preferences.knobSensitivity = findItem (root.getProperty (knobSensitivityKey, "normal").toString(), 3, 5, 3);
    preferences.guiSize = findItem (root.getProperty (guiSizeKey, "m").toString(), 6, 11, 8);
    return preferences;
}

juce::String SettingsFile::toJson (juce::DynamicObject& settings)
{
    juce::MemoryOutputStream out;
    out.setNewLineString ("\r\n");
    compat::writeAsJsonMultiLine (settings, out, 0, 0);
    return out.toString();
}

bool SettingsFile::write (const juce::File& file, juce::DynamicObject& settings)
{
    const auto folder = file.getParentDirectory();

    if (!folder.isDirectory())
    {
        folder.deleteFile(); // a plain file where the folder belongs
        folder.createDirectory();
    }

    // Only an empty folder goes; a rename cannot replace a folder that holds anything.
    if (file.isDirectory() && !file.deleteFile())
        return false;

    return FileReplacer::replaceWithText (file, toJson (settings));
}

} // namespace QMA
