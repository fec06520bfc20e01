#include "tests/support/EditorFixture.h"
#include "tests/support/SystemStandIns.h"

#include <limits>

#include "editor/PresetDump.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"

using namespace LumoraTests;

namespace
{
// The comparison is byte for byte, so the CRLF line ends and the two spaces inside "Output  " are
// part of the expected format.
const juce::String defaultDump ("Preset for Lumora-20C\r\n"
                                "\r\n"
                                "Tube: 0\r\n"
                                "Bias: 1\r\n"
                                "Mix: 1\r\n"
                                "Bass: 0.5\r\n"
                                "Mid: 0.5\r\n"
                                "Treble: 0.5\r\n"
                                "Input: 0.5\r\n"
                                "Output  : 0.5\r\n"
                                "Power: 1 On\r\n"
                                "Phase: 1 In\r\n"
                                "MicLine: 1 Line\r\n");

/** The product editor with a documents folder and a stand-in save dialog. */
class SavePreset : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The folder is made before the base class sets up, so whatever that builds already finds
        // it on disk.
        documents.createDirectory();
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // The scale factor belongs to the one Desktop of the process, so a value left over here
        // would reach later tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    /** Chooses "Save Preset..." and lets the stand-in dialog answer. */
    void saveThroughDialog (const juce::String& answer, double dialogSeconds = 0.0,
                            std::function<void()> whileOpen = {})
    {
        // The answer must be in place before the menu entry is chosen, because that choice opens
        // the dialog.
        setFakeDialogAnswer (answer, dialogLog, dialogSeconds);
        editor->menu.handleMenuResult (16);

        // Runs after the menu choice but before messages are pumped, so it acts while the answer
        // is still outstanding.
        if (whileOpen)
            whileOpen();

        // The wait grows with the dialog's own delay: 0.3 seconds gives 300 + 600 = 900.
        pumpMessages (juce::roundToInt (dialogSeconds * 1000.0) + 600);
    }

    // home belongs to the base class, which is built before these members, so it can be used in
    // their initialisers.
    const juce::File documents{ home.folder.getChildFile ("Documents") };
    const juce::File dialogLog{ home.folder.getChildFile ("dialog.log") };
};

juce::String bytesOf (const juce::File& file)
{
    // A file that cannot be read leaves the block empty and gives an empty string, so a missing
    // file fails a comparison with a dump.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}
} // namespace

TEST_F (SavePreset, WritesTheDefaultsAsListedAfterTheSaveDialogInDocuments)
{
    EXPECT_EQ (QMA::PresetDump::buildText (*editor), defaultDump);

    const auto target = documents.getChildFile ("mine.h");
    // The old content is longer than the dump, so a save that wrote over it without shortening the
    // file would leave a tail behind.
    target.replaceWithText (juce::String::repeatedString ("an older, longer preset\n", 40));
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    saveThroughDialog (target.getFullPathName());

    EXPECT_EQ (bytesOf (target), defaultDump);
    // The target must be the only name left, so a save that goes through a helper file has to
    // clear it away.
    EXPECT_EQ (namesIn (documents), juce::StringArray ("mine.h"));
    // The working directory is shared by the whole process, so a save must leave it as it was.
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), cwd);

    // The dialog: overwrite warning, title, save mode, pattern, a suggested name rather than
    // the folder's own, and the documents folder to start in.
    const juce::StringArray dialog{
        "--file-selection",  "--confirm-overwrite",     "--title=Save Preset...",    "--save",
        "--file-filter=*.h", "--filename=Lumora-20C.h", documents.getFullPathName(),
    };
    EXPECT_EQ (juce::StringArray::fromLines (dialogLog.loadFileAsString().trimEnd()), dialog);
}

TEST_F (SavePreset, ReadsTheControlsWhenTheDialogCloses)
{
    const auto target = documents.getChildFile ("late.h");
    auto& tube = *editor->knobs[0];
    // The expected text below changes the Tube line, so the test stops if the first knob is
    // another one.
    ASSERT_EQ (tube.getComponentID(), "Tube");

    // The knob moves after the menu choice and before the answer 0.3 seconds later. A dump built
    // when the dialog opened would still say "Tube: 0".
    saveThroughDialog (target.getFullPathName(), 0.3, [&] { tube.setValue (2.0, juce::sendNotificationSync); });

    EXPECT_EQ (bytesOf (target), defaultDump.replace ("Tube: 0\r\n", "Tube: 2\r\n"));
}

TEST_F (SavePreset, CancellingOrClosingTheEditorWritesNothing)
{
    // An empty answer stands for a cancelled dialog.
    saveThroughDialog ({});
    EXPECT_TRUE (namesIn (documents).isEmpty());

    const auto target = documents.getChildFile ("orphan.h");
    // The editor goes away while the dialog is open, yet messages are pumped for longer than its
    // half second, so the late answer still has time to arrive.
    saveThroughDialog (target.getFullPathName(), 0.5, [this] { closeEditor(); });
    EXPECT_FALSE (target.exists());
}

TEST (PresetDumpText, WritesEachKindOfControlLine)
{
    // Knobs show their value, switches their state and choice, choice knobs a truncated index.
    juce::OwnedArray<juce::Slider> sliders;
    // These arrays own the controls, while the lists further down hold plain pointers, so they
    // must live until the last buildText call.
    juce::OwnedArray<juce::ToggleButton> buttons;

    auto slider = [&] (const char* id, double value)
    {
        auto* s = sliders.add (new juce::Slider());
        s->setComponentID (id);
        // A slider clamps its value to its range, so the range has to contain each value used
        // below. With no interval given, 0.00001 is not snapped to a step.
        s->setRange (-10.0, 10.0);
        s->setValue (value, juce::dontSendNotification);
        return static_cast<const juce::Slider*> (s);
    };

    auto button = [&] (const char* id, bool on)
    {
        auto* b = buttons.add (new juce::ToggleButton());
        b->setComponentID (id);
        b->setToggleState (on, juce::dontSendNotification);
        return static_cast<const juce::Button*> (b);
    };

    // Numbers come out with six significant digits: 0.123456789 becomes 0.123457, and a float
    // widened to double still reads 0.67168.
    const juce::Array<const juce::Slider*> knobs{ slider ("Zero", 0.0),     slider ("One", 1.0),
                                                  slider ("Two", 2.0),      slider ("Float", (double)0.67168f),
                                                  slider ("Tiny", 0.00001), slider ("Long", 0.123456789),
                                                  slider ("Neg", -0.25),    slider ("Output  ", 0.5) };
    const juce::Array<const juce::Button*> toggles{ button ("Power", false), button ("Single", true),
                                                    button ("Nameless", true) };
    // 1.9 is cut to 1 and shows "b", and -0.5 is cut to 0 and shows "a". -1 and 3 lie outside the
    // three choices, so the number is written with an empty text after it.
    const juce::Array<const juce::Slider*> choiceKnobs{ slider ("Pick", 1.9), slider ("Pick", -0.5),
                                                        slider ("Pick", -1.0), slider ("Pick", 3.0) };

    // A switch uses its state, 0 or 1, as the index. "Single" is on but has one text, so index 1
    // finds nothing and the line ends in a space, as it does for an id with no texts.
    const auto choices = [] (const juce::String& id)
    {
        if (id == "Power")
            return juce::StringArray ("Off", "On");
        if (id == "Single")
            return juce::StringArray ("Only");
        if (id == "Pick")
            return juce::StringArray ("a", "b", "c");
        return juce::StringArray();
    };

    EXPECT_EQ (QMA::PresetDump::buildText ("Lumora-20C", knobs, toggles, choiceKnobs, choices),
               "Preset for Lumora-20C\r\n\r\n"
               "Zero: 0\r\nOne: 1\r\nTwo: 2\r\nFloat: 0.67168\r\nTiny: 1e-05\r\nLong: 0.123457\r\nNeg: -0.25\r\n"
               "Output  : 0.5\r\n"
               "Power: 0 Off\r\nSingle: 1 \r\nNameless: 1 \r\n"
               "Pick: 1 b\r\nPick: 0 a\r\nPick: -1 \r\nPick: 3 \r\n");

    // With no controls the heading and its blank line remain.
    EXPECT_EQ (QMA::PresetDump::buildText ("X", {}, {}, {}, choices), "Preset for X\r\n\r\n");
}

TEST (PresetDumpText, TruncatesTowardZeroInsideTheIntRange)
{
    // Rounding down would give -1 for -0.5 and -2 for -1.9, so those rows tell it from truncation.
    // In C++ a plain cast of 1.0e12 or NaN to int is undefined, so the function must settle such
    // values itself: the nearest int limit, and 0 for NaN.
    for (const auto& [value, expected] :
         std::initializer_list<std::pair<double, int>>{ { 1.9, 1 },
                                                        { -0.5, 0 },
                                                        { -1.0, -1 },
                                                        { -1.9, -1 },
                                                        { 1.0e12, std::numeric_limits<int>::max() },
                                                        { -1.0e12, std::numeric_limits<int>::min() },
                                                        { std::numeric_limits<double>::quiet_NaN(), 0 } })
        EXPECT_EQ (QMA::PresetDump::truncateToInt (value), expected) << value;
}

TEST (PresetDumpText, AFailedWriteLeavesThePreviousFileWhole)
{
    // The temporary file only lends its unique name here, and a folder is created under it.
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto target = folder.getFile().getChildFile ("kept.h");
    ASSERT_TRUE (target.replaceWithText ("old\n"));
    const auto before = bytesOf (target);

    {
        // 30 bytes are far fewer than the dump needs, so the write has to fail. The inner block
        // ends the limit before the later write, which must succeed.
        ScopedFileSizeLimit limit (30);
        EXPECT_FALSE (QMA::PresetDump::write (target, defaultDump));
    }

    EXPECT_EQ (bytesOf (target), before);
    // A failed write must not leave a half-written helper file beside the target either.
    EXPECT_EQ (namesIn (folder.getFile()), juce::StringArray ("kept.h"));

    EXPECT_TRUE (QMA::PresetDump::write (target, defaultDump));
    EXPECT_EQ (bytesOf (target), defaultDump);
    // The folder still holds kept.h, and a plain delete does not remove a folder with something in
    // it.
    folder.getFile().deleteRecursively();
}
