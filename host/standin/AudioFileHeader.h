#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{
/** What a WAV (RIFF or RF64) or AIFF (AIFF or AIFC) file's chunks say and what the file really
    holds, read before the file goes to JUCE's reader. JUCE 7.0.5's readers trust the header:
    they read to the length it claims (padding with zero bytes), take fields from beyond a chunk
    that is too short or cut off, and leave samples unwritten for bit depths they do not know.
    This walks the chunks as those readers do and gives a reason for every file they would
    misread: a missing, repeated, misplaced, too short or cut off fmt, data, COMM or SSND chunk;
    another chunk that claims more bytes than the file holds; a sample format, bit depth,
    channel count or sample rate the readers do not take; sound data that is not there. */
class AudioFileHeader
{
public:
    /** Reads the header parts of file (never its samples). */
    static AudioFileHeader read (const juce::File& file);

    /** Empty when the file can be read; otherwise what is wrong, as a phrase such as "its data
        chunk comes before its fmt chunk". */
    juce::String problem;

    bool isAiff = false;
    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;

    juce::int64 framesClaimed = 0; // the length the header gives
    juce::int64 framesPresent = 0; // the whole frames the file holds, at most framesClaimed

    /** The lengthInSamples that JUCE's reader takes from this header (for a cross-check: a reader
        that reports another has read other chunks than these). */
    juce::int64 readerLength = 0;
};
} // namespace QMA
