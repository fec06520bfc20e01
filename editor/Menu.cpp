#include "editor/Menu.h"

namespace QMA
{
Menu::Menu (BaseEditor* owner)
    : editor (owner)
    , settings (std::make_unique<juce::DynamicObject>())
{
}
Menu::~Menu() = default;
void Menu::show() {}
juce::PopupMenu Menu::buildMenu() const
{
    return {};
}
void Menu::handleMenuResult (int) {}
void Menu::setKnobMode (int mode)
{
    knobMode = mode;
}
void Menu::setKnobSensitivity (int sensitivity)
{
    knobSensitivity = sensitivity;
}
void Menu::setGuiSize (int size)
{
    guiSize = size;
}
void Menu::loadSettings() {}
void Menu::saveSettings() {}
void Menu::showPluginInfo() {}
void Menu::savePreset() {}
} // namespace QMA
