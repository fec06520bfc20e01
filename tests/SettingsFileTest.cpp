/*
 * Checks how preferences are read from settings.json and written back, including damaged content,
 * things in the file's place and a write that fails. Most tests prepare a private home folder,
 * open an editor over it, read three numbers from its menu and then make a menu choice, which is
 * what writes the file. Two tests call the reader directly, as they need no editor. Throughout, 1,
 * 3 and 8 are the defaults for knob mode, sensitivity and size, used wherever a word is not
 * recognised.
 */
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/EditorFixture.h"
#include "tests/support/SystemStandIns.h"

#include "editor/SettingsFile.h"
#include "editor/controls/Knob.h"

using namespace LumoraTests;

namespace
{
// Exactly 82 bytes, with CRLF line ends and none after the closing brace. Tests compare the
// written file with this text, so a change to key order or spacing shows up as a failure.
const juce::String defaultFile ("{\r\n  \"knob_mode\": \"linear\",\r\n  \"knob_sensitivity\": \"normal\",\r\n"
                                "  \"gui_size\": \"m\"\r\n}");

/** An editor opened over a settings file prepared in a private HOME. */
class SettingsFileTest : public EditorFixture
{
protected:
    // Makes the processor but opens no editor, so that a test can lay out the folder first.
    void SetUp() override { processor = fromFactory(); }

    // The scale factor belongs to the whole process: a test that loads "xl" leaves it at 1.5,
    // which later tests would otherwise inherit.
    void TearDown() override
    {
        EditorFixture::TearDown();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    juce::File settingsFolder() const { return home.folder.getChildFile (".config/QuillmereAudio"); }
    juce::File settingsFile() const { return settingsFolder().getChildFile ("settings.json"); }

    // The file has to be in place before the editor opens. It is written as raw UTF-8 bytes, so
    // line ends stay as given.
    void openOver (const juce::String& content)
    {
        settingsFolder().createDirectory();
        settingsFile().replaceWithData (content.toRawUTF8(), content.getNumBytesAsUTF8());
        openEditor();
    }

    // Order is mode, sensitivity, size. The numbers are menu item numbers: 1 and 2 are linear and
    // circular, 3 to 5 normal, medium and low, and 6 to 11 run from xs to xxl.
    std::array<int, 3> preferences() const
    {
        return { editor->menu.knobMode, editor->menu.knobSensitivity, editor->menu.guiSize };
    }
};
} // namespace

TEST_F (SettingsFileTest, FirstUseGivesTheDefaultsAndWritesNothingUntilAChoice)
{
    openEditor();
    EXPECT_EQ (preferences(), (std::array{ 1, 3, 8 }));
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    // Opening the editor must not even create the parent folder.
    EXPECT_FALSE (home.folder.getChildFile (".config").exists());

    // Item 1 is already the current mode; choosing it writes the file all the same.
    editor->menu.handleMenuResult (1);
    const auto written = settingsFile().loadFileAsString();
    EXPECT_EQ (settingsFile().getSize(), 82);
    EXPECT_EQ (written, defaultFile);
    EXPECT_EQ (namesIn (settingsFolder()), juce::StringArray ("settings.json")); // no temporary left behind
}

TEST_F (SettingsFileTest, ReadsWordsExactlyAndDefaultsEachKeyOnItsOwn)
{
    struct Case
    {
        const char* content;
        std::array<int, 3> expected;
    };

    // Keys stand alone: in the second case the missing mode becomes 1, while "medium" and "xs"
    // still give 4 and 6. Case and spaces count, values that aren't strings are ignored, and text
    // that doesn't parse gives all three defaults.
    const Case cases[] = {
        { R"({"knob_mode": "circular", "knob_sensitivity": "low", "gui_size": "xxl"})", { 2, 5, 11 } },
        { R"({"knob_sensitivity": "medium", "gui_size": "xs"})", { 1, 4, 6 } },
        { R"({"gui_size": "s"})", { 1, 3, 7 } },
        { R"({"gui_size": "l", "colour": "red"})", { 1, 3, 9 } },
        { R"({"gui_size": "xl"})", { 1, 3, 10 } },
        { R"({"knob_mode": "Circular", "knob_sensitivity": "LOW", "gui_size": "XL"})", { 1, 3, 8 } },
        { R"({"knob_mode": " circular", "knob_sensitivity": "low ", "gui_size": ""})", { 1, 3, 8 } },
        { R"({"knob_mode": 2, "knob_sensitivity": ["low"], "gui_size": {"v": "xl"}})", { 1, 3, 8 } },
        { R"(["circular", "low", "xxl"])", { 1, 3, 8 } },
        { R"({"knob_mode": "circular")", { 1, 3, 8 } }, // cut short
        { "", { 1, 3, 8 } },
        { "not json", { 1, 3, 8 } },
    };

    for (const auto& c : cases)
    {
        openOver (c.content);
        EXPECT_EQ (preferences(), c.expected) << c.content;
        EXPECT_EQ (settingsFile().loadFileAsString(), juce::String (c.content)) << "loading wrote the file";
        // Closed before the next round replaces the file and opens another editor.
        closeEditor();
    }
}

TEST_F (SettingsFileTest, ADeeplyNestedFileGivesTheDefaultsInsteadOfOverflowingTheStack)
{
    // JUCE's reader recursed once per bracket: this file, a double quote inside a single-quoted
    // string and 200,000 brackets, crashed every editor that opened over it.
    openOver ("['\"'," + juce::String::repeatedString ("[", 200000));
    EXPECT_EQ (preferences(), (std::array{ 1, 3, 8 }));
}

// Each text that opens with a size of "xl" shows by its result whether it was accepted: 10 means
// read, 8 means the whole file was turned down, including the good key at its front.
TEST (SettingsFileRead, NestingIsJudgedAsTheParserReadsStringsNumbersAndEscapes)
{
    const auto deep = juce::String::repeatedString ("[", 200000);
    // Gives balanced nesting: levels (2) is "[[]]". The object around it adds one, so levels (63)
    // makes the 64 that are still accepted.
    const auto levels = [] (int n)
    { return juce::String::repeatedString ("[", n) + juce::String::repeatedString ("]", n); };
    const std::array<int, 3> defaults{ 1, 3, 8 }, xl{ 1, 3, 10 };

    const std::pair<juce::String, std::array<int, 3>> cases[] = {
        // Brackets the parser reaches, hidden behind what only looks like the start of a string.
        { R"({"gui_size": "xl", "a": '"', "b": )" + deep, defaults },
        { R"({"gui_size": "xl", "a": '\'"', "b": )" + deep, defaults },
        { R"({"gui_size": "xl", "a": "\"'", "b": )" + deep, defaults },
        { R"({"gui_size": "xl", "a": "\\", "b": )" + deep, defaults },
        { R"({"gui_size": "xl", "a": "\u0022", "b": )" + deep, defaults },
        { R"({"gui_size": "xl", "a": -", "b": )" + deep, defaults }, // a minus takes any character
        // Unterminated strings and a number cut at the very end: errors, read no further.
        { R"({"gui_size": "xl", "a": ")" + deep, defaults },
        { R"({"gui_size": "xl", "a": ')" + deep, defaults },
        { R"({"gui_size": "xl", "a": -)", defaults },
        // Brackets inside strings of either kind are text.
        { R"({"note": ")" + deep + R"(\"]", "gui_size": "xl"})", xl },
        { R"({"note": ')" + deep + R"(\'"', "gui_size": "xl"})", xl },
        // 64 levels with the root are read; one more is not.
        { R"({"gui_size": "xl", "a": )" + levels (63) + "}", xl },
        { R"({"gui_size": "xl", "a": )" + levels (64) + "}", defaults },
    };

    const auto folder = LumoraTests::uniqueTemporaryFolder ("lumora-settings");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("settings.json");

    for (const auto& [content, expected] : cases)
    {
        // Shortened, as some of the texts hold 200,000 brackets.
        SCOPED_TRACE (content.substring (0, 60));
        ASSERT_TRUE (file.replaceWithText (content));
        const auto read = QMA::SettingsFile::read (file);
        EXPECT_EQ ((std::array{ read.knobMode, read.knobSensitivity, read.guiSize }), expected);
    }

    folder.deleteRecursively();
}

TEST (SettingsFileRead, APipeInTheFilesPlaceGivesTheDefaultsWithoutBlocking)
{
    // Yields an unused path, not a file, so a folder can be created there.
    const auto folder = juce::File::createTempFile ("");
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getChildFile ("settings.json");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a pipe for reading normally waits for a writer, and none comes. Reading on another
    // thread lets the test time out after five seconds and report the failure instead of hanging.
    auto reading = std::async (std::launch::async, [&] { return QMA::SettingsFile::read (pipe); });

    if (reading.wait_for (std::chrono::seconds (5)) == std::future_status::timeout)
    {
        ADD_FAILURE() << "reading the pipe blocked";
        // A writer that comes and goes ends the blocked read.
        close (open (pipe.getFullPathName().toRawUTF8(), O_WRONLY));
    }

    const auto preferences = reading.get();
    EXPECT_EQ ((std::array{ preferences.knobMode, preferences.knobSensitivity, preferences.guiSize }),
               (std::array{ 1, 3, 8 }));
    folder.deleteRecursively();
}

TEST_F (SettingsFileTest, TheNextChoiceWritesOnlyNormalisedWords)
{
    // "Circular" has the wrong case and falls back to 1, while "xl" is kept and scales the desktop
    // by 1.5.
    openOver (R"({"gui_size": "xl", "knob_mode": "Circular", "extra": 1})");
    EXPECT_EQ (preferences(), (std::array{ 1, 3, 10 }));
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);

    editor->menu.handleMenuResult (3);
    // The file is rewritten whole from the three preferences, so the unknown key and the misspelt
    // word are gone and only the size differs from the default text.
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFile.replace ("\"m\"", "\"xl\""));
}

TEST_F (SettingsFileTest, APlainFileWhereTheFolderBelongsIsReplacedByTheFolder)
{
    // Only the last folder of the path is blocked; its parent is a real folder.
    home.folder.getChildFile (".config").createDirectory();
    settingsFolder().replaceWithText ("in the way");
    openEditor();
    EXPECT_EQ (preferences(), (std::array{ 1, 3, 8 }));

    editor->menu.handleMenuResult (2);
    ASSERT_TRUE (settingsFolder().isDirectory());
    EXPECT_EQ (juce::JSON::parse (settingsFile().loadFileAsString()).getProperty ("knob_mode", {}), "circular");
}

TEST_F (SettingsFileTest, AFolderNamedLikeTheFileGoesOnlyWhenEmpty)
{
    settingsFile().createDirectory();
    openEditor();
    EXPECT_EQ (preferences(), (std::array{ 1, 3, 8 }));

    // The empty folder is removed to make room for the file.
    editor->menu.handleMenuResult (1);
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFile);

    settingsFile().deleteFile();
    // Creating the file also creates its missing parent, so settings.json is now a folder with
    // something in it.
    settingsFile().getChildFile ("keep.txt").create();
    editor->menu.handleMenuResult (2);
    EXPECT_TRUE (settingsFile().getChildFile ("keep.txt").existsAsFile());
    // The choice can't be saved here, and the attempt must leave no temporary file beside the
    // folder.
    EXPECT_EQ (namesIn (settingsFolder()), juce::StringArray ("settings.json"));
}

TEST_F (SettingsFileTest, AWriteThatFailsPartWayKeepsTheOldFile)
{
    openOver (defaultFile.replace ("linear", "circular"));
    EXPECT_EQ (preferences(), (std::array{ 2, 3, 8 }));

    {
        // Set after the old file is written and lifted at the end of this block, so it affects
        // this one choice and not the next.
        ScopedFileSizeLimit limit (20); // the new file stops after 20 of its 82 bytes
        editor->menu.handleMenuResult (1);
    }

    // The old text survives whole, neither cut to 20 bytes nor emptied, and the partly written
    // file is cleared away.
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFile.replace ("linear", "circular"));
    EXPECT_EQ (namesIn (settingsFolder()), juce::StringArray ("settings.json"));

    // The next choice that can be written goes through.
    editor->menu.handleMenuResult (1);
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFile);
}
