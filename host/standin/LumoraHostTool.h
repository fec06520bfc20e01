#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

namespace QMA
{
/** The lumora-host command line: puts audio through the plug-in on the stand-in wrapper
    without a DAW ("render"), or lists what a host would see ("describe"). */
class LumoraHostTool
{
public:
    /** Runs one command. args exclude the program name. Messages go to out, errors (one line
        each) and progress to err. Returns the process exit code: 0 on success. */
    static int run (const juce::StringArray& args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);

    /** Files longer than this many seconds show progress even when err is not a terminal. */
    static constexpr double progressMinimumSeconds = 10.0;

    /** Largest --block value. */
    static constexpr int maximumBlockSize = 65536;

    static constexpr int defaultBlockSize = 512;

    /** Largest --state file read. A state is a few hundred bytes. */
    static constexpr juce::int64 maximumStateFileSize = 1 << 20;

    /** Text for a level in dBFS: two decimals, "-inf" for silence. */
    static juce::String formatDecibels (double linearLevel);
};
} // namespace QMA
