/*
 * Runs the settings menu of a live editor by handing item ids straight to its result handler, so
 * that a choice needs no menu window. Each id is followed to the places it can reach: the menu's
 * own member, the knobs or the desktop scale, and the JSON settings file below the fixture's home
 * folder. The ids run from 1 to 16: 1 to 11 are preferences and write the file, 12 to 16 are
 * actions and do not. The desktop scale belongs to the whole process, so it is put back after each
 * test.
 */
#include "tests/support/EditorFixture.h"
#include "tests/support/SystemStandIns.h"

#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"

using namespace LumoraTests;

namespace
{
/** One line per item: "id text", " [x]" when ticked, " (off)" when disabled, "> ..." for the
    items of a sub-menu, "---" for a separator. */
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    // The iterator stays on one level by default; sub-menus are reached by the recursion below,
    // which keeps their items on the parent's line.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.add ("---");
            continue;
        }

        juce::String line;
        // An item that only opens a sub-menu has id 0, hence lines such as "0 Knob Mode > 1 Linear
        // [x] | 2 Circular".
        line << item.itemID << " " << item.text << (item.isTicked ? " [x]" : "") << (item.isEnabled ? "" : " (off)");

        if (item.subMenu != nullptr)
            line << " > " << describe (*item.subMenu).joinIntoString (" | ");

        lines.add (line);
    }

    return lines;
}

class SettingsMenu : public EditorFixture
{
protected:
    // The scale factor lives in JUCE's Desktop singleton, not in the editor. Without the reset, a
    // test that ends at XL would start the next one at 1.5.
    void TearDown() override
    {
        EditorFixture::TearDown();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    juce::File settingsFile() const { return home.folder.getChildFile (".config/QuillmereAudio/settings.json"); }

    // A missing or malformed file parses to a void var, whose getProperty returns the given
    // default, so a test then sees an empty word and fails on the comparison.
    juce::var storedSettings() const { return juce::JSON::parse (settingsFile().loadFileAsString()); }

    QMA::Menu& menu() { return editor->menu; }
};
} // namespace

TEST_F (SettingsMenu, ListsItsItemsWithOneTickPerSubMenu)
{
    EXPECT_EQ (menu().settingsFilePath, home.folder.getFullPathName() + "/.config/QuillmereAudio/settings.json");

    const juce::StringArray afterLoading{
        "0 Knob Mode > 1 Linear [x] | 2 Circular",
        "0 Knob Sensitivity > 3 Normal [x] | 4 Medium | 5 Low",
        "0 GUI Size > 6 XS (80%) | 7 S (90%) | 8 M (100%) [x] | 9 L (110%) | 10 XL (150%) | 11 XXL (200%)",
        "---",
        "12 Check for Updates...",
        "13 Open Manual...",
        "14 About...",
        "---",
        "15 Plugin/DAW Info...",
        "16 Save Preset...",
    };
    EXPECT_EQ (describe (menu().buildMenu()), afterLoading);

    // The setters take the item id, not an index: 2, 5 and 11 are the last entries of their
    // sub-menus.
    menu().setKnobMode (2);
    menu().setKnobSensitivity (5);
    menu().setGuiSize (11);
    const auto moved = describe (menu().buildMenu());
    EXPECT_EQ (moved[0], "0 Knob Mode > 1 Linear | 2 Circular [x]");
    EXPECT_EQ (moved[1], "0 Knob Sensitivity > 3 Normal | 4 Medium | 5 Low [x]");
    EXPECT_EQ (moved[2],
               "0 GUI Size > 6 XS (80%) | 7 S (90%) | 8 M (100%) | 9 L (110%) | 10 XL (150%) | 11 XXL (200%) [x]");
    // Only the three sub-menus carry ticks, so everything from the first separator on has to stay
    // the same.
    for (int i = 3; i < afterLoading.size(); ++i)
        EXPECT_EQ (moved[i], afterLoading[i]);
}

TEST_F (SettingsMenu, PreferenceChoicesSetTheMemberAndRewriteTheFile)
{
    struct Case
    {
        int itemId;
        const char* key;
        const char* word;
    };

    // Starting from 1, 3 and 8, each row differs from the value its member holds at that point;
    // the starting value of each group comes last and so is a change too.
    const Case cases[] = {
        { 2, "knob_mode", "circular" },
        { 1, "knob_mode", "linear" },
        { 4, "knob_sensitivity", "medium" },
        { 5, "knob_sensitivity", "low" },
        { 3, "knob_sensitivity", "normal" },
        { 6, "gui_size", "xs" },
        { 7, "gui_size", "s" },
        { 9, "gui_size", "l" },
        { 10, "gui_size", "xl" },
        { 11, "gui_size", "xxl" },
        { 8, "gui_size", "m" },
    };

    for (const auto& c : cases)
    {
        // With the old file gone, whatever is read below was written by this choice alone.
        settingsFile().deleteFile();
        menu().handleMenuResult (c.itemId);

        // The members store the item id itself. Ids up to 2 belong to the knob mode, 3 to 5 to the
        // sensitivity and the rest to the size, so id 4 has to show up as knobSensitivity == 4.
        const int member = c.itemId <= 2 ? menu().knobMode : c.itemId <= 5 ? menu().knobSensitivity : menu().guiSize;
        EXPECT_EQ (member, c.itemId);
        EXPECT_EQ (storedSettings().getProperty (c.key, {}).toString(), c.word) << c.itemId;
    }

    // The ticked item again: same value, and the file is written again.
    settingsFile().deleteFile();
    menu().handleMenuResult (1);
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (SettingsMenu, OtherResultsRunTheirActionOrNothingAndNeverWriteTheFile)
{
    ScopedLinkRecorder links;
    // The empty answer makes the "Save Preset..." dialog count as cancelled.
    setFakeDialogAnswer ({}, home.folder.getChildFile ("dialog.log"));
    const auto originalCwd = juce::File::getCurrentWorkingDirectory();

    // 0 is what JUCE reports for a menu closed without a choice; -1, 17 and 1000 match no item.
    // The actions 12 to 16 follow in menu order, which fixes the order of the recorded links.
    for (int itemId : { 0, -1, 17, 1000, 12, 13, 14, 15, 16 })
        menu().handleMenuResult (itemId);

    pumpMessages (400); // the cancelled dialog reports back

    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());
    EXPECT_EQ (menu().knobMode, 1);
    EXPECT_EQ (menu().knobSensitivity, 3);
    EXPECT_EQ (menu().guiSize, 8);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), originalCwd);

    // The expected list holds the online manual, so a manual found on this machine would make the
    // comparison meaningless.
    ASSERT_FALSE (QMA::WebLinks::getLocalManual().exists()) << "a manual is installed on this machine";
    EXPECT_EQ (links.urls,
               juce::StringArray (QMA::WebLinks::accountPageAddress, QMA::WebLinks::getOnlineManualAddress()));
    EXPECT_TRUE (links.files.isEmpty());

    // "About..." raised the About panel above the art and every control.
    const int aboutIndex = editor->getIndexOfChildComponent (&editor->about);
    EXPECT_GT (aboutIndex, editor->getIndexOfChildComponent (&editor->background));

    for (auto* knob : editor->knobs)
        EXPECT_GT (aboutIndex, editor->getIndexOfChildComponent (knob));

    for (auto* toggle : editor->toggles)
        EXPECT_GT (aboutIndex, editor->getIndexOfChildComponent (toggle));
}

TEST_F (SettingsMenu, KnobModeTurnsEveryKnobButALinearVerticalOne)
{
    ASSERT_EQ (editor->knobs.size(), 8);

    for (auto* knob : editor->knobs)
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    // The product's knobs all start as rotary, so one is changed by hand to show that a mode
    // switch passes over a linear vertical slider in both directions.
    auto* vertical = editor->knobs[2];
    vertical->setSliderStyle (juce::Slider::LinearVertical);

    for (int pass = 0; pass < 2; ++pass) // a second "Circular" leaves them as they are
    {
        menu().handleMenuResult (2);

        for (auto* knob : editor->knobs)
            EXPECT_EQ (knob->getSliderStyle(), knob == vertical ? juce::Slider::LinearVertical : juce::Slider::Rotary)
                << knob->getComponentID();
    }

    menu().handleMenuResult (1);

    for (auto* knob : editor->knobs)
        EXPECT_EQ (knob->getSliderStyle(),
                   knob == vertical ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (SettingsMenu, SensitivitySetsTheDragDistanceOfAllEightKnobs)
{
    menu().setKnobMode (2); // the distance stays set while circular mode ignores it

    // The distance is the number of pixels for the full range, so a larger number means a slower
    // knob. "Normal" comes last because it is the starting value and would otherwise prove
    // nothing.
    for (const auto& [itemId, pixels] :
         std::initializer_list<std::pair<int, int>>{ { 5, 370 }, { 4, 290 }, { 3, 215 } })
    {
        menu().handleMenuResult (itemId);

        for (auto* knob : editor->knobs)
            EXPECT_EQ (knob->getMouseDragSensitivity(), pixels) << knob->getComponentID();
    }

    // In linear mode a drag of 37 pixels up at "Low" moves a knob a tenth of its range.
    menu().handleMenuResult (1);
    menu().handleMenuResult (5);
    auto& bass = *editor->knobs[3];
    ASSERT_EQ (bass.getComponentID(), "Bass");
    bass.setValue (0.5, juce::sendNotificationSync);
    // Up is negative y: 37 of 370 pixels is 0.1 of the range, taking the knob from 0.5 to 0.6.
    dragBy (bass, 0.0f, -37.0f, leftButton);
    EXPECT_NEAR (bass.getValue(), 0.6, 1.0e-6);
}

TEST_F (SettingsMenu, GuiSizeIsProcessWideWhileKnobModeStaysWithItsEditor)
{
    // Ends with id 8, so the scale is 1.0 and the file says "m" when the second editor is created
    // below.
    for (const auto& [itemId, scale] : std::initializer_list<std::pair<int, float>>{
             { 6, 0.8f }, { 7, 0.9f }, { 9, 1.1f }, { 10, 1.5f }, { 11, 2.0f }, { 8, 1.0f } })
    {
        menu().handleMenuResult (itemId);
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), scale) << itemId;
    }

    auto otherProcessor = fromFactory();
    std::unique_ptr<juce::AudioProcessorEditor> other (otherProcessor->createEditorIfNeeded());
    auto& otherEditor = dynamic_cast<QMA::BaseEditor&> (*other);

    // Changes the size after the second editor has loaded its settings: both editors scale to 1.5,
    // but the second menu still holds "m".
    menu().handleMenuResult (10);
    EXPECT_EQ (editor->getDesktopScaleFactor(), 1.5f);
    EXPECT_EQ (other->getDesktopScaleFactor(), 1.5f);

    menu().handleMenuResult (2);
    EXPECT_EQ (otherEditor.knobs[0]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (storedSettings().getProperty ("knob_mode", {}), "circular");

    // The last writer wins with all three of its own values, its size as it was loaded.
    otherEditor.menu.handleMenuResult (4);
    // The first editor had stored "circular" and "xl"; the second replaces both with its own
    // "linear" and "m". The whole text is compared, so key order, indentation and CRLF line ends
    // count as well.
    EXPECT_EQ (
        settingsFile().loadFileAsString(),
        "{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"medium\",\r\n  \"gui_size\": \"m\"\r\n}");

    // The processor keeps a pointer to its active editor and has to be told before that editor is
    // deleted.
    otherProcessor->editorBeingDeleted (other.get());
    other.reset();
}

TEST_F (SettingsMenu, AResultArrivingAfterTheEditorClosedIsDropped)
{
    // Made while the editor is alive but called after it is gone, as happens when a host closes
    // the window with the menu still open.
    auto lateResult = menu().makeResultCallback();
    closeEditor();

    // With a live editor, 2 and 11 would write the file and 11 would also double the scale; 14 and
    // 16 would reach for the About panel and the dialog.
    for (int itemId : { 2, 11, 14, 16 })
        lateResult (itemId);

    EXPECT_FALSE (settingsFile().exists());
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST_F (SettingsMenu, ShowDoesNothingWithoutADisplay)
{
    // The test program drops DISPLAY, so a desktop session or a CI display changes nothing.
    ASSERT_TRUE (juce::Desktop::getInstance().isHeadless());

    menu().show(); // JUCE's menu window would need a display
    pumpMessages (50);
    EXPECT_FALSE (settingsFile().exists());
}
