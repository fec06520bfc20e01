/*
 * Shows the settings menu and carries out whatever is chosen from it. The item ID runs through all
 * of it: show() builds the menu, the result callback passes the ID to handleMenuResult(), and a
 * preference ID goes on to a setter that stores it, applies it and puts its word into the shared
 * settings object. Saving is a separate step that writes that object as it stands, so
 * loadSettings() has to run before the first save for all three preferences to be in it.
 */
#include "editor/Menu.h"

#include "ProductInfo.h"
#include "compat/JuceCompat.h"
#include "editor/BaseEditor.h"
#include "editor/PluginInfoText.h"
#include "editor/PresetDump.h"
#include "editor/SettingsFile.h"
#include "editor/WebLinks.h"
#include "editor/controls/Knob.h"

namespace QMA
{
namespace
{
    // The ranges must not overlap each other or the action IDs from 12 up, as handleMenuResult()
    // picks the setter by range; the settings file code relies on the same numbers.
    constexpr int firstModeItem = 1, lastModeItem = 2;
    constexpr int firstSensitivityItem = 3, lastSensitivityItem = 5;
    constexpr int firstSizeItem = 6, lastSizeItem = 11;

    // Both size tables are indexed by item ID minus 6 and must keep the same order: item 8 gives
    // index 2, so "M (100%)" goes with 1.0.
    constexpr const char* sizeTexts[] = { "XS (80%)", "S (90%)", "M (100%)", "L (110%)", "XL (150%)", "XXL (200%)" };
    constexpr float sizeScales[] = { 0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 2.0f };
    constexpr int dragDistances[] = { 215, 290, 370 };

    bool isInRange (int id, int first, int last) noexcept
    {
        return id >= first && id <= last;
    }

    /** Without a display JUCE has nowhere to put a menu, box or its own file dialog. */
    bool hasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
} // namespace

Menu::Menu (BaseEditor* owner)
    : editor (owner)
    , settingsFilePath (SettingsFile::getDefaultPath())
{
    // The unique_ptr owns a reference-counted object without holding a counted reference. Wrapping
    // it in a juce::var would delete it when that var lets go, leaving this pointer dangling.
    settings = std::make_unique<juce::DynamicObject>();
}

Menu::~Menu() = default;

int Menu::getDragDistanceForItem (int sensitivity) noexcept
{
    // Clamping first keeps the index inside the table: the 0 held before loading becomes 3 and
    // gives 215, while 5 gives index 2 and 370.
    return dragDistances[juce::jlimit (firstSensitivityItem, lastSensitivityItem, sensitivity) - firstSensitivityItem];
}

float Menu::getScaleForItem (int size) noexcept
{
    return sizeScales[juce::jlimit (firstSizeItem, lastSizeItem, size) - firstSizeItem];
}

juce::PopupMenu Menu::buildMenu() const
{
    // Before any preference is set the members are 0, which matches no ID, so nothing is ticked.
    juce::PopupMenu modeMenu;
    modeMenu.addItem (1, "Linear", true, knobMode == 1);
    modeMenu.addItem (2, "Circular", true, knobMode == 2);

    juce::PopupMenu sensitivityMenu;
    sensitivityMenu.addItem (3, "Normal", true, knobSensitivity == 3);
    sensitivityMenu.addItem (4, "Medium", true, knobSensitivity == 4);
    sensitivityMenu.addItem (5, "Low", true, knobSensitivity == 5);

    juce::PopupMenu sizeMenu;

    for (int id = firstSizeItem; id <= lastSizeItem; ++id)
        sizeMenu.addItem (id, sizeTexts[id - firstSizeItem], true, guiSize == id);

    juce::PopupMenu menu;
    menu.addSubMenu ("Knob Mode", modeMenu);
    menu.addSubMenu ("Knob Sensitivity", sensitivityMenu);
    menu.addSubMenu ("GUI Size", sizeMenu);
    menu.addSeparator();
    menu.addItem (checkForUpdatesItem, "Check for Updates...");
    menu.addItem (openManualItem, "Open Manual...");
    menu.addItem (aboutItem, "About...");
    menu.addSeparator();
    menu.addItem (pluginInfoItem, "Plugin/DAW Info...");
    menu.addItem (savePresetItem, "Save Preset...");
    return menu;
}

std::function<void (int)> Menu::makeResultCallback()
{
    // The flag is captured weakly because a shared copy would keep it alive and the check would
    // always pass.
    return [this, alive = std::weak_ptr<bool> (aliveFlag)] (int itemId)
    {
        if (!alive.expired())
            handleMenuResult (itemId);
    };
}

void Menu::show()
{
    if (!hasDisplay())
        return;

    // The menu names no target component, so nothing else ties it to the editor: the deletion
    // check closes it when the editor goes, and the result callback then finds the Menu gone.
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (*editor), makeResultCallback());
}

void Menu::handleMenuResult (int itemId)
{
    if (isInRange (itemId, firstModeItem, lastModeItem))
    {
        setKnobMode (itemId);
        saveSettings();
    }
    else if (isInRange (itemId, firstSensitivityItem, lastSensitivityItem))
    {
        setKnobSensitivity (itemId);
        saveSettings();
    }
    else if (isInRange (itemId, firstSizeItem, lastSizeItem))
    {
        setGuiSize (itemId);
        saveSettings();
    }
    else if (itemId == checkForUpdatesItem)
        WebLinks::openAccountPage();
    else if (itemId == openManualItem)
        WebLinks::openManual();
    else if (itemId == aboutItem)
        editor->about.toFront (true);
    else if (itemId == pluginInfoItem)
        showPluginInfo();
    else if (itemId == savePresetItem)
        savePreset();
}

void Menu::setKnobMode (int mode)
{
    knobMode = mode;
    // Only 2 selects circular dragging; other values fall back to the horizontal and vertical
    // drag.
    const auto style = mode == 2 ? juce::Slider::Rotary : juce::Slider::RotaryHorizontalVerticalDrag;

    // Straight vertical sliders keep their style, as either rotary style would turn them into
    // dials.
    for (auto* knob : editor->knobs)
        if (knob->getSliderStyle() != juce::Slider::LinearVertical)
            knob->setSliderStyle (style);

    settings->setProperty (SettingsFile::knobModeKey, SettingsFile::getWordForItem (mode));
}

void Menu::setKnobSensitivity (int sensitivity)
{
    knobSensitivity = sensitivity;
    // This is the mouse travel for the whole range, so the larger distance of "Low" makes a knob
    // move less per pixel.
    const int distance = getDragDistanceForItem (sensitivity);

    for (auto* knob : editor->knobs)
        knob->setMouseDragSensitivity (distance);

    settings->setProperty (SettingsFile::knobSensitivityKey, SettingsFile::getWordForItem (sensitivity));
}

void Menu::setGuiSize (int size)
{
    guiSize = size;
    // Process-wide: every open editor of the plug-in takes the new scale.
    juce::Desktop::getInstance().setGlobalScaleFactor (getScaleForItem (size));
    settings->setProperty (SettingsFile::guiSizeKey, SettingsFile::getWordForItem (size));
}

void Menu::loadSettings()
{
    // With no file the defaults 1, 3 and 8 arrive, so the knobs get a 215 pixel drag and the
    // desktop scale 1.0. Nothing is written here.
    const auto preferences = SettingsFile::read (juce::File (settingsFilePath));
    setKnobMode (preferences.knobMode);
    setKnobSensitivity (preferences.knobSensitivity);
    setGuiSize (preferences.guiSize);
}

void Menu::saveSettings()
{
    SettingsFile::write (juce::File (settingsFilePath), *settings);
}

void Menu::showPluginInfo()
{
    const auto text = PluginInfoText::build (PluginInfoText::gather (editor->baseProcessor));

    if (hasDisplay())
        compat::showOkMessageBoxAsync (juce::MessageBoxIconType::NoIcon, ProductInfo::productName, text, editor);
}

void Menu::savePreset()
{
    // JUCE's own dialog, used when the system offers none, needs a display.
    if (!juce::FileChooser::isPlatformDialogAvailable() && !hasDisplay())
        return;

    // The native Linux dialog makes the starting folder the process's working directory and
    // offers a folder's own name as the file name; a file inside the folder avoids the latter,
    // and the working directory is put back once the dialog has started.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto startingFile = documents.getChildFile (juce::String (ProductInfo::productName) + ".h");
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    presetChooser = std::make_unique<juce::FileChooser> ("Save Preset...", startingFile, "*.h", true, false, nullptr);

    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;

    presetChooser->launchAsync (flags,
                                [this, alive = std::weak_ptr<bool> (aliveFlag)] (const juce::FileChooser& chooser)
                                {
                                    // Reading the result touches only the chooser passed in, so it
                                    // may come before the alive check; using the editor may not. A
                                    // cancelled dialog yields an empty File.
                                    const auto target = chooser.getResult();

                                    if (alive.expired() || target == juce::File())
                                        return;

                                    // The text is built now, so it holds the control values at
                                    // closing, not those at opening.
                                    PresetDump::write (target, PresetDump::buildText (*editor));
                                });

    workingDirectory.setAsCurrentWorkingDirectory();
}

} // namespace QMA
