/*
 * Tests the preset box against a real processor: what it lists, what a choice does, and which
 * slots it leaves out. Each test changes the processor first where it needs to and then builds the
 * selector, which fills its box from the program table. Choices are sent synchronously, so their
 * effect can be checked on the next line.
 */
#include "tests/support/EditorFixture.h"

#include "editor/PresetManager.h"

using namespace LumoraTests;

namespace
{
// The fixture has the same name as the class under test, so the tests write QMA::PresetManager in
// full.
class PresetManager : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        // The lookup gives null for an unknown id, so callers must pass one that exists, including
        // the two spaces of "Output  ".
        return *processor->valueTreeState.getParameter (id);
    }

    std::unique_ptr<QMA::Lumora20CProcessor> processor = fromFactory();
};
} // namespace

TEST_F (PresetManager, ListsTheProgramsInSlotOrderWithNothingSelected)
{
    QMA::PresetManager selector (*processor);
    auto& box = selector.comboBox;

    ASSERT_EQ (box.getNumItems(), 13);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (box.getItemText (i), processor->programs[i].name) << i;
        // Item IDs start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        EXPECT_EQ (box.getItemId (i), i + 1) << i;
    }

    EXPECT_EQ (box.getItemText (0), "Default");
    EXPECT_EQ (box.getItemText (2), "VintageVocals");
    EXPECT_EQ (box.getItemText (12), "Buss Revival");
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "No preset Selected");

    selector.setSize (120, 20);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 120, 20));
    EXPECT_TRUE (box.isVisible());
}

TEST_F (PresetManager, ChoosingAnEntryAppliesThatProgram)
{
    processOneBlock (*processor); // programs apply once a block has run
    QMA::PresetManager selector (*processor);

    selector.comboBox.setSelectedItemIndex (2, juce::sendNotificationSync);

    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (parameter ("Input").getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter ("Output  ").getValue(), 0.501997f);
    EXPECT_EQ (selector.comboBox.getText(), "VintageVocals");

    // Changes made elsewhere leave the shown entry alone.
    processor->setCurrentProgram (5);
    parameter ("Bass").setValueNotifyingHost (0.9f);
    EXPECT_EQ (selector.comboBox.getText(), "VintageVocals");
}

TEST_F (PresetManager, ChoiceBeforeTheFirstBlockChangesNothingButStillShows)
{
    QMA::PresetManager selector (*processor);
    // The values are copied before the choice, so any parameter that moves shows up by its index.
    juce::Array<float> before;
    for (auto* p : processor->getParameters())
        before.add (p->getValue());

    selector.comboBox.setSelectedItemIndex (2, juce::sendNotificationSync);

    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor->getParameters()[i]->getValue(), before[i]) << i;

    EXPECT_EQ (selector.comboBox.getText(), "VintageVocals");
}

TEST_F (PresetManager, LeavesOutSlotsTheListCannotHoldAndStaysInsideTheTable)
{
    // Two of the 13 slots drop out, the unnamed one and the one with number -1, which leaves 11
    // entries.
    processor->programs[1].name = {};   // unnamed
    processor->programs[3].number = -1; // would be item ID 0
    processor->numPrograms = 1000;      // more than the table holds

    QMA::PresetManager selector (*processor);
    auto& box = selector.comboBox;

    ASSERT_EQ (box.getNumItems(), 11);
    // The entries close up: slot 2 moves to row 1 and slot 4 to row 2, so a row is no longer the
    // same as its slot.
    EXPECT_EQ (box.getItemText (0), "Default");
    EXPECT_EQ (box.getItemText (1), "VintageVocals");
    EXPECT_EQ (box.getItemText (2), "Brass On Top");
}
