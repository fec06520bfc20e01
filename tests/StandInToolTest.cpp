#include "standin/LumoraHostTool.h"
#include "standin/StandInWrapper.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>

using QMA::LumoraHostTool;

namespace
{
/** A scratch folder with test signals, and the tool run in-process on it. */
class HostTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("lumora-host-test");
        ASSERT_TRUE (folder.createDirectory());
        writeWav ("mono.wav", 1, 44100.0, 3000, 32);
        writeWav ("stereo.wav", 2, 48000.0, 5000, 24);
        writeWav ("three.wav", 3, 44100.0, 100, 16);
        writeWav ("empty.wav", 2, 44100.0, 0, 16);
        writeWav ("stereo.aiff", 2, 96000.0, 700, 24);
        file ("text.wav").replaceWithText ("not audio at all");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void writeWav (const juce::String& name, int channels, double rate, int samples, int bits)
    {
        juce::AudioBuffer<float> buffer (channels, juce::jmax (1, samples));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float)(i + 7 * ch)));

        auto stream = std::make_unique<juce::FileOutputStream> (file (name));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            name.endsWith (".aiff")
                ? juce::AiffAudioFormat().createWriterFor (stream.get(), rate, (unsigned)channels, bits, {}, 0)
                : juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned)channels, bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, samples));
    }

    /** Runs the tool; args are split at blanks except inside double quotes. */
    int run (const juce::String& commandLine, bool errIsTerminal = false)
    {
        juce::StringArray args;
        args.addTokens (commandLine, " ", "\"");
        args.removeEmptyStrings();
        for (auto& arg : args)
        {
            arg = arg.unquoted();
            if (arg.startsWith ("@"))
                arg = file (arg.substring (1)).getFullPathName();
        }
        out.str ({});
        err.str ({});
        return LumoraHostTool::run (args, out, err, errIsTerminal);
    }

    juce::StringArray files() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    std::unique_ptr<juce::AudioFormatReader> read (const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file (name)));
    }

    juce::File folder;
    std::ostringstream out, err;
};
} // namespace

TEST_F (HostTool, RenderWritesFloatWavOfTheSameShapeAndSummarises)
{
    for (const auto* input : { "mono.wav", "stereo.wav", "empty.wav", "stereo.aiff" })
    {
        SCOPED_TRACE (input);
        ASSERT_EQ (run ("render @" + juce::String (input) + " @out.wav --block 300"), 0) << err.str();
        EXPECT_EQ (err.str(), "");

        const auto in = read (input);
        const auto result = read ("out.wav");
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (result->numChannels, in->numChannels);
        EXPECT_EQ (result->sampleRate, in->sampleRate);
        EXPECT_EQ (result->lengthInSamples, in->lengthInSamples);
        EXPECT_EQ (result->bitsPerSample, 32u);
        EXPECT_TRUE (result->usesFloatingPointData);

        const auto summary = juce::String (out.str());
        EXPECT_TRUE (summary.contains ("latency 32 samples")) << summary;
        EXPECT_TRUE (summary.contains ("in peak ")) << summary;
        EXPECT_EQ (summary.trimEnd().indexOfChar ('\n'), -1) << summary;
        if (in->lengthInSamples == 0)
        {
            EXPECT_TRUE (summary.contains ("in peak -inf dBFS, RMS -inf dBFS")) << summary;
        }
    }
}

TEST_F (HostTool, FloatDoubleBypassAndBlockSizesAllRender)
{
    for (const auto* options : { "", "--double", "--bypass", "--block 1", "--block 65536", "--double --bypass" })
    {
        SCOPED_TRACE (options);
        EXPECT_EQ (run ("render @stereo.wav @out.wav " + juce::String (options)), 0) << err.str();
    }
}

TEST_F (HostTool, ProgramsSettingsAndStateReachTheSavedChunk)
{
    ASSERT_EQ (run ("render @mono.wav @a.wav --program \"Crushed Drums\" --set Tube=2 --set \"Output  =0.25\" "
                    "--save-state @a.state"),
               0)
        << err.str();

    // The program counts from the first block although the processor drops the first change
    // after preparation; the settings come after it.
    QMA::StandInWrapper reference;
    auto& processor = reference.getProcessor();
    const int crushed = [&]
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == "Crushed Drums")
                return i;
        return -1;
    }();
    ASSERT_GE (crushed, 0);
    ASSERT_TRUE (reference.initialise (44100.0, 0x1, 0x1));
    float noSamples[1]{};
    float* channels[] = { noSamples };
    reference.process (channels, channels, 0);
    processor.setCurrentProgram (crushed);
    const int tube = reference.findParameterIndex ("Tube"), output = reference.findParameterIndex ("Output  ");
    reference.setParameterNormalised (tube, 1.0);
    reference.setParameterNormalised (output, 0.25);
    juce::MemoryBlock expected;
    reference.getChunk (expected);

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("a.state").loadFileAsData (saved));
    EXPECT_EQ (saved, expected);

    // Restoring that state alone reproduces the audio and the state.
    ASSERT_EQ (run ("render @mono.wav @b.wav --state @a.state --save-state @b.state"), 0) << err.str();
    juce::MemoryBlock a, b, restored;
    file ("a.wav").loadFileAsData (a);
    file ("b.wav").loadFileAsData (b);
    file ("b.state").loadFileAsData (restored);
    EXPECT_EQ (a, b);
    EXPECT_EQ (restored, saved);

    // Index forms of --program and --set.
    EXPECT_EQ (run ("render @mono.wav @c.wav --program " + juce::String (crushed) + " --set 3=2"), 0) << err.str();
}

TEST_F (HostTool, BadInputFailsWithOneLineAndLeavesNoFile)
{
    // A state file whose length field points past its end, one with another magic, and one
    // with the magic but no XML.
    auto writeBytes = [this] (const juce::String& name, std::initializer_list<int> bytes, const char* tail)
    {
        juce::MemoryOutputStream data;
        for (auto b : bytes)
            data.writeByte ((char)b);
        data.writeString (tail);
        file (name).replaceWithData (data.getData(), data.getDataSize());
    };
    writeBytes ("long.state", { 'V', 'C', '2', '!', 0x00, 0x10, 0, 0 }, "<OK/>");
    writeBytes ("zero.state", { 'V', 'C', '2', '!', 0, 0, 0, 0 }, "<OK/>");
    writeBytes ("magic.state", { 'V', 'C', '3', '!', 6, 0, 0, 0 }, "<OK/>");
    writeBytes ("noxml.state", { 'V', 'C', '2', '!', 6, 0, 0, 0 }, "hello");
    writeBytes ("short.state", { 'V', 'C', '2', '!' }, "");
    // Files that JUCE's XML reader would crash or hang on: deep nesting, a lead byte at the end
    // of the text, a self-expanding entity.
    auto writeChunk = [this] (const juce::String& name, const juce::MemoryBlock& text)
    {
        juce::MemoryOutputStream data;
        data.write ("VC2!", 4);
        data.writeInt ((int)text.getSize());
        data << text;
        data.writeByte (0);
        file (name).replaceWithData (data.getData(), data.getDataSize());
    };
    const auto deep = "<OK>" + juce::String::repeatedString ("<a>", 200000);
    writeChunk ("deep.state", juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()));
    writeChunk ("utf8.state", juce::MemoryBlock ("<OK a=\"\xF0", 8));
    const juce::String entity ("<!DOCTYPE OK [<!ENTITY a \"&a;&a;\">]><OK b=\"&a;\"/>");
    writeChunk ("doctype.state", juce::MemoryBlock (entity.toRawUTF8(), entity.getNumBytesAsUTF8()));

    const struct
    {
        const char* arguments;
        const char* message;
    } cases[] = {
        { "", "no command" },
        { "frob", "unknown command" },
        { "describe extra", "no arguments" },
        { "render @mono.wav", "input and an output" },
        { "render @missing.wav @out.wav", "no such file" },
        { "render @text.wav @out.wav", "as audio" },
        { "render @three.wav @out.wav", "3 channels" },
        { "render @mono.wav @nofolder/out.wav", "no such folder" },
        { "render @mono.wav @out.wav --save-state @nofolder/x.state", "no such folder" },
        { "render @mono.wav @folder", "it is a folder" },
        { "render @mono.wav @out.wav --save-state @folder", "it is a folder" },
        { "render @mono.wav @out.wav --save-state @out.wav", "names the output file" },
        { "render @mono.wav @out.wav --bogus", "unknown option" },
        { "render @mono.wav @out.wav --block", "needs a value" },
        { "render @mono.wav @out.wav --block 0", "--block" },
        { "render @mono.wav @out.wav --block 65537", "--block" },
        { "render @mono.wav @out.wav --block 12x", "--block" },
        { "render @mono.wav @out.wav --block -5", "--block" },
        { "render @mono.wav @out.wav --set Tube", "ID=VALUE" },
        { "render @mono.wav @out.wav --set =1", "ID=VALUE" },
        { "render @mono.wav @out.wav --set Output=0.5", "did you mean \"Output  \"" },
        { "render @mono.wav @out.wav --set 11=0.5", "unknown parameter" },
        { "render @mono.wav @out.wav --set Mix=nan", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=inf", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=-inf", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=1e999", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=0.5dB", "not a finite number" },
        { "render @mono.wav @out.wav --set Mix=1.5", "outside 0..1" },
        { "render @mono.wav @out.wav --set Tube=3", "outside 0..2" },
        { "render @mono.wav @out.wav --set Tube=1.5", "whole number" },
        { "render @mono.wav @out.wav --program 13", "unknown program" },
        { "render @mono.wav @out.wav --program \"crushed drums\"", "unknown program" },
        { "render @mono.wav @out.wav --state @missing.state", "cannot read state file" },
        { "render @mono.wav @out.wav --state @text.wav", "not a state chunk" },
        { "render @mono.wav @out.wav --state @long.state", "length field" },
        { "render @mono.wav @out.wav --state @zero.state", "length field" },
        { "render @mono.wav @out.wav --state @magic.state", "VC2!" },
        { "render @mono.wav @out.wav --state @noxml.state", "not XML" },
        { "render @mono.wav @out.wav --state @short.state", "too short" },
        { "render @mono.wav @out.wav --state @deep.state", "more than 256 tags" },
        { "render @mono.wav @out.wav --state @utf8.state", "not UTF-8" },
        { "render @mono.wav @out.wav --state @doctype.state", "document type" },
    };

    ASSERT_TRUE (file ("folder").createDirectory()); // empty, so a careless move would replace it
    const auto before = files();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        EXPECT_NE (run (c.arguments), 0);
        const juce::String message (err.str());
        EXPECT_TRUE (message.startsWith ("lumora-host: ")) << message;
        EXPECT_TRUE (message.contains (c.message)) << message;
        if (juce::String (c.arguments).isNotEmpty()) // with no command at all the usage follows
        {
            EXPECT_EQ (message.trimEnd().indexOfChar ('\n'), -1) << message;
        }
        EXPECT_EQ (files(), before);
        EXPECT_TRUE (file ("folder").isDirectory());
    }
}

TEST_F (HostTool, ProgressGoesToATerminalOrForALongFile)
{
    writeWav ("long.wav", 1, 8000.0, 80800, 16); // just over ten seconds

    ASSERT_EQ (run ("render @long.wav @out.wav --block 4096"), 0) << err.str();
    juce::StringArray lines;
    lines.addLines (juce::String (err.str()).trimEnd());
    ASSERT_EQ (lines.size(), 10) << err.str();
    EXPECT_EQ (lines[0], "rendering 10%");
    EXPECT_EQ (lines[9], "rendering 100%");

    // A terminal gets one self-overwriting line even for a short file, cleared at the end.
    ASSERT_EQ (run ("render @mono.wav @out.wav --block 1000", true), 0) << err.str();
    const juce::String counting (err.str());
    EXPECT_TRUE (counting.startsWith ("\rrendering 33%\rrendering 66%\rrendering 100%")) << counting;
    EXPECT_FALSE (counting.containsChar ('\n'));
}

TEST_F (HostTool, DescribeListsComponentsParametersProgramsAndLatency)
{
    ASSERT_EQ (run ("describe"), 0) << err.str();
    const juce::String text (out.str());
    for (const auto* expected :
         { "Lumora-20C by Quillmere Audio, version 3.0.0", "category: 65", "'Qmab'", "'Lu20'", "components: 2",
           "Mono -> Mono:", "13='jcbb' 14='jybb'", "13='jccc' 14='jycc'", "309=1", "151=0", "parameters: 11",
           "\"Master Bypass\"", "10 \"Output  \"", "programs: 13", "latency after preparation", ": 32 samples" })
        EXPECT_TRUE (text.contains (expected)) << expected << "\n" << text;
}

TEST (HostToolLevels, DecibelText)
{
    EXPECT_EQ (LumoraHostTool::formatDecibels (1.0), "0.00");
    EXPECT_EQ (LumoraHostTool::formatDecibels (0.5), "-6.02");
    EXPECT_EQ (LumoraHostTool::formatDecibels (0.0), "-inf");
    EXPECT_EQ (LumoraHostTool::formatDecibels (std::nan ("")), "-inf");
}
