#include "editor/PresetManager.h"

#include <iterator>

#include "processor/BaseProcessor.h"

namespace QMA
{

PresetManager::PresetManager (BaseProcessor& processorToUse)
    : processor (processorToUse)
{
    comboBox.setTextWhenNothingSelected ("No preset Selected");

    // getNumPrograms is asked on every pass; the table's own size bounds the walk as well.
    const auto slots = static_cast<int> (std::size (processor.programs));
    for (int i = 0; i < processor.getNumPrograms() && i < slots; ++i)
    {
        const auto& program = processor.programs[i];
        const auto itemId = program.number + 1;

        // The combo box cannot hold an unnamed item or item ID 0; such slots are left out.
        if (program.name.isNotEmpty() && itemId != 0)
            comboBox.addItem (program.name, itemId);
    }

    comboBox.onChange = [this] { processor.setCurrentProgram (comboBox.getSelectedItemIndex()); };

    // Light text on a dark box, so that the list reads on the black bottom bar.
    comboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1c1c1c));
    comboBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff5a5a5a));
    comboBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffe6e6e6));
    comboBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffb0b0b0));

    comboBox.setLookAndFeel (&look);
    addAndMakeVisible (comboBox);
}

PresetManager::~PresetManager()
{
    comboBox.setLookAndFeel (nullptr);
}

juce::Font PresetManager::SelectorLook::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jmin (13.0f, static_cast<float> (box.getHeight()) * 0.7f));
}

void PresetManager::resized()
{
    comboBox.setBounds (0, 0, getWidth(), getHeight());
}

} // namespace QMA
