/*
 * Carries out the commands describe and render and turns each reported failure into one message
 * and an exit code. Helpers give up by calling fail, which throws a ToolError through all callers
 * to run, so their return values need no error case. render resolves options against a fresh
 * plug-in instance first, prepares it, then applies state, program and settings in that order. It
 * streams the input block by block into a temporary file, and the results replace their targets
 * only at the end.
 */
#include "standin/LumoraHostTool.h"

#include "processor/BaseProcessor.h"
#include "standin/AudioFileHeader.h"
#include "standin/OutputFile.h"
#include "standin/StandInDescription.h"
#include "standin/StandInWrapper.h"
#include "standin/StemFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace QMA
{
namespace
{
    const char* const usageText =
        "usage: lumora-host describe\n"
        "       lumora-host render IN.wav OUT.wav [--program N|NAME] [--set ID=VALUE]... [--block N]\n"
        "                          [--bypass] [--double] [--state FILE] [--save-state FILE]\n"
        "\n"
        "render puts a mono or stereo WAV/AIFF file through a fresh plug-in instance and writes\n"
        "32-bit float WAV. --set takes a parameter ID (exact, blanks included) or index and a plain\n"
        "value: a choice index, or 0..1 for a knob. The state is restored first, then the program\n"
        "is selected, then the --set values are applied.\n";

    // 1 stands for work that failed, such as an unreadable file; 2 for a command line that has to
    // be changed.
    constexpr int exitFailure = 1;
    constexpr int exitUsage = 2;

    /** A failure the tool reports in one line and leaves by. */
    struct ToolError
    {
        juce::String message;
        int exitCode;
    };

    // Throwing, rather than exiting on the spot, lets destructors run on the way out, so streams
    // are closed. The noreturn mark allows functions such as resolveParameter to end in this call
    // without a return.
    [[noreturn]] void fail (const juce::String& message, int exitCode = exitFailure)
    {
        throw ToolError{ message, exitCode };
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }

    // Takes plain digits only, so a sign or a decimal point is refused and the result is never
    // negative. Nine digits are the limit because 999999999 fits a 32-bit int and ten digits might
    // not. The result stays unchanged on failure.
    bool parseInteger (const juce::String& text, int& result)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || trimmed.length() > 9 || !trimmed.containsOnly ("0123456789"))
            return false;
        result = trimmed.getIntValue();
        return true;
    }

    bool parseNumber (const juce::String& text, double& result)
    {
        const auto trimmed = text.trim().toStdString();
        if (trimmed.empty())
            return false;
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it, so an old ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        const double value = std::strtod (trimmed.c_str(), &end);
        // The whole text must be used up, which refuses "0.5x". strtod also accepts "inf" and
        // "nan", so the finite test is needed as well, and ERANGE catches values such as 1e999.
        if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !std::isfinite (value))
            return false;
        result = value;
        return true;
    }

    // The optionals keep "not given" apart from "given but empty": --program with an empty name is
    // still looked up, and refused if no program matches.
    struct RenderOptions
    {
        juce::File input, output;
        std::optional<juce::String> program;
        std::vector<std::pair<juce::String, juce::String>> settings; // ID or index, plain value text
        int blockSize = LumoraHostTool::defaultBlockSize;
        bool bypass = false;
        bool useDouble = false;
        std::optional<juce::File> stateFile, saveStateFile;
    };

    // Starts at 1 because args[0] is the command itself. Names and values are only split here;
    // whether a parameter or program exists is decided in render, where there is a plug-in to ask.
    RenderOptions parseRenderArguments (const juce::StringArray& args)
    {
        RenderOptions options;
        juce::StringArray positional;

        for (int i = 1; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            // Captures i by reference and moves it on, so the loop does not see the value as an
            // argument of its own. A value may therefore begin with "--".
            auto value = [&]() -> juce::String
            {
                if (i + 1 >= args.size())
                    fail (arg + " needs a value", exitUsage);
                return args[++i];
            };

            if (arg == "--program")
                options.program = value();
            else if (arg == "--set")
            {
                const auto setting = value();
                // The first equals sign splits the text, so an ID cannot contain one. A position
                // of 0 means an empty ID and -1 no sign at all; both are refused. An empty value
                // passes here and is refused by toNormalised.
                const int equals = setting.indexOfChar ('=');
                if (equals <= 0)
                    fail ("--set needs ID=VALUE, got " + quoted (setting), exitUsage);
                options.settings.emplace_back (setting.substring (0, equals), setting.substring (equals + 1));
            }
            else if (arg == "--block")
            {
                const auto text = value();
                if (!parseInteger (text, options.blockSize) || options.blockSize < 1 ||
                    options.blockSize > LumoraHostTool::maximumBlockSize)
                    fail ("--block needs a whole number from 1 to " + juce::String (LumoraHostTool::maximumBlockSize) +
                              ", got " + quoted (text),
                          exitUsage);
            }
            else if (arg == "--bypass")
                options.bypass = true;
            else if (arg == "--double")
                options.useDouble = true;
            else if (arg == "--state")
                options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg == "--save-state")
                options.saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
            else if (arg.startsWith ("--"))
                fail ("unknown option " + arg, exitUsage);
            else
                positional.add (arg);
        }

        // Only words with two leading dashes count as options, so "-x" is taken as a file name and
        // is part of this count.
        if (positional.size() != 2)
            fail ("render needs an input and an output file", exitUsage);

        // A relative path is taken from the working directory; an absolute one stands as it is.
        options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
        return options;
    }

    /** Peak and RMS over every sample of every channel. */
    struct Levels
    {
        double peak = 0.0;
        double sumOfSquares = 0.0;
        juce::int64 count = 0;
        juce::int64 nonFinite = 0;

        template <typename FloatType> void add (const juce::AudioBuffer<FloatType>& buffer, int numSamples)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const auto* data = buffer.getReadPointer (ch);
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = (double)data[i];
                    // A single NaN or infinity would stay in the sum for good and spoil the RMS,
                    // so such samples are counted apart and left out of peak, sum and count.
                    if (!std::isfinite (x))
                    {
                        ++nonFinite;
                        continue;
                    }
                    peak = juce::jmax (peak, std::abs (x));
                    sumOfSquares += x * x;
                    ++count;
                }
            }
        }

        // The count covers samples, not frames: 100 finite stereo frames divide by 200. With
        // nothing counted, the result is 0 instead of a division by zero.
        double rms() const { return count > 0 ? std::sqrt (sumOfSquares / (double)count) : 0.0; }
    };

    // The exact ID is tried before the index, so an ID made of digits wins over the parameter at
    // that position.
    int resolveParameter (StandInWrapper& wrapper, const juce::String& idOrIndex)
    {
        const int byId = wrapper.findParameterIndex (idOrIndex);
        if (byId >= 0)
            return byId;

        const auto& parameters = wrapper.getProcessor().getParameters();
        int index = -1;
        // parseInteger yields no negative numbers, so the upper bound is the only one to test.
        if (parseInteger (idOrIndex, index) && index < parameters.size())
            return index;

        // IDs match with their blanks, which are easy to miss on a command line. A parameter whose
        // ID differs only in outer blanks is suggested but not chosen.
        juce::String hint;
        for (auto* parameter : parameters)
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->paramID.trim() == idOrIndex.trim())
                    hint = " (did you mean " + quoted (withId->paramID) + "?)";

        fail ("unknown parameter " + quoted (idOrIndex) + hint, exitUsage);
    }

    /** A plain value (choice index, or the knob's own range) as the normalised value the host sends. */
    double toNormalised (juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& text)
    {
        double plain = 0.0;
        if (!parseNumber (text, plain))
            fail ("value for " + quoted (name) + " is not a finite number: " + quoted (text), exitUsage);

        // A parameter without a range of its own is taken to run from 0 to 1, and its value then
        // passes through unchanged.
        double low = 0.0, high = 1.0;
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter);
        if (ranged != nullptr)
        {
            low = (double)ranged->getNormalisableRange().start;
            high = (double)ranged->getNormalisableRange().end;
        }

        if (plain < low || plain > high)
            fail ("value " + text.trim() + " for " + quoted (name) + " is outside " + juce::String (low) + ".." +
                      juce::String (high),
                  exitUsage);

        // Choices have nothing between them: 2 and 2.0 pass, 1.5 is refused.
        if (parameter.isDiscrete() && plain != std::round (plain))
            fail ("value for " + quoted (name) + " must be a whole number (a choice index), got " + text.trim(),
                  exitUsage);

        return ranged != nullptr ? (double)ranged->convertTo0to1 ((float)plain) : plain;
    }

    // Unlike for parameters, the index comes first: with 10 programs, "3" is the program at index
    // 3 even if another is named "3", while "12" can only match a name. Among equal names the
    // first one wins.
    int resolveProgram (juce::AudioProcessor& processor, const juce::String& indexOrName)
    {
        int index = -1;
        if (parseInteger (indexOrName, index) && index < processor.getNumPrograms())
            return index;

        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == indexOrName)
                return i;

        fail ("unknown program " + quoted (indexOrName) + " (lumora-host describe lists the " +
                  juce::String (processor.getNumPrograms()) + " programs)",
              exitUsage);
    }

    // Falls back to the index as text, a form that resolveParameter accepts too, so what describe
    // prints can be given to --set.
    juce::String parameterId (juce::AudioProcessorParameter& parameter)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
            return withId->paramID;
        return juce::String (parameter.getParameterIndex());
    }

    /** A file the tool writes, checked before anything is written. */
    std::unique_ptr<OutputFile> openOutput (const juce::File& path)
    {
        juce::String problem;
        auto file = OutputFile::open (path, problem);
        if (file == nullptr)
            fail ("cannot write " + path.getFullPathName() + ": " + problem);
        return file;
    }

    /** Writes bytes to the output's temporary file; the caller puts it in place. */
    void writeTemporary (const OutputFile& output, const juce::MemoryBlock& data)
    {
        juce::FileOutputStream stream (output.getTemporaryFile());
        // The comma expression flushes before it asks for the status, because buffered bytes may
        // reach the disk only then and a full disk would otherwise go unnoticed.
        if (stream.failedToOpen() || !stream.write (data.getData(), data.getSize()) ||
            (stream.flush(), stream.getStatus().failed()))
            fail ("cannot write " + output.getTarget().getFullPathName());
    }

    /** The size of a regular file, before it is opened: a pipe would block the tool and a device
        might never end. An empty optional when path is something else; fails when it is missing. */
    std::optional<juce::int64> regularFileSize (const juce::File& path, const juce::String& what)
    {
        // stat follows links, so a link to a regular file is accepted and the size is that of the
        // file behind it.
        struct stat info = {};
        if (stat (path.getFullPathName().toRawUTF8(), &info) != 0)
            fail ("cannot read " + what + path.getFullPathName() + ": no such file");
        if (!S_ISREG (info.st_mode))
            return std::nullopt;
        return (juce::int64)info.st_size;
    }

    /** The state file's bytes, refused unread when it is no regular file or far too large. */
    juce::MemoryBlock readStateFile (const juce::File& path)
    {
        const auto name = path.getFullPathName();
        const auto size = regularFileSize (path, "state file ");
        // This tests whether the optional holds a size, not the size itself; an empty regular file
        // gives 0 and goes on.
        if (!size)
            fail ("cannot read state file " + name + ": it is not a regular file");

        auto tooLarge = [&name] (juce::int64 bytes)
        {
            fail ("cannot read state file " + name + ": it is " + juce::String (bytes) +
                  " bytes, more than a state can be (" + juce::String (LumoraHostTool::maximumStateFileSize) + ")");
        };
        if (*size > LumoraHostTool::maximumStateFileSize)
            tooLarge (*size);

        juce::MemoryBlock data;
        juce::FileInputStream in (path);
        if (!in.openedOk())
            fail ("cannot read state file " + name);
        // One byte above the limit is enough to tell the cases apart: a file of exactly the
        // maximum size passes, and a longer one yields maximum plus one and is refused without
        // being read to its end.
        in.readIntoMemoryBlock (data, LumoraHostTool::maximumStateFileSize + 1); // it may have grown
        if ((juce::int64)data.getSize() > LumoraHostTool::maximumStateFileSize)
            tooLarge ((juce::int64)data.getSize());
        return data;
    }

    /** Opens the input for reading once its chunks are known to say what it holds. The reader
        then reads only the frames the file has. */
    std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input, AudioFileHeader& header)
    {
        const auto name = input.getFullPathName();
        // Only the kind of file matters here, so the size is dropped. The test has to precede
        // AudioFileHeader::read, which opens the file.
        if (!regularFileSize (input, {}))
            fail ("cannot read " + name + ": it is not a regular file");

        header = AudioFileHeader::read (input);
        if (header.problem.isNotEmpty())
            fail ("cannot read " + name + ": " + header.problem);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
        if (reader == nullptr)
            fail ("cannot read " + name + " as audio (WAV or AIFF)");

        // A reader that took other values than the chunks give has read other chunks.
        if ((int)reader->numChannels != header.numChannels || reader->sampleRate != header.sampleRate ||
            (int)reader->bitsPerSample != header.bitsPerSample || reader->usesFloatingPointData != header.isFloat ||
            reader->lengthInSamples != header.readerLength)
            fail ("cannot read " + name + ": its header can be read in more than one way");

        // Must come after the comparison above, which needs the length the reader found by itself.
        // If the header claims 1000 frames and the file holds 600, the reader is checked against
        // its expected length first and then cut to 600.
        reader->lengthInSamples = header.framesPresent;
        return reader;
    }

    // Prints the static description first, then asks a live instance for its parameters and
    // programs. Preparation comes last, so the listed values are those of an instance that has not
    // been prepared.
    int describe (std::ostream& out)
    {
        const auto d = StandInDescription::create();

        out << d.names.joinIntoString (", ") << " by " << d.maker << ", version " << d.version << " (0x"
            << juce::String::toHexString (d.versionCode) << ")\n";
        out << "effect identifier: " << d.effectIdentifier << "\n";
        out << "category: " << (int)d.category << "\n";
        out << "manufacturer code: '" << StandInDescription::fourCharCode (d.manufacturerCode) << "', product code: '"
            << StandInDescription::fourCharCode (d.productCode) << "'\n";
        out << "state chunk type: '" << StandInDescription::fourCharCode (d.chunkType) << "'\n";
        out << "MIDI in: " << (d.acceptsMidi ? "yes" : "no") << ", MIDI out: " << (d.producesMidi ? "yes" : "no")
            << ", own editor: " << (d.hasEditor ? "yes" : "no") << ", meters: " << d.numMeters << "\n";

        out << "components: " << d.components.size() << "\n";
        for (const auto& c : d.components)
        {
            out << "  " << StemFormat::getName (c.inputStem) << " -> " << StemFormat::getName (c.outputStem) << ":";
            for (const auto& p : c.properties)
            {
                out << " " << p.id << "=";
                // Identifiers are printed as four characters and stem formats in hexadecimal;
                // other properties stay plain numbers.
                switch (p.id)
                {
                case StandInDescription::manufacturerId:
                case StandInDescription::productId:
                case StandInDescription::nativePluginId:
                case StandInDescription::audioSuitePluginId:
                    out << "'" << StandInDescription::fourCharCode (p.value) << "'";
                    break;
                case StandInDescription::inputStemFormat:
                case StandInDescription::outputStemFormat:
                    out << "0x" << juce::String::toHexString (p.value);
                    break;
                default:
                    out << p.value;
                }
            }
            out << "\n";
        }

        StandInWrapper wrapper;
        auto& processor = wrapper.getProcessor();
        const auto& parameters = processor.getParameters();

        out << "parameters: " << parameters.size() << ", and the host's "
            << quoted (wrapper.getMasterBypassParameter().getName (100)) << "\n";
        for (auto* parameter : parameters)
        {
            out << "  " << parameter->getParameterIndex() << " " << quoted (parameterId (*parameter)) << " name "
                << quoted (parameter->getName (100)) << ", default "
                << quoted (parameter->getText (parameter->getDefaultValue(), 100)) << ", value "
                << quoted (parameter->getCurrentValueAsText());
            if (parameter->isDiscrete() && !parameter->getAllValueStrings().isEmpty())
                out << ", choices " << parameter->getAllValueStrings().joinIntoString (" | ");
            out << "\n";
        }

        out << "programs: " << processor.getNumPrograms() << "\n";
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            out << "  " << i << " " << quoted (processor.getProgramName (i)) << "\n";

        const double rate = 44100.0;
        // A refusal is printed as a finding and does not change the exit code.
        if (wrapper.initialise (rate, StemFormat::stereo, StemFormat::stereo))
            out << "latency after preparation (" << rate << " Hz, stereo, " << wrapper.getMaximumBlockSize()
                << " samples): " << wrapper.getReportedLatency() << " samples\n";
        else
            out << "latency: the plug-in refuses stereo at " << rate << " Hz\n";
        return 0;
    }

    // Runs one block through the wrapper in the precision of work. In the float case work goes
    // unused, and render passes the input buffer merely to fill the argument.
    template <typename FloatType>
    void processThrough (StandInWrapper& wrapper, juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out,
                         juce::AudioBuffer<FloatType>& work, int numSamples)
    {
        if constexpr (std::is_same<FloatType, float>::value)
        {
            juce::ignoreUnused (work);
            wrapper.process (in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), numSamples);
        }
        else
        {
            for (int ch = 0; ch < in.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    work.setSample (ch, i, (double)in.getSample (ch, i));
            // The work buffer serves as input and output at once, so the double samples are
            // processed in place and then narrowed to float for the writer.
            wrapper.process (work.getArrayOfReadPointers(), work.getArrayOfWritePointers(), numSamples);
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < numSamples; ++i)
                    out.setSample (ch, i, (float)work.getSample (ch, i));
        }
    }

    // The order of the steps matters: mistakes in the options are found before audio runs, the
    // wrapper is prepared before anything is restored into it, and targets are replaced only after
    // the temporary files are complete.
    int render (const RenderOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal)
    {
        AudioFileHeader header;
        const auto reader = openInput (options.input, header);
        const int numChannels = header.numChannels;
        const double sampleRate = header.sampleRate;

        // JUCE's WAV writer stores the byte rate (4 bytes per sample and channel) as a 32-bit int.
        const auto bytesPerSecond = 4.0 * numChannels * sampleRate;
        // The product is formed in double, where it cannot overflow before the comparison. The
        // limit comes to 536870911 Hz for mono and 268435455 Hz for stereo.
        if (bytesPerSecond > (double)std::numeric_limits<int>::max())
            fail (juce::String ("cannot write a ") + (numChannels == 1 ? "mono" : "stereo") + " WAV file at " +
                  juce::String ((juce::int64)sampleRate) + " Hz: its header holds rates up to " +
                  juce::String (std::numeric_limits<int>::max() / (4 * numChannels)) + " Hz");

        StandInWrapper wrapper;
        auto& processor = wrapper.getProcessor();

        // Everything is checked before any audio runs or any file is written.
        std::vector<std::pair<int, double>> settings;
        // Names and values are turned into indices and normalised numbers now but applied after
        // the state and the program. The vector keeps the command line's order, including an ID
        // that is given twice.
        for (const auto& [idOrIndex, valueText] : options.settings)
        {
            const int index = resolveParameter (wrapper, idOrIndex);
            auto* parameter = processor.getParameters()[index];
            settings.emplace_back (index, toNormalised (*parameter, parameterId (*parameter), valueText));
        }

        // -1 means that no program was asked for; resolveProgram itself returns only valid indices
        // or fails.
        const int program = options.program ? resolveProgram (processor, *options.program) : -1;

        juce::MemoryBlock restoredState;
        if (options.stateFile)
        {
            restoredState = readStateFile (*options.stateFile);
            // The plug-in's own rule, so that the tool takes exactly the chunks the plug-in restores.
            const auto problem = dynamic_cast<const BaseProcessor&> (processor).checkState (
                restoredState.getData(), (int)restoredState.getSize());
            if (problem.isNotEmpty())
                fail (options.stateFile->getFullPathName() + " is not a state chunk: " + problem);
        }

        if (options.useDouble && !processor.supportsDoublePrecisionProcessing())
            fail ("the plug-in does not process double precision");

        // AudioFileHeader lets only one or two channels through, so whatever is not mono is
        // stereo.
        const auto stem = numChannels == 1 ? StemFormat::mono : StemFormat::stereo;
        // A small --block does not lower the prepared maximum below the wrapper's initial one; a
        // larger --block raises it, so that every block of the loop fits.
        if (!wrapper.initialise (sampleRate, stem, stem,
                                 juce::jmax (StandInWrapper::initialMaximumBlockSize, options.blockSize),
                                 options.useDouble))
            fail ("the plug-in does not take " + StemFormat::getName (stem).toLowerCase() + " audio at " +
                  juce::String (sampleRate) + " Hz");

        // State, program and settings follow in the order that the usage text promises.
        if (options.stateFile)
            wrapper.setChunk (restoredState.getData(), (int)restoredState.getSize());

        if (program >= 0)
        {
            // The processor ignores the first program change after preparation until it has
            // processed a block: an empty block first lets the program count from sample 0.
            float* noChannels[StandInWrapper::maxChannels]{};
            // One sample per channel gives the wrapper real pointers to receive, although the
            // block it is asked to process has length 0.
            juce::AudioBuffer<float> empty (numChannels, 1);
            for (int ch = 0; ch < numChannels; ++ch)
                noChannels[ch] = empty.getWritePointer (ch);
            wrapper.process (noChannels, noChannels, 0);
            processor.setCurrentProgram (program);
        }

        for (const auto& [index, normalised] : settings)
            wrapper.setParameterNormalised (index, normalised);

        wrapper.setBypass (options.bypass);

        // The files are compared as files: a link or another name for the input is the input.
        const auto output = openOutput (options.output);
        const auto stateOutput = options.saveStateFile ? openOutput (*options.saveStateFile) : nullptr;
        for (const auto* file : { output.get(), stateOutput.get() })
            if (file != nullptr && file->wouldReplace (options.input))
                fail ("cannot write " + file->getTarget().getFullPathName() + ": it is the input file", exitUsage);
        // The state would replace the rendered audio after it was written.
        if (stateOutput != nullptr && stateOutput->isSameFileAs (*output))
            fail ("--save-state names the output file " + options.output.getFullPathName(), exitUsage);

        std::unique_ptr<juce::AudioFormatWriter> writer;
        {
            // The unique_ptr keeps the stream until a writer exists, because createWriterFor takes
            // ownership only when it succeeds. Releasing it earlier would leak the stream on
            // failure, and not releasing it would delete it twice.
            auto stream = std::make_unique<juce::FileOutputStream> (output->getTemporaryFile());
            if (stream->failedToOpen())
                fail ("cannot write " + options.output.getFullPathName());
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int)numChannels,
                                                                  32, {}, 0));
            if (writer == nullptr)
                fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz");
            stream.release(); // the writer owns it now
        }

        const int block = options.blockSize;
        juce::AudioBuffer<float> inBuffer (numChannels, block), outBuffer (numChannels, block);
        // Without --double the buffer has no channels and no samples, since the float path does
        // not touch it.
        juce::AudioBuffer<double> work (options.useDouble ? numChannels : 0, options.useDouble ? block : 0);
        Levels inLevels, outLevels;

        // May be 0 for a header that claims no frames: the loop is then skipped, which also keeps
        // the percentage from dividing by zero, and the levels print as -inf.
        const auto total = header.framesPresent;
        // A terminal sees one line that counts up; a log sees a line per tenth, and only for a
        // long file.
        const bool isLong = (double)total / sampleRate > LumoraHostTool::progressMinimumSeconds;
        const bool showProgress = errIsTerminal || isLong;
        const int progressStep = errIsTerminal ? 1 : 10;
        int shownPercent = 0;

        for (juce::int64 position = 0; position < total; position += block)
        {
            // The last block may be short: 1000 frames in blocks of 512 are read as 512 and then
            // 488. Only the first n samples of the buffers count from here on.
            const int n = (int)juce::jmin ((juce::int64)block, total - position);
            if (!reader->read (&inBuffer, 0, n, position, true, true))
                fail ("cannot read " + options.input.getFullPathName() + " at sample " + juce::String (position));

            // Measured before processing, so the input levels describe the file as read.
            inLevels.add (inBuffer, n);
            if (options.useDouble)
                processThrough (wrapper, inBuffer, outBuffer, work, n);
            else
                processThrough (wrapper, inBuffer, outBuffer, inBuffer, n);
            outLevels.add (outBuffer, n);

            if (!writer->writeFromAudioSampleBuffer (outBuffer, 0, n))
                fail ("cannot write " + options.output.getFullPathName());

            // The product is 64-bit because position is, so long files do not overflow it. The
            // last block gives exactly 100.
            const int percent = (int)((position + n) * 100 / total);
            if (showProgress && percent >= shownPercent + progressStep)
            {
                // Rounded down to a multiple of the step, so that a log shows even tenths. If a
                // large block jumps from 9 to 37 percent, one line with 30 appears and the next is
                // due at 40.
                shownPercent = percent - percent % progressStep;
                if (errIsTerminal)
                    err << "\rrendering " << percent << "%" << std::flush;
                else
                    err << "rendering " << shownPercent << "%" << std::endl;
            }
        }
        // Overwrites the counter with blanks and returns to the start of the line, so that what
        // follows does not run into it.
        if (showProgress && errIsTerminal)
            err << "\r              \r" << std::flush;

        // flush is asked for its result because the writer's destructor could not report one. The
        // reset then closes the temporary file before it is put in place.
        if (!writer->flush())
            fail ("cannot write " + options.output.getFullPathName());
        writer.reset();

        // The state goes beside its target first, so that a failure leaves neither file half-written.
        if (stateOutput != nullptr)
        {
            // Taken after the loop, so the saved state is the one the plug-in has at the end of
            // the render.
            juce::MemoryBlock chunk;
            wrapper.getChunk (chunk);
            writeTemporary (*stateOutput, chunk);
        }

        // The audio goes first; should the state file then fail to be put in place, the rendered
        // file is already there and the exit code still tells of the failure.
        if (!output->putInPlace())
            fail ("cannot write " + output->getTarget().getFullPathName());
        if (stateOutput != nullptr && !stateOutput->putInPlace())
            fail ("cannot write " + stateOutput->getTarget().getFullPathName());

        // The summary goes to out while progress and errors go to err, so redirected output holds
        // just this line.
        out << options.input.getFileName() << " -> " << options.output.getFileName() << ": " << numChannels << " ch, "
            << sampleRate << " Hz, " << total << " samples";
        if (header.framesPresent < header.framesClaimed)
            out << " (all the file holds; its header claims " << header.framesClaimed << ")";
        out << "; in peak " << LumoraHostTool::formatDecibels (inLevels.peak) << " dBFS, RMS "
            << LumoraHostTool::formatDecibels (inLevels.rms()) << " dBFS; out peak "
            << LumoraHostTool::formatDecibels (outLevels.peak) << " dBFS, RMS "
            << LumoraHostTool::formatDecibels (outLevels.rms()) << " dBFS; latency " << wrapper.getReportedLatency()
            << " samples";
        if (outLevels.nonFinite > 0)
            out << "; " << outLevels.nonFinite << " output samples not finite";
        out << "\n";
        return 0;
    }
} // namespace

juce::String LumoraHostTool::formatDecibels (double linearLevel)
{
    // Written as a negated comparison so that NaN takes this branch along with zero and negative
    // levels, for which the logarithm has no finite value.
    if (!(linearLevel > 0.0))
        return "-inf";
    // Full scale, 1.0, gives 0.00 and half of it, 0.5, gives -6.02.
    return juce::String (20.0 * std::log10 (linearLevel), 2);
}

// Expects the arguments without the program name. Only ToolError is caught; any other exception
// passes on to the caller.
int LumoraHostTool::run (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    try
    {
        // The usage text loses its last line break here because the handler below ends the message
        // with one.
        if (args.isEmpty())
            fail ("no command given\n" + juce::String (usageText).trimEnd(), exitUsage);

        const auto& command = args[0];
        if (command == "--help" || command == "-h" || command == "help")
        {
            out << usageText;
            return 0;
        }
        if (command == "describe")
        {
            if (args.size() > 1)
                fail ("describe takes no arguments", exitUsage);
            return describe (out);
        }
        if (command == "render")
            return render (parseRenderArguments (args), out, err, errIsTerminal);

        fail ("unknown command " + quoted (command) + " (describe or render)", exitUsage);
    }
    catch (const ToolError& error)
    {
        err << "lumora-host: " << error.message << std::endl;
        return error.exitCode;
    }
}
} // namespace QMA
