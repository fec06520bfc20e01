/*
 * Checks the plugin info text in its two steps: build turns a set of facts into text, and gather
 * fills such a set from a processor and JUCE. The layout tests feed build with made-up facts, so
 * their results don't depend on the machine. The last test compares gathered facts with JUCE's own
 * answers, before and after the processor is prepared.
 */
#include "tests/support/EditorFixture.h"

#include "editor/PluginInfoText.h"

using namespace LumoraTests;

namespace
{
// A complete set of facts for the tests to build from; each caller gets its own copy to alter.
QMA::PluginInfoText::Facts stereoAt48k()
{
    QMA::PluginInfoText::Facts facts;
    facts.productName = "Lumora-20C";
    // The macro is a string literal, which lets the expected text below join it to its neighbours
    // and follow a version change.
    facts.version = LUMORA_PROJECT_VERSION;
    facts.buildNumber = "332";
    facts.format = "AAX";
    facts.osName = "Windows 11";
    facts.cpuModel = "Some CPU 9000";
    facts.cpuVendor = "GenuineVendor";
    facts.hostDescription = "ProTools";
    facts.numInputChannels = 2;
    facts.numOutputChannels = 2;
    facts.blockSize = 1024;
    facts.sampleRate = 48000.0;
    return facts;
}
} // namespace

TEST (PluginInfoText, ListsProductSystemHostAndAudioFormatInItsLayout)
{
    const auto text = QMA::PluginInfoText::build (stereoAt48k());
    EXPECT_EQ (text, "Plugin: Lumora-20C\n"
                     "Version: " LUMORA_PROJECT_VERSION " BUILD 332\n"
                     "Format: AAX\n"
                     "\n"
                     "OS: Windows 11 (Some CPU 9000 GenuineVendor)\n"
                     "\n"
                     "Host: ProTools\n"
                     "\n"
                     "Channel Config: 2-2\n"
                     "Blocksize: 1024 Samples\n"
                     "Samplerate: 48000 Hz");

    auto lines = juce::StringArray::fromLines (text);
    EXPECT_EQ (lines.size(), 11);
    // The first empty line comes right after Plugin, Version and Format.
    EXPECT_EQ (lines.indexOf ({}), 3);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.size(), 8); // exactly three empty lines
    // Splitting into lines accepts CRLF as well, so the counts above wouldn't notice a carriage
    // return.
    EXPECT_FALSE (text.containsChar ('\r'));
}

TEST (PluginInfoText, ShowsMissingAndOddValuesAsJuceAndTheHostGiveThem)
{
    struct Case
    {
        // Alters a fresh copy of the base facts. The newlines around most expected pieces pin the
        // line's place in the layout, not just its wording.
        std::function<void (QMA::PluginInfoText::Facts&)> change;
        const char* expectedPiece;
    };

    // The sample rate is cut to whole Hz, not rounded, so 88199.99999 shows 88199. NaN shows 0;
    // converting it straight to an integer would be undefined in C++. An empty fact leaves its
    // separators in place, as in "( GenuineVendor)".
    const Case cases[] = {
        { [] (auto& f) { f.numInputChannels = f.numOutputChannels = f.blockSize = 0, f.sampleRate = 0.0; },
          "\n\nChannel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz" },
        { [] (auto& f) { f.numInputChannels = f.numOutputChannels = 1; }, "\n\nChannel Config: 1-1\n" },
        { [] (auto& f) { f.sampleRate = 44100.0; }, "\nSamplerate: 44100 Hz" },
        { [] (auto& f) { f.sampleRate = 44099.9; }, "\nSamplerate: 44099 Hz" },
        { [] (auto& f) { f.sampleRate = 88199.99999; }, "\nSamplerate: 88199 Hz" },
        { [] (auto& f) { f.sampleRate = std::nan (""); }, "\nSamplerate: 0 Hz" },
        { [] (auto& f) { f.cpuModel = {}; }, "\nOS: Windows 11 ( GenuineVendor)\n" },
        { [] (auto& f) { f.osName = "Unknown OS"; }, "\nOS: Unknown OS (Some CPU 9000 GenuineVendor)\n" },
        { [] (auto& f) { f.hostDescription = "Unknown"; }, "\n\nHost: Unknown\n\n" },
        { [] (auto& f) { f.format = {}; }, "\nFormat: \n\nOS: " },
    };

    for (const auto& c : cases)
    {
        auto facts = stereoAt48k();
        c.change (facts);
        const auto text = QMA::PluginInfoText::build (facts);
        EXPECT_TRUE (text.contains (c.expectedPiece)) << text;
        // The sample rate stays the last line, with no newline after it.
        EXPECT_TRUE (text.endsWith (" Hz"));
    }
}

TEST (PluginInfoText, GathersTheProductConstantsJuceFactsAndLastPreparation)
{
    auto processor = fromFactory();
    ASSERT_NE (processor, nullptr);

    auto facts = QMA::PluginInfoText::gather (*processor);
    EXPECT_EQ (facts.productName, "Lumora-20C");
    EXPECT_EQ (facts.version, LUMORA_PROJECT_VERSION);
    EXPECT_EQ (facts.buildNumber, "332");
    // The system facts are compared with the same JUCE queries, so the test holds on whatever
    // machine and wrapper it runs.
    EXPECT_EQ (facts.format, juce::AudioProcessor::getWrapperTypeDescription (processor->wrapperType));
    EXPECT_EQ (facts.osName, juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (facts.cpuModel, juce::SystemStats::getCpuModel());
    EXPECT_EQ (facts.cpuVendor, juce::SystemStats::getCpuVendor());
    EXPECT_EQ (facts.hostDescription, juce::PluginHostType().getHostDescription());
    EXPECT_TRUE (
        QMA::PluginInfoText::build (facts).endsWith ("Channel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz"));

    // Until here the processor had no channels, rate or block size, which is why the text above
    // ended in zeros. The layout is set before prepareToPlay, the order a host uses.
    processor->setPlayConfigDetails (1, 1, 96000.0, 512);
    processor->prepareToPlay (96000.0, 512);
    // The earlier facts are a snapshot and don't follow the processor, so they are gathered again.
    facts = QMA::PluginInfoText::gather (*processor);
    EXPECT_TRUE (QMA::PluginInfoText::build (facts).endsWith (
        "Channel Config: 1-1\nBlocksize: 512 Samples\nSamplerate: 96000 Hz"))
        << QMA::PluginInfoText::build (facts);
    processor->releaseResources();
}
