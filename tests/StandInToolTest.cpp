/*
 * Tests the command-line host, mostly in-process through LumoraHostTool::run with string streams
 * for its output, and once as a separate program that a signal has to end. The fixture builds a
 * scratch folder with small signals for a test and deletes it afterwards; its run method turns
 * "@name" into a path in that folder, and expectRefusal compares the folder before and after a
 * refused command. Damaged and unusual audio files are put together from Chunks and container,
 * which can write lengths that contradict the data.
 */
#include "standin/LumoraHostTool.h"
#include "standin/StandInWrapper.h"

#include "tests/support/ProcessorFactory.h"
#include "tests/support/SystemStandIns.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using QMA::LumoraHostTool;

namespace
{
/** Bytes of a WAV or AIFF file put together chunk by chunk; a chunk's length field may lie. */
struct Chunks
{
    explicit Chunks (bool bigEndianFile)
        : bigEndian (bigEndianFile)
    {
    }

    Chunks& u16 (int v)
    {
        // The cast keeps the low 16 bits, so 65535 and 0xfffe are written as their bit patterns
        // although they do not fit a short.
        bigEndian ? out.writeShortBigEndian ((short)v) : out.writeShort ((short)v);
        return *this;
    }

    // Takes 64 bits so that claims such as 0x80000000 and 0xffffffff can be passed as positive
    // numbers; the low 32 bits are written.
    Chunks& u32 (juce::int64 v)
    {
        bigEndian ? out.writeIntBigEndian ((int)(juce::uint32)v) : out.writeInt ((int)(juce::uint32)v);
        return *this;
    }

    Chunks& bytes (const juce::MemoryBlock& b)
    {
        out << b;
        return *this;
    }

    Chunks& text (const char* t)
    {
        // Writes the characters without a terminator, so a four-letter type takes exactly four
        // bytes.
        out.write (t, strlen (t));
        return *this;
    }

    /** A chunk with its true length (padded to even), or a claimed one over whatever body follows. */
    Chunks& chunk (const char* type, const juce::MemoryBlock& body, std::optional<juce::int64> claimed = {})
    {
        // The length field leaves out the pad byte: a 7-byte body is written with length 7 but
        // takes 8 bytes. With a claimed length no pad is added, and the next chunk starts right
        // after the body.
        text (type).u32 (claimed ? *claimed : (juce::int64)body.getSize()).bytes (body);
        if (!claimed && (body.getSize() & 1) != 0)
            out.writeByte (0);
        return *this;
    }

    juce::MemoryBlock block() const { return out.getMemoryBlock(); }

    // Sets the byte order of the numbers and, in container, the choice between FORM and RIFF.
    bool bigEndian;
    juce::MemoryOutputStream out;
};

/** RIFF or FORM around chunks; the size field says what follows unless given. */
juce::MemoryBlock container (const Chunks& chunks, const char* kind, std::optional<juce::int64> size = {})
{
    const auto body = chunks.block();
    Chunks file (chunks.bigEndian);
    // The size counts the four bytes of kind and the body, but not the tag or the size field
    // itself. A 16-byte fmt chunk and 200 bytes of data give 4 + 24 + 208 = 236 in a file of 244
    // bytes.
    file.text (chunks.bigEndian ? "FORM" : "RIFF")
        .u32 (size ? *size : 4 + (juce::int64)body.getSize())
        .text (kind)
        .bytes (body);
    return file.block();
}

juce::MemoryBlock wavFormat (int tag, int channels, juce::int64 rate, int bits)
{
    // Integer division, so odd formats get odd values: 7-bit mono gives 0 and 12-bit mono gives 1.
    // For 65535 channels of 16 bits the product is 131070, of which u16 keeps 65534.
    const int blockAlign = channels * bits / 8;
    return Chunks (false)
        .u16 (tag)
        .u16 (channels)
        .u32 (rate)
        .u32 (rate * blockAlign)
        .u16 (blockAlign)
        .u16 (bits)
        .block();
}

/** An AIFF COMM body: an 80-bit rate of whole hertz, and a compression type for AIFC. */
juce::MemoryBlock aiffCommon (int channels, juce::int64 frames, int bits, juce::uint32 rate,
                              const char* compression = nullptr)
{
    // Finds the highest set bit of the rate. The rate must not be 0, since the loop ends only at a
    // set bit.
    int exponent = 31;
    while ((rate >> exponent) == 0)
        --exponent;
    Chunks c (true);
    // The 80-bit float is a biased exponent and a 64-bit mantissa with its leading one stored. For
    // 44100 the highest bit is 15, so the exponent field is 16398 and the upper mantissa word
    // 44100 << 16; the lower word is 0 for any whole rate of 32 bits. The body comes to 18 bytes.
    c.u16 (channels).u32 (frames).u16 (bits).u16 (16383 + exponent).u32 ((juce::int64)rate << (31 - exponent)).u32 (0);
    if (compression != nullptr)
        c.text (compression).u16 (0);
    return c.block();
}

/** 16-bit samples of a sine, in either byte order. */
juce::MemoryBlock sine16 (int frames, bool bigEndian = false)
{
    Chunks c (bigEndian);
    // The amplitude of 12000 stays well inside 16 bits. The same frame count gives the same values
    // in both byte orders, so WAV and AIFF files built from it can be compared.
    for (int i = 0; i < frames; ++i)
        c.u16 ((int)(12000.0 * std::sin (0.05 * i)));
    return c.block();
}

juce::MemoryBlock zeros (size_t n)
{
    // The second argument asks for cleared memory; without it the bytes would be undefined.
    return juce::MemoryBlock (n, true);
}

/** A scratch folder with test signals, and the tool run in-process on it. */
class HostTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This picks an unused name but creates nothing, hence the next line.
        folder = juce::File::createTempFile ("lumora-host-test");
        ASSERT_TRUE (folder.createDirectory());
        writeWav ("mono.wav", 1, 44100.0, 3000, 32);
        writeWav ("stereo.wav", 2, 48000.0, 5000, 24);
        // A valid file with one channel too many, for the refusal by channel count.
        writeWav ("three.wav", 3, 44100.0, 100, 16);
        // Valid but without a single frame: it must render to an equally empty file.
        writeWav ("empty.wav", 2, 44100.0, 0, 16);
        writeWav ("stereo.aiff", 2, 96000.0, 700, 24);
        file ("text.wav").replaceWithText ("not audio at all");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void put (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        ASSERT_TRUE (file (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    /** A regular file's bytes; empty for anything else (reading a pipe would block). */
    juce::MemoryBlock contentOf (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        // lstat looks at the entry itself, so a symbolic link counts as something else and gives
        // empty bytes even when it leads to a regular file.
        struct stat info = {};
        if (lstat (file (name).getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            file (name).loadFileAsData (bytes);
        return bytes;
    }

    /** Every file of the folder as it stands: name, kind, mode, size, and a small file's bytes. */
    juce::StringArray snapshot() const
    {
        juce::StringArray entries;
        // files() is sorted, so two snapshots can be compared as lists. Folders are not among the
        // entries.
        for (const auto& name : files())
        {
            struct stat info = {};
            lstat (file (name).getFullPathName().toRawUTF8(), &info);
            // Files above 1 MiB are compared by kind, mode and size alone, which keeps a huge
            // sparse file from being loaded.
            const bool small = S_ISREG (info.st_mode) && info.st_size <= (1 << 20);
            entries.add (name + " " + juce::String ((int)info.st_mode) + " " +
                         juce::String ((juce::int64)info.st_size) + " " +
                         (small ? contentOf (name).toBase64Encoding() : juce::String()));
        }
        return entries;
    }

    /** Expects a refusal: one line naming what is wrong, a failure exit, nothing written. */
    void expectRefusal (const juce::String& commandLine, const juce::String& message)
    {
        // Files the command needs must be in place before this call, or they would count as
        // changes.
        const auto before = snapshot();
        EXPECT_NE (run (commandLine), 0);
        const juce::String error (err.str());
        EXPECT_TRUE (error.startsWith ("lumora-host: ")) << error;
        EXPECT_TRUE (error.contains (message)) << error;
        // trimEnd takes off the final line break, so any that is left means a second line.
        EXPECT_EQ (error.trimEnd().indexOfChar ('\n'), -1) << error;
        EXPECT_EQ (snapshot(), before);
    }

    void writeWav (const juce::String& name, int channels, double rate, int samples, int bits)
    {
        // The buffer has at least one sample even for a file without frames; the count passed to
        // the writer below is still 0.
        juce::AudioBuffer<float> buffer (channels, juce::jmax (1, samples));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float)(i + 7 * ch)));

        // The writer takes over the stream only when its creation succeeds. The pointer is
        // therefore lent with get() and released after the check; on failure the unique_ptr still
        // frees the stream.
        auto stream = std::make_unique<juce::FileOutputStream> (file (name));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            name.endsWith (".aiff")
                ? juce::AiffAudioFormat().createWriterFor (stream.get(), rate, (unsigned)channels, bits, {}, 0)
                : juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned)channels, bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        // The writer is destroyed on return, which completes the header and closes the file, so
        // the file is ready to read after this call.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, samples));
    }

    /** Runs the tool; args are split at blanks except inside double quotes. */
    int run (const juce::String& commandLine, bool errIsTerminal = false)
    {
        juce::StringArray args;
        // The quotes stay on the tokens here and come off in the loop below. A quoted argument
        // such as "Output  =0.25" keeps its blanks.
        args.addTokens (commandLine, " ", "\"");
        // Drops the empty tokens that repeated blanks leave, so an empty command line becomes an
        // empty argument list.
        args.removeEmptyStrings();
        for (auto& arg : args)
        {
            arg = arg.unquoted();
            // Only a leading @ is replaced, so absolute paths and option names pass through as
            // they are.
            if (arg.startsWith ("@"))
                arg = file (arg.substring (1)).getFullPathName();
        }
        // Cleared before the run, not after it, so a test can read the output of its latest run
        // until the next one.
        out.str ({});
        err.str ({});
        return LumoraHostTool::run (args, out, err, errIsTerminal);
    }

    juce::StringArray files() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        // The order in which a folder lists its files is not fixed, and callers compare these
        // lists for equality.
        names.sort (false);
        return names;
    }

    std::unique_ptr<juce::AudioFormatReader> read (const juce::String& name) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The pointer is null when no format recognises the file; the caller owns the reader.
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
        // Blocks of 300 leave a short last block for some inputs: 5000 samples are 16 full blocks
        // and 200 more, and 700 are two and 100 more.
        ASSERT_EQ (run ("render @" + juce::String (input) + " @out.wav --block 300"), 0) << err.str();
        EXPECT_EQ (err.str(), "");

        const auto in = read (input);
        const auto result = read ("out.wav");
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (result->numChannels, in->numChannels);
        EXPECT_EQ (result->sampleRate, in->sampleRate);
        EXPECT_EQ (result->lengthInSamples, in->lengthInSamples);
        // The output is 32-bit float whatever the input holds, be it 16, 24 or 32 bits.
        EXPECT_EQ (result->bitsPerSample, 32u);
        EXPECT_TRUE (result->usesFloatingPointData);

        const auto summary = juce::String (out.str());
        EXPECT_TRUE (summary.contains ("latency 32 samples")) << summary;
        EXPECT_TRUE (summary.contains ("in peak ")) << summary;
        EXPECT_EQ (summary.trimEnd().indexOfChar ('\n'), -1) << summary;
        // Without samples there is no level to measure, so both figures must read as minus
        // infinity and not as a number.
        if (in->lengthInSamples == 0)
        {
            EXPECT_TRUE (summary.contains ("in peak -inf dBFS, RMS -inf dBFS")) << summary;
        }
    }
}

TEST_F (HostTool, FloatDoubleBypassAndBlockSizesAllRender)
{
    // 1 and 65536 are the ends of the accepted block range; the larger one also exceeds the 5000
    // samples of the file, so the whole render is a single short block.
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
    // Looks the program up by name so that the test does not depend on its position; the -1 for a
    // missing name is caught by the assertion below.
    const int crushed = [&]
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == "Crushed Drums")
                return i;
        return -1;
    }();
    ASSERT_GE (crushed, 0);
    ASSERT_TRUE (reference.initialise (44100.0, 0x1, 0x1));
    // A block of zero samples gets the reference past that first dropped change. The one-element
    // array is there to give the channel pointer something valid to point to.
    float noSamples[1]{};
    float* channels[] = { noSamples };
    reference.process (channels, channels, 0);
    processor.setCurrentProgram (crushed);
    const int tube = reference.findParameterIndex ("Tube"), output = reference.findParameterIndex ("Output  ");
    // The command line takes values in the parameter's own range and the wrapper takes normalised
    // ones: Tube runs from 0 to 2, so Tube=2 is 1.0 here. Output runs from 0 to 1, so its 0.25 is
    // the same in both.
    reference.setParameterNormalised (tube, 1.0);
    reference.setParameterNormalised (output, 0.25);
    juce::MemoryBlock expected;
    reference.getChunk (expected);

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("a.state").loadFileAsData (saved));
    // Compared byte for byte, so the tool must apply preparation, program and settings with the
    // same result as the steps above.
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
    // A state file with a zero length field, one with another magic, and one with the magic but
    // no XML.
    auto writeBytes = [this] (const juce::String& name, std::initializer_list<int> bytes, const char* tail)
    {
        juce::MemoryOutputStream data;
        for (auto b : bytes)
            data.writeByte ((char)b);
        // writeString adds a zero byte, so "<NO/>" takes the six bytes that its length field
        // states, and the file without text comes to five bytes: the magic and one zero, too few
        // for a length field.
        data.writeString (tail);
        file (name).replaceWithData (data.getData(), data.getDataSize());
    };
    writeBytes ("root.state", { 'V', 'C', '2', '!', 6, 0, 0, 0 }, "<NO/>");
    writeBytes ("zero.state", { 'V', 'C', '2', '!', 0, 0, 0, 0 }, "<OK/>");
    writeBytes ("magic.state", { 'V', 'C', '3', '!', 6, 0, 0, 0 }, "<OK/>");
    writeBytes ("noxml.state", { 'V', 'C', '2', '!', 6, 0, 0, 0 }, "hello");
    writeBytes ("short.state", { 'V', 'C', '2', '!' }, "");
    // Files that JUCE's XML reader would crash or hang on: deep nesting, a lead byte at the end
    // of the text, a self-expanding entity.
    auto writeChunk = [this] (const juce::String& name, const juce::MemoryBlock& text)
    {
        // The length field is true here, so the text itself is the only thing that can cause the
        // refusal.
        juce::MemoryOutputStream data;
        data.write ("VC2!", 4);
        data.writeInt ((int)text.getSize());
        data << text;
        data.writeByte (0);
        file (name).replaceWithData (data.getData(), data.getDataSize());
    };
    // 200000 opening tags with no closing one, far past the limit of 256 that the message names.
    const auto deep = "<OK>" + juce::String::repeatedString ("<a>", 200000);
    writeChunk ("deep.state", juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()));
    // The eight bytes end in 0xF0, which in UTF-8 announces three more bytes; none follow but the
    // closing zero of the chunk.
    writeChunk ("utf8.state", juce::MemoryBlock ("<OK a=\"\xF0", 8));
    // The entity a stands for two copies of itself, so expanding it would never come to an end.
    const juce::String entity ("<!DOCTYPE OK [<!ENTITY a \"&a;&a;\">]><OK b=\"&a;\"/>");
    writeChunk ("doctype.state", juce::MemoryBlock (entity.toRawUTF8(), entity.getNumBytesAsUTF8()));

    // Several numbers sit just outside their range: parameter 11 where 0 to 10 exist, program 13
    // where 0 to 12 exist, and blocks of 0 and 65537 around 1 to 65536. 1e999 overflows a double
    // and is refused together with inf.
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
        { "render @text.wav @out.wav", "not a WAV or AIFF file" },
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
        { "render @mono.wav @out.wav --state @root.state", "root element is <NO>, not <OK>" },
        { "render @mono.wav @out.wav --state @zero.state", "length field" },
        { "render @mono.wav @out.wav --state @magic.state", "VC2!" },
        { "render @mono.wav @out.wav --state @noxml.state", "not XML" },
        { "render @mono.wav @out.wav --state @short.state", "too short" },
        { "render @mono.wav @out.wav --state @deep.state", "more than 256 tags" },
        { "render @mono.wav @out.wav --state @utf8.state", "not UTF-8" },
        { "render @mono.wav @out.wav --state @doctype.state", "document type" },
    };

    ASSERT_TRUE (file ("folder").createDirectory()); // empty, so a careless move would replace it
    // Names are enough here, since none of the outputs named in the table exists as a file.
    // Folders are not in the list, so the folder has its own check in the loop.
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

TEST_F (HostTool, StateFilesAreTakenExactlyWhenThePluginRestoresThem)
{
    const juce::String bass ("<PARAM id=\"Bass\" value=\"0.25\"/>");
    const juce::String document = "<OK>" + bass + "</OK>";
    // The length field is passed separately from the text, so that the two can disagree.
    auto chunk = [] (const juce::String& text, int lengthField)
    {
        juce::MemoryOutputStream data;
        data.write ("VC2!", 4);
        data.writeInt (lengthField);
        data << text;
        data.writeByte (0);
        return data.getMemoryBlock();
    };
    const int size = (int)document.getNumBytesAsUTF8();

    // What counts as restorable is asked of the plugin below, not written down here. A length of
    // size - 5 stops just before "</OK>", so the text it covers has no closing tag.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "exact", chunk (document, size) },
        { "length beyond the data", chunk (document, size + 1000) },
        { "length beyond the data, text cut", chunk ("<OK>" + bass, size + 1000) },
        { "length inside the text", chunk (document, size - 5) },
        { "lower-case root", chunk ("<ok>" + bass + "</ok>", size) },
        { "other root", chunk ("<KO>" + bass + "</KO>", size) },
        { "zero length", chunk (document, 0) },
        { "negative length", chunk (document, -1) },
        { "zero byte inside", chunk (document + juce::String::charToString (0) + "<a>", size + 4) },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        // A fresh plugin for each case, so a state restored earlier cannot hide a failure.
        auto plugin = LumoraTests::fromFactory();
        juce::MemoryBlock before, after;
        plugin->getStateInformation (before);
        plugin->setStateInformation (bytes.getData(), (int)bytes.getSize());
        plugin->getStateInformation (after);
        // A changed state is taken as proof of a restore. This works only while 0.25 is not the
        // value a fresh plugin already has for Bass.
        const bool restored = after != before;
        // checkState returns an empty message for a chunk it accepts, and that answer must agree
        // with what setStateInformation did.
        EXPECT_EQ (plugin->checkState (bytes.getData(), (int)bytes.getSize()).isEmpty(), restored);

        put ("in.state", bytes);
        // Removes the file of the previous case, which could otherwise pass for the result of this
        // one.
        file ("saved.state").deleteFile();
        EXPECT_EQ (run ("render @mono.wav @out.wav --state @in.state --save-state @saved.state") == 0, restored)
            << err.str();
        if (restored)
        {
            // The state saved after the render must equal the one the plugin holds right after
            // restoring, so rendering does not alter it.
            EXPECT_EQ (contentOf ("saved.state"), after);
        }
    }
}

TEST_F (HostTool, DamagedHeadersAreRefusedWithOneLine)
{
    const auto fmt8 = wavFormat (1, 1, 44100, 8);
    const auto fmt16 = wavFormat (1, 1, 44100, 16);
    const auto data = sine16 (100);
    const auto common = aiffCommon (1, 100, 16, 44100);
    // An SSND body starts with a data offset and a block size, both 0 here, before the 200 bytes
    // of sound.
    const auto sound = Chunks (true).u32 (0).u32 (0).bytes (sine16 (100, true)).block();

    // The lengths are chosen to break at a definite point. A RIFF size of 20 covers 28 bytes of
    // file: 12 of header and 16 of JUNK chunk, so the fmt chunk lies outside. An SSND length of
    // 208 promises the 8 bytes in front and 200 of sound, but only the 8 are there.
    const struct
    {
        const char* name;
        // The two COMM bodies that are cut end inside a field. After 12 of 18 bytes just four of
        // the ten rate bytes are present, and after 20 bytes two of the four letters of the
        // compression type.
        juce::MemoryBlock bytes;
        // A fragment of the expected line. For the rate limits, mono float output takes 4 bytes a
        // frame: 536870911 * 4 still fits a signed 32-bit field, while 536870912 * 4 is 2^31 and
        // does not. Stereo takes 8 bytes, which halves the limit.
        const char* message;
    } cases[] = {
        { "cut.wav", container (Chunks (false).chunk ("fmt ", fmt16), "WAVE"), "no data chunk" },
        { "cutheader.wav", container (Chunks (false).chunk ("fmt ", fmt16).text ("data"), "WAVE"),
          "ends inside the header of its data chunk" },
        { "nofmt.wav", container (Chunks (false).chunk ("JUNK", zeros (8)), "WAVE"), "no fmt chunk" },
        { "fmt2.wav", container (Chunks (false).chunk ("fmt ", zeros (2)).chunk ("data", data), "WAVE"),
          "fmt chunk is 2 bytes, too short" },
        { "fmthuge.wav", container (Chunks (false).chunk ("fmt ", fmt16, 0xffffff00).chunk ("data", data), "WAVE"),
          "fmt chunk claims 4294967040 bytes" },
        { "junk.wav",
          container (Chunks (false).chunk ("fmt ", fmt16).chunk ("JUNK", zeros (10), 0x7ffffff0).chunk ("data", data),
                     "WAVE"),
          "JUNK chunk claims" },
        { "datafirst.wav", container (Chunks (false).chunk ("data", data).chunk ("fmt ", fmt16), "WAVE"),
          "data chunk comes before its fmt chunk" },
        { "twodata.wav",
          container (Chunks (false).chunk ("fmt ", fmt16).chunk ("data", data).chunk ("data", data), "WAVE"),
          "two data chunks" },
        { "missing.wav", container (Chunks (false).chunk ("fmt ", fmt8).chunk ("data", {}, 4000), "WAVE"),
          "claims 4000 samples, but the file holds none" },
        { "riffsize.wav",
          container (Chunks (false).chunk ("JUNK", zeros (8)).chunk ("fmt ", fmt16).chunk ("data", data), "WAVE", 20),
          "no fmt chunk within the 28 bytes" },
        { "bits7.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (1, 1, 44100, 7)).chunk ("data", data), "WAVE"),
          "7-bit samples are not taken" },
        { "bits12.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (1, 1, 44100, 12)).chunk ("data", data), "WAVE"),
          "12-bit samples are not taken" },
        { "float64.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (3, 1, 44100, 64)).chunk ("data", zeros (800)), "WAVE"),
          "64-bit float samples are not taken" },
        { "adpcm.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (2, 1, 44100, 4)).chunk ("data", data), "WAVE"),
          "format 0x0002" },
        { "channels.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (1, 65535, 44100, 16)).chunk ("data", data), "WAVE"),
          "it has 65535 channels" },
        { "rate0.wav", container (Chunks (false).chunk ("fmt ", wavFormat (1, 1, 0, 16)).chunk ("data", data), "WAVE"),
          "sample rate of 0 Hz" },
        // The output's header holds its byte rate (4 bytes a sample) as a 32-bit int.
        { "fast.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (3, 1, 536870912, 32)).chunk ("data", zeros (400)),
                     "WAVE"),
          "WAV file at 536870912 Hz: its header holds rates up to 536870911 Hz" },
        { "faststereo.wav",
          container (Chunks (false).chunk ("fmt ", wavFormat (1, 2, 268435456, 16)).chunk ("data", zeros (400)),
                     "WAVE"),
          "up to 268435455 Hz" },
        { "cutrate.aiff",
          container (Chunks (true).chunk ("COMM", juce::MemoryBlock (common.getData(), 12), 18), "AIFF"),
          "ends inside its COMM chunk, before the sample rate" },
        { "comm20.aiff", container (Chunks (true).chunk ("COMM", zeros (20)).chunk ("SSND", sound), "AIFC"),
          "cut inside its compression type" },
        { "bits13.aiff",
          container (Chunks (true).chunk ("COMM", aiffCommon (1, 100, 13, 44100)).chunk ("SSND", sound), "AIFF"),
          "13-bit samples are not taken" },
        { "nossnd.aiff", container (Chunks (true).chunk ("COMM", common), "AIFF"), "no SSND chunk" },
        { "offset.aiff",
          container (Chunks (true)
                         .chunk ("COMM", common)
                         .chunk ("SSND", Chunks (true).u32 (5000).u32 (0).bytes (sine16 (100, true)).block()),
                     "AIFF"),
          "data offset of 5000 bytes" },
        { "ima4.aiff",
          container (Chunks (true).chunk ("COMM", aiffCommon (1, 100, 16, 44100, "ima4")).chunk ("SSND", sound),
                     "AIFC"),
          "compression type ima4" },
        { "rate1.aiff",
          container (Chunks (true).chunk ("COMM", aiffCommon (1, 100, 16, 1)).chunk ("SSND", sound), "AIFF"),
          "sample rate is not one from 2 Hz" },
        { "emptyssnd.aiff", container (Chunks (true).chunk ("COMM", common).chunk ("SSND", zeros (8), 208), "AIFF"),
          "claims 100 samples, but the file holds none" },
    };

    // With an output already in place, the snapshots in expectRefusal also show that its content
    // survives a refused render.
    file ("out.wav").replaceWithText ("the previous output");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The damaged file has to be written first, because expectRefusal takes its first snapshot
        // on entry.
        put (c.name, c.bytes);
        expectRefusal ("render @" + juce::String (c.name) + " @out.wav", c.message);
    }
}

TEST_F (HostTool, UnusualHeadersReadTheSameSamplesAsAPlainFile)
{
    const auto fmt16 = wavFormat (1, 1, 44100, 16);
    // 2001 samples are 4002 bytes; the same samples go into all the files below, so the renders
    // have to agree.
    const auto data = sine16 (2001);
    const auto common = aiffCommon (1, 2001, 16, 44100);
    // The 22 counts the bytes after it: 2 for the valid bits, 4 for the channel mask and 16 for
    // the subformat. With the plain 16 bytes and the count itself the body is 40 bytes.
    const auto fmtExtensible =
        Chunks (false)
            .bytes (wavFormat (0xfffe, 1, 44100, 16))
            .u16 (22)
            .u16 (16)
            .u32 (4)
            .bytes (juce::MemoryBlock ("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16))
            .block();
    // The 64-bit sizes are written as low and high halves: the RIFF size, the data size and the
    // sample count, then an empty table. The first sum is 4 for WAVE, 36 for this chunk, 24 for
    // fmt, 8 for the data header and the 4002 bytes of data, 4074 in all.
    const auto ds64 = Chunks (false)
                          .u32 (4 + 36 + 24 + 8 + (juce::int64)data.getSize())
                          .u32 (0)
                          .u32 ((juce::int64)data.getSize())
                          .u32 (0)
                          .u32 (2001)
                          .u32 (0)
                          .u32 (0)
                          .block();

    put ("plain.wav", container (Chunks (false).chunk ("fmt ", fmt16).chunk ("data", data), "WAVE"));
    ASSERT_EQ (run ("render @plain.wav @plain-out.wav"), 0) << err.str();
    // The render of the plainest file is the yardstick for all the cases.
    const auto expected = contentOf ("plain-out.wav");

    // Each file differs from the plain one in its wrapping, not its sound: an odd chunk with its
    // pad, a longer fmt, a RIFF size far beyond the end, AIFF in both byte orders, or an SSND
    // chunk that comes before COMM and skips 6 bytes by its data offset.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "odd-list.wav", container (Chunks (false)
                                         .chunk ("LIST", juce::MemoryBlock ("INFOabc", 7))
                                         .chunk ("fmt ", fmt16)
                                         .chunk ("data", data),
                                     "WAVE") },
        { "fmt18.wav", container (Chunks (false)
                                      .chunk ("fmt ", Chunks (false).bytes (fmt16).u16 (0).block())
                                      .chunk ("fact", zeros (4))
                                      .chunk ("data", data),
                                  "WAVE") },
        { "extensible.wav", container (Chunks (false).chunk ("fmt ", fmtExtensible).chunk ("data", data), "WAVE") },
        { "longriff.wav", container (Chunks (false).chunk ("fmt ", fmt16).chunk ("data", data), "WAVE", 0x7fffffff) },
        { "rf64.wav",
          [&]
          {
              // Both 32-bit sizes are filled with ones, which in RF64 sends the reader to the ds64
              // chunk for the real values.
              auto file =
                  container (Chunks (false).chunk ("ds64", ds64).chunk ("fmt ", fmt16).chunk ("data", data, 0xffffffff),
                             "WAVE", 0xffffffff);
              // container writes RIFF for little-endian files, so the tag is replaced afterwards.
              memcpy (file.getData(), "RF64", 4);
              return file;
          }() },
        { "plain.aiff",
          container (Chunks (true)
                         .chunk ("COMM", common)
                         .chunk ("SSND", Chunks (true).u32 (0).u32 (0).bytes (sine16 (2001, true)).block()),
                     "AIFF") },
        { "sowt.aiff", container (Chunks (true)
                                      .chunk ("FVER", Chunks (true).u32 (0xa2805140).block())
                                      .chunk ("COMM", aiffCommon (1, 2001, 16, 44100, "sowt"))
                                      .chunk ("SSND", Chunks (true).u32 (0).u32 (0).bytes (data).block()),
                                  "AIFC") },
        { "soundfirst.aiff",
          container (
              Chunks (true)
                  .chunk ("SSND", Chunks (true).u32 (6).u32 (0).bytes (zeros (6)).bytes (sine16 (2001, true)).block())
                  .chunk ("ANNO", juce::MemoryBlock ("hi", 2))
                  .chunk ("COMM", common),
              "AIFF") },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        put (name, bytes);
        ASSERT_EQ (run ("render @" + juce::String (name) + " @out.wav"), 0) << err.str();
        EXPECT_TRUE (juce::String (out.str()).contains (" 2001 samples;")) << out.str();
        // The whole file is compared, header included, so a wrong rate or length would show as
        // well as a wrong sample.
        EXPECT_EQ (contentOf ("out.wav"), expected);
    }
}

TEST_F (HostTool, AHeaderClaimingMoreThanTheFileHoldsRendersWhatIsThere)
{
    // 22 kB of 8-bit samples claiming 2^31 frames: JUCE's reader would pad to the claim with
    // zero bytes, which 8-bit reads as full-scale DC, for 8.6 GB of output.
    Chunks data (false);
    // Written by hand to put the claim of 0x80000000 bytes over 22000 real ones. At one byte a
    // frame that is 2147483648 frames, the count the summary must name.
    data.text ("data").u32 (0x80000000).bytes (juce::MemoryBlock (22000, true));
    put ("claim.wav",
         container (Chunks (false).chunk ("fmt ", wavFormat (1, 1, 44100, 8)).bytes (data.block()), "WAVE"));
    // A frame count JUCE reads as negative.
    put ("claim.aiff",
         container (Chunks (true)
                        .chunk ("COMM", aiffCommon (2, 0x80000000, 16, 48000))
                        .chunk ("SSND", Chunks (true).u32 (0).u32 (0).bytes (sine16 (2000, true)).block()),
                    "AIFF"));

    // The AIFF holds 2000 values in two channels, so 1000 frames; the WAV holds one byte a frame,
    // so all 22000 count.
    for (const auto& [name, frames] : { std::pair ("claim.wav", 22000), std::pair ("claim.aiff", 1000) })
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (run ("render @" + juce::String (name) + " @out.wav"), 0) << err.str();
        EXPECT_TRUE (juce::String (out.str()).contains (juce::String (frames) +
                                                        " samples (all the file holds; its header claims 2147483648);"))
            << out.str();
        EXPECT_EQ (read ("out.wav")->lengthInSamples, frames);
    }
}

TEST_F (HostTool, OutputsReplaceOnlyRegularWritableFilesThatAreNotTheInput)
{
    const auto path = [this] (const char* name) { return file (name).getFullPathName().toStdString(); };
    file ("old.wav").replaceWithText ("old output");
    // An unusual mode, so that the check further down can tell kept permissions from default ones.
    ASSERT_EQ (chmod (path ("old.wav").c_str(), 0640), 0);
    file ("readonly.wav").replaceWithText ("keep me");
    ASSERT_EQ (chmod (path ("readonly.wav").c_str(), 0444), 0);
    ASSERT_EQ (mkfifo (path ("pipe.wav").c_str(), 0600), 0);
    ASSERT_TRUE (file ("folder").createDirectory());
    // The target is relative and is resolved from the folder of the link, not from the working
    // folder of the test.
    ASSERT_EQ (symlink ("old.wav", path ("link.wav").c_str()), 0);
    ASSERT_EQ (symlink ("mono.wav", path ("input-link.wav").c_str()), 0);
    ASSERT_EQ (symlink ("nothing.wav", path ("dangling.wav").c_str()), 0);
    // A hard link is the same file under a second name, so comparing paths, even resolved ones,
    // would not reveal it as the input.
    ASSERT_EQ (link (path ("mono.wav").c_str(), path ("hard.wav").c_str()), 0);
    // A device node of our own (root may make one), never the system's.
    const bool haveDevice = mknod (path ("device.wav").c_str(), S_IFCHR | 0666, makedev (1, 3)) == 0;

    // These reach a forbidden file by different ways: directly, through symbolic and hard links,
    // through a path with "..", and as the state file instead of the output. link.wav leads to
    // old.wav, so naming both would write two results to one file.
    const std::pair<juce::String, const char*> refused[] = {
        { "render @mono.wav @readonly.wav", "it is read-only" },
        { "render @mono.wav @pipe.wav", "it is a named pipe" },
        { "render @mono.wav @folder", "it is a folder" },
        { "render @mono.wav @dangling.wav", "a file that does not exist" },
        { "render @mono.wav @mono.wav", "it is the input file" },
        { "render @mono.wav @input-link.wav", "it is the input file" },
        { "render @mono.wav @hard.wav", "it is the input file" },
        { "render @mono.wav " + folder.getFullPathName() + "/folder/../mono.wav", "it is the input file" },
        { "render @mono.wav @out.wav --save-state @mono.wav", "it is the input file" },
        { "render @mono.wav @out.wav --save-state @readonly.wav", "it is read-only" },
        { "render @mono.wav @link.wav --save-state @old.wav", "names the output file" },
        { "render @mono.wav @device.wav", haveDevice ? "it is a device" : "it is a named pipe" },
    };

    for (const auto& [commandLine, message] : refused)
    {
        SCOPED_TRACE (commandLine);
        // Making a device node needs rights that an ordinary user lacks, so without one the case
        // is skipped.
        if (commandLine.contains ("device") && !haveDevice)
            continue;
        expectRefusal (commandLine, message);
    }

    struct stat info = {};
    ASSERT_EQ (stat (path ("readonly.wav").c_str(), &info), 0);
    // The mask drops the bits for the kind of file and leaves the permissions.
    EXPECT_EQ (info.st_mode & 07777, 0444u);
    if (haveDevice)
    {
        ASSERT_EQ (stat (path ("device.wav").c_str(), &info), 0);
        EXPECT_TRUE (S_ISCHR (info.st_mode));
    }

    // A link leads to the file it names: that file is replaced, keeping its permissions, and
    // the link stays a link.
    ASSERT_EQ (run ("render @mono.wav @link.wav --save-state @link.state"), 0) << err.str();
    // lstat sees the link and stat the file behind it, so the two calls check the two halves of
    // the rule above.
    ASSERT_EQ (lstat (path ("link.wav").c_str(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode));
    ASSERT_EQ (stat (path ("old.wav").c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    ASSERT_NE (read ("old.wav"), nullptr);
    // 3000 is the length of mono.wav, so the new render has reached the file behind the link.
    EXPECT_EQ (read ("old.wav")->lengthInSamples, 3000);
    EXPECT_TRUE (file ("link.state").existsAsFile());
}

TEST_F (HostTool, StateFilesOtherThanSmallRegularFilesAreRefusedUnread)
{
    const auto big = file ("big.state");
    ASSERT_TRUE (big.create());
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), 3LL << 30), 0); // sparse: no disk used
    ASSERT_EQ (mkfifo (file ("pipe.state").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (file ("folder").createDirectory());

    // Reading /dev/zero would never end and opening the pipe would wait for a writer, so the kind
    // must be checked before the content is touched. The last size is 3 * 2^30.
    const std::pair<juce::String, const char*> cases[] = {
        { "/dev/zero", "it is not a regular file" },
        { file ("pipe.state").getFullPathName(), "it is not a regular file" },
        { file ("folder").getFullPathName(), "it is not a regular file" },
        { big.getFullPathName(), "it is 3221225472 bytes, more than a state can be (1048576)" },
    };

    for (const auto& [state, message] : cases)
    {
        SCOPED_TRACE (state);
        // Run apart, so that a read that blocks fails the test instead of hanging it.
        auto refusal = std::async (std::launch::async, [&, s = state, m = message]
                                   { expectRefusal ("render @mono.wav @out.wav --state " + s, m); });
        if (refusal.wait_for (std::chrono::seconds (20)) == std::future_status::timeout)
        {
            ADD_FAILURE() << "the state file was read";
            // Opening the write end frees a reader stuck on the pipe, and closing it again gives
            // that reader an end of file. O_NONBLOCK keeps this thread from getting stuck itself
            // when nobody is reading.
            close (::open (file ("pipe.state").getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));
        }
        // Waits for the other thread, whose failures count for this test, before the next case
        // uses the same streams.
        refusal.get();
    }
}

TEST_F (HostTool, AFailedRenderLeavesNoTemporaryFileAndTheOldOutput)
{
    // Written before the limit is set, because at 200000 frames of 4 bytes this file is itself
    // larger than 100000 bytes.
    writeWav ("long.wav", 2, 44100.0, 200000, 16);
    file ("out.wav").replaceWithText ("the previous output");
    const auto before = files();

    {
        LumoraTests::ScopedFileSizeLimit limit (100000); // the output stops a tenth of the way in
        EXPECT_NE (run ("render @long.wav @out.wav"), 0);
    }

    EXPECT_TRUE (juce::String (err.str()).contains ("cannot write")) << err.str();
    // A temporary file left behind would show up as an extra name.
    EXPECT_EQ (files(), before);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "the previous output");
}

TEST_F (HostTool, AnInterruptedRenderLeavesNoTemporaryFileAndTheOldOutput)
{
    // The program itself, since the signal ends it. A long render, one sample a block.
    writeWav ("long.wav", 2, 44100.0, 4000000, 16);
    file ("out.wav").replaceWithText ("the previous output");
    // Taken after the old output is in place; any name not in this list belongs to the running
    // program.
    const auto before = files();

    for (const int signalNumber : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signalNumber);
        // The strings are named variables because argv keeps pointers into them until the program
        // has been started.
        const std::string program (LUMORA_HOST_PROGRAM), input (file ("long.wav").getFullPathName().toStdString()),
            output (file ("out.wav").getFullPathName().toStdString());
        const char* const argv[] = {
            program.c_str(), "render", input.c_str(), output.c_str(), "--block", "1", nullptr
        };
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*> (argv), environ), 0);

        // Once the temporary output is there and growing, the render is under way.
        bool rendering = false;
        // Waits at most 3000 * 10 ms, about 30 seconds, so a program that never starts writing
        // fails the test instead of hanging it.
        for (int i = 0; i < 3000 && !rendering; ++i)
        {
            for (const auto& name : files())
                if (!before.contains (name) && file (name).getSize() > 0)
                    rendering = true;
            juce::Thread::sleep (10);
        }
        // Sent even when no output was seen, so that waitpid below does not have to sit through
        // the whole render; the missing output is reported afterwards.
        kill (pid, signalNumber);
        int status = 0;
        // The folder may be inspected only once the program has ended, since it removes its
        // temporary file on the way out.
        ASSERT_EQ (waitpid (pid, &status, 0), pid);

        EXPECT_TRUE (rendering);
        // The program must die of the signal itself. Cleaning up and then leaving with an ordinary
        // exit code would not pass.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << status;
        EXPECT_EQ (files(), before);
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "the previous output");
    }
}

TEST_F (HostTool, ProgressGoesToATerminalOrForALongFile)
{
    // 80800 samples at 8000 Hz are 10.1 seconds.
    writeWav ("long.wav", 1, 8000.0, 80800, 16); // just over ten seconds

    ASSERT_EQ (run ("render @long.wav @out.wav --block 4096"), 0) << err.str();
    juce::StringArray lines;
    lines.addLines (juce::String (err.str()).trimEnd());
    // About 20 blocks are rendered, but a line appears only for each further tenth.
    ASSERT_EQ (lines.size(), 10) << err.str();
    EXPECT_EQ (lines[0], "rendering 10%");
    EXPECT_EQ (lines[9], "rendering 100%");

    // A terminal gets one self-overwriting line even for a short file, cleared at the end.
    ASSERT_EQ (run ("render @mono.wav @out.wav --block 1000", true), 0) << err.str();
    const juce::String counting (err.str());
    // 3000 samples in blocks of 1000 give thirds, rounded down to 33 and 66. The carriage return
    // in front makes each figure overwrite the last.
    EXPECT_TRUE (counting.startsWith ("\rrendering 33%\rrendering 66%\rrendering 100%")) << counting;
    EXPECT_FALSE (counting.containsChar ('\n'));
}

TEST_F (HostTool, DescribeListsComponentsParametersProgramsAndLatency)
{
    ASSERT_EQ (run ("describe"), 0) << err.str();
    const juce::String text (out.str());
    // These fragments may stand anywhere in the text, so its layout can change as long as the
    // facts stay. The version comes from the build, not from a literal.
    for (const auto* expected : { "Lumora-20C by Quillmere Audio, version " LUMORA_PROJECT_VERSION, "category: 65",
                                  "'Qmab'", "'Lu20'", "components: 2", "Mono -> Mono:", "13='jcbb' 14='jybb'",
                                  "13='jccc' 14='jycc'", "309=1", "151=0", "parameters: 11", "\"Master Bypass\"",
                                  "10 \"Output  \"", "programs: 13", "latency after preparation", ": 32 samples" })
        EXPECT_TRUE (text.contains (expected)) << expected << "\n" << text;
}

TEST (HostToolLevels, DecibelText)
{
    EXPECT_EQ (LumoraHostTool::formatDecibels (1.0), "0.00");
    // The argument is a linear amplitude: 20 * log10 (0.5) is -6.0206, shown with two decimals.
    EXPECT_EQ (LumoraHostTool::formatDecibels (0.5), "-6.02");
    EXPECT_EQ (LumoraHostTool::formatDecibels (0.0), "-inf");
    // A level that is not a number is printed like silence, so "nan" never reaches the summary.
    EXPECT_EQ (LumoraHostTool::formatDecibels (std::nan ("")), "-inf");
}
