#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{
class BaseEditor;

/** The editor's settings menu: the three editor preferences (knob mode, drag sensitivity,
    window scale), their settings file, and the actions behind the menu's other items. The
    item IDs double as the stored preference values. */
class Menu
{
public:
    explicit Menu (BaseEditor* owner);
    virtual ~Menu();

    /** Builds the menu from the current preferences and opens it at the mouse; returns at once. */
    void show();

    /** The menu that show() opens, built from the current preferences. */
    juce::PopupMenu buildMenu() const;

    /** Applies a chosen item ID: 1-11 set a preference and save, 12-16 run an action,
        anything else does nothing. */
    void handleMenuResult (int itemId);

    void setKnobMode (int mode);
    void setKnobSensitivity (int sensitivity);
    void setGuiSize (int size);

    /** Reads the settings file and applies all three preferences (defaults where missing). */
    void loadSettings();
    /** Writes the preferences to the settings file; failures are silent. */
    void saveSettings();

    /** Shows the plug-in and host information box. */
    void showPluginInfo();

    BaseEditor* editor = nullptr;
    int knobMode = 0;
    int knobSensitivity = 0;
    int guiSize = 0;
    std::unique_ptr<juce::DynamicObject> settings;
    juce::String settingsFilePath;

protected:
    /** Opens the save dialog for the program text dump; returns at once. */
    void savePreset();

private:
    JUCE_DECLARE_NON_COPYABLE (Menu)
};

} // namespace QMA
