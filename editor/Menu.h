#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{
class BaseEditor;

/** The editor's settings menu: the three editor preferences (knob mode, drag sensitivity,
    window scale), their settings file, and the actions behind the menu's other items. The
    item IDs double as the stored preference values, and an item is ticked when its ID equals
    the member it sets. */
class Menu
{
public:
    /** Item IDs of the actions; the preference items are 1-2 (mode), 3-5 (sensitivity) and
        6-11 (size). */
    enum ActionItem
    {
        checkForUpdatesItem = 12,
        openManualItem = 13,
        aboutItem = 14,
        pluginInfoItem = 15,
        savePresetItem = 16
    };

    explicit Menu (BaseEditor* owner);
    virtual ~Menu();

    /** Builds the menu from the current preferences and opens it at the mouse; returns at once.
        The chosen item is applied later, on the message thread. */
    void show();

    /** The menu that show() opens, built from the current preferences. */
    juce::PopupMenu buildMenu() const;

    /** The function that receives the menu's result: it applies the chosen item while this
        Menu exists and does nothing once it has gone. */
    std::function<void (int)> makeResultCallback();

    /** Applies a chosen item ID: 1-11 set a preference and save the settings file, 12-16 run
        an action, 0 (menu closed without a choice) and anything else do nothing. */
    void handleMenuResult (int itemId);

    /** Store the item ID, apply it to the editor and record its word in settings; no saving.
        Only the IDs of the preference items are expected. */
    void setKnobMode (int mode);
    void setKnobSensitivity (int sensitivity);
    void setGuiSize (int size);

    /** Reads the settings file and applies all three preferences (defaults where missing). */
    void loadSettings();
    /** Writes settings to the settings file; failures are silent. */
    void saveSettings();

    /** Shows the plug-in and host information box (asynchronously). */
    void showPluginInfo();

    /** The drag distance in pixels for sensitivity items 3-5, the window scale for size items 6-11. */
    static int getDragDistanceForItem (int sensitivity) noexcept;
    static float getScaleForItem (int size) noexcept;

    BaseEditor* editor = nullptr;
    int knobMode = 0;
    int knobSensitivity = 0;
    int guiSize = 0;
    std::unique_ptr<juce::DynamicObject> settings;
    juce::String settingsFilePath;

protected:
    /** Opens the save dialog for the program text dump in the user's documents folder; the file
        is written when the dialog closes. Returns at once. */
    void savePreset();

private:
    /** Expires with this Menu; callbacks that outlive it check it before touching anything. */
    std::shared_ptr<bool> aliveFlag = std::make_shared<bool> (true);
    /** The save dialog, kept until it has closed, the next one opens, or the editor closes
        (which ends the dialog without writing). */
    std::unique_ptr<juce::FileChooser> presetChooser;

    JUCE_DECLARE_NON_COPYABLE (Menu)
};

} // namespace QMA
