/*
 * Picks the WAV or AIFF walker by a file's first twelve bytes, then steps from chunk header to
 * chunk header, collecting format fields and the place of the samples. Reads go through Bytes,
 * which bounds them, and a walker returns at the first problem it stores. Channel count and bit
 * depth are judged after the walk and before the frame counts are worked out, because those
 * divisions need a frame size above zero. Both walkers end in countFrames, which sets the claimed
 * length against the bytes present.
 */
#include "standin/AudioFileHeader.h"

#include <algorithm>
#include <cstring>

namespace QMA
{
namespace
{
    using juce::int64;
    using juce::uint32;
    using juce::uint8;

    /** The file's bytes at given positions; a read that would pass its end fails. */
    struct Bytes
    {
        explicit Bytes (const juce::File& file)
            : stream (file)
            , size (stream.openedOk() ? stream.getTotalLength() : 0)
        {
        }

        bool read (int64 position, void* destination, int numBytes)
        {
            // The test subtracts the position from the size instead of adding to the position, so
            // a huge position cannot overflow. With size 100 and position 96, four bytes pass and
            // five fail. A read refused by this test leaves the destination untouched, which the
            // FVER branch of readAiff relies on.
            return position >= 0 && numBytes <= size - position && stream.setPosition (position) &&
                   stream.read (destination, numBytes) == numBytes;
        }

        // Declared before size, whose initialiser asks the opened stream for its length; members
        // are initialised in the order of their declaration.
        juce::FileInputStream stream;
        const int64 size;
    };

    bool isType (const uint8* bytes, const char* type)
    {
        return std::memcmp (bytes, type, 4) == 0;
    }

    /** A chunk type as text: its four characters, or their hex digits when any is not printable. */
    juce::String typeName (const uint8* bytes)
    {
        for (int i = 0; i < 4; ++i)
            if (bytes[i] < 0x20 || bytes[i] > 0x7e)
                return "0x" + juce::String::toHexString (bytes, 4, 0);

        return juce::String (reinterpret_cast<const char*> (bytes), 4).trimEnd();
    }

    juce::String tooShort (const juce::String& type, int64 length, int minimum)
    {
        return "its " + type + " chunk is " + juce::String (length) + " bytes, too short (" + juce::String (minimum) +
               " at least)";
    }

    juce::String beyondTheEnd (const juce::String& type, int64 length, int64 fileSize)
    {
        return "its " + type + " chunk claims " + juce::String (length) + " bytes, more than the file holds (" +
               juce::String (fileSize) + " bytes in all)";
    }

    /** Channel count and bit depth: what both readers take. */
    juce::String checkSampleFormat (int numChannels, int bits, bool isFloat)
    {
        if (numChannels < 1 || numChannels > 2)
            return "it has " + juce::String (numChannels) + " channels; only mono and stereo are taken";

        if (isFloat && bits == 64)
            return "64-bit float samples are not taken (32-bit float is)";

        if (isFloat && bits != 32)
            return juce::String (bits) + "-bit float samples are not taken (32-bit float is)";

        if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return juce::String (bits) + "-bit samples are not taken (8, 16, 24 and 32-bit are)";

        // An empty string means accepted. The frame size is then between 1 byte (8-bit mono) and 8
        // bytes (32-bit stereo), so callers can divide by it.
        return {};
    }

    /** The frames a data region holds, and the claim of none-but-some refused. */
    void countFrames (AudioFileHeader& h, int64 bytesAvailable)
    {
        // Needs a format that checkSampleFormat accepted, or the division below could be by zero.
        // Stereo at 24 bits gives 6 bytes per frame, so 100 available bytes hold 16 whole frames
        // and the last 4 bytes are dropped. A negative byte count, as when an AIFF data offset
        // points past the end of the file, counts as none.
        const int64 bytesPerFrame = h.numChannels * h.bitsPerSample / 8;
        h.framesPresent = std::min (h.framesClaimed, std::max<int64> (0, bytesAvailable) / bytesPerFrame);

        if (h.framesClaimed > 0 && h.framesPresent == 0)
            h.problem = "its header claims " + juce::String (h.framesClaimed) + " samples, but the file holds none";
    }

    /** The 8-byte header of the chunk at position, its length read in the file's byte order.
        False where the file ends, with a problem when the chunk cut there is one of the two that
        carry the format and the samples. */
    bool readChunkHeader (Bytes& file, int64 position, bool bigEndian, const char* formatType, const char* soundType,
                          uint8 (&header)[8], int64& length, AudioFileHeader& h)
    {
        if (!file.read (position, header, 8))
        {
            // With fewer than eight bytes left, the four type bytes may still be there. A cut
            // format or sound chunk is then named; scraps of another kind just end the walk.
            if (file.read (position, header, 4) && (isType (header, formatType) || isType (header, soundType)))
                h.problem = "the file ends inside the header of its " + typeName (header) + " chunk";
            return false;
        }

        // Unsigned 32 bits widened to 64, so a length field of 0xffffffff is 4294967295 and not
        // -1.
        length = (int64)(bigEndian ? juce::ByteOrder::bigEndianInt (header + 4)
                                   : juce::ByteOrder::littleEndianInt (header + 4));
        return true;
    }

    // The extensible format's sub-format GUIDs that JUCE's WAV reader takes, as stored.
    const uint8 pcmGuid[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    const uint8 floatGuid[16] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    const uint8 ambisonicGuid[16] = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

    /** The chunks JUCE's WAV reader reads something from; any other, when empty, ends its walk. */
    bool isWavMetadata (const uint8* type)
    {
        for (const auto* known : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
            if (isType (type, known))
                return true;

        return false;
    }

    // Walks the chunks up to the end the header gives or the end of the file, whichever comes
    // first. The fmt chunk must precede the data chunk, and neither may appear twice.
    void readWav (Bytes& file, const uint8* head, AudioFileHeader& h)
    {
        const bool isRF64 = isType (head, "RF64");
        int64 riffEnd = 8 + (int64)juce::ByteOrder::littleEndianInt (head + 4);
        int64 position = 12;
        int64 rf64DataLength = 0;

        if (isRF64)
        {
            // RF64 keeps 64-bit sizes in a ds64 chunk, which must directly follow the twelve bytes
            // of file header. The 24 bytes read here cover its type, its length, the RIFF size at
            // 8 and the data size at 16.
            uint8 ds64[8 + 16];

            if (!file.read (12, ds64, sizeof (ds64)) || !isType (ds64, "ds64") ||
                juce::ByteOrder::littleEndianInt (ds64 + 4) < 28)
            {
                h.problem = "its RF64 header has no ds64 chunk";
                return;
            }

            const auto length = (int64)juce::ByteOrder::littleEndianInt (ds64 + 4);
            riffEnd = 8 + (int64)juce::ByteOrder::littleEndianInt64 (ds64 + 8);
            rf64DataLength = (int64)juce::ByteOrder::littleEndianInt64 (ds64 + 16);
            position = 20 + length + (length & 1);
        }

        bool haveFormat = false, haveData = false;
        int formatTag = 0;
        uint32 rate = 0;
        int64 dataStart = 0, dataLength = 0;

        while (position < riffEnd && position < file.size)
        {
            uint8 header[8];
            int64 length = 0;

            if (!readChunkHeader (file, position, false, "fmt ", "data", header, length, h))
                break;

            const auto type = typeName (header);
            const auto body = position + 8;
            auto end = body + length + (length & 1);

            if (isType (header, "fmt "))
            {
                uint8 format[40];

                // The length tests come before the read because the fields taken below reach to
                // byte 16. At most 40 bytes are read; the rest of a longer chunk is skipped by way
                // of end.
                if (haveFormat)
                    h.problem = "it has two fmt chunks";
                else if (length < 16)
                    h.problem = tooShort (type, length, 16);
                else if (length > file.size - body)
                    h.problem = beyondTheEnd (type, length, file.size);
                else if (!file.read (body, format, (int)std::min<int64> (length, sizeof (format))))
                    h.problem = "its fmt chunk cannot be read";

                if (h.problem.isNotEmpty())
                    return;

                haveFormat = true;
                formatTag = juce::ByteOrder::littleEndianShort (format);
                h.numChannels = juce::ByteOrder::littleEndianShort (format + 2);
                rate = juce::ByteOrder::littleEndianInt (format + 4);
                h.bitsPerSample = juce::ByteOrder::littleEndianShort (format + 14);
                h.isFloat = formatTag == 3;

                // Tag 0xfffe says that the real format stands in the sub-format GUID, bytes 24 to
                // 39. The PCM and ambisonic GUIDs become tag 1 and the float GUID tag 3; an
                // unknown one leaves 0xfffe in place, to be refused after the loop.
                if (formatTag == 0xfffe)
                {
                    if (length < 40)
                    {
                        h.problem =
                            "its extensible fmt chunk is " + juce::String (length) + " bytes, too short (40 at least)";
                        return;
                    }

                    const auto* guid = format + 24;
                    h.isFloat = std::memcmp (guid, floatGuid, 16) == 0;

                    if (h.isFloat || std::memcmp (guid, pcmGuid, 16) == 0 || std::memcmp (guid, ambisonicGuid, 16) == 0)
                        formatTag = h.isFloat ? 3 : 1;
                }
            }
            else if (isType (header, "data"))
            {
                if (haveData)
                    h.problem = "it has two data chunks";
                else if (!haveFormat)
                    h.problem = "its data chunk comes before its fmt chunk";

                if (h.problem.isNotEmpty())
                    return;

                // A data chunk that claims more than the file holds is not refused here: the walk
                // ends beyond the file and countFrames limits the frames.
                haveData = true;
                dataStart = body;
                dataLength = isRF64 ? rf64DataLength : length;

                // The data length of an RF64 file comes from ds64, so the next chunk has to be
                // found from it too. When ds64 gives zero, the chunk's own length still leads on.
                if (isRF64 && rf64DataLength > 0)
                    end = body + rf64DataLength + (rf64DataLength & 1);
            }
            else if (length == 0 && !isWavMetadata (header))
            {
                break; // JUCE's reader stops here
            }
            else if (length > file.size - body)
            {
                h.problem = beyondTheEnd (type, length, file.size);
                return;
            }

            position = end;
        }

        if (h.problem.isNotEmpty())
            return;

        if (!haveFormat || !haveData)
        {
            h.problem = juce::String ("it has no ") + (haveFormat ? "data" : "fmt") + " chunk";
            // Tells a chunk that is absent from one that may lie beyond the declared end. A size
            // field of 0 makes riffEnd 8, so the loop never starts at position 12 and the message
            // ends in "within the 8 bytes its RIFF header gives".
            if (position >= riffEnd && position < file.size)
                h.problem << " within the " << juce::String (riffEnd) << " bytes its RIFF header gives";
            return;
        }

        if (formatTag != 1 && formatTag != 3)
        {
            h.problem = "its samples are in format 0x" + juce::String::toHexString (formatTag).paddedLeft ('0', 4) +
                        " (PCM and float are taken)";
            return;
        }

        h.problem = checkSampleFormat (h.numChannels, h.bitsPerSample, h.isFloat);

        if (h.problem.isEmpty() && (rate == 0 || rate > 0x7fffffff))
            h.problem = "its sample rate of " + juce::String ((juce::int64)rate) + " Hz is not usable";

        if (h.problem.isNotEmpty())
            return;

        h.sampleRate = (double)rate;
        const int64 bytesPerFrame = h.numChannels * h.bitsPerSample / 8;
        h.framesClaimed = dataLength / bytesPerFrame;
        h.readerLength = h.framesClaimed;
        countFrames (h, std::min (dataLength, file.size - dataStart));
    }

    // Lengths are big-endian here, and COMM and SSND may come in either order, so what each gives
    // is kept until both are known.
    void readAiff (Bytes& file, const uint8* head, AudioFileHeader& h)
    {
        h.isAiff = true;
        // Taken as signed: a size with its top bit set puts formEnd below 12, so no chunk is read
        // and the file is refused for want of a COMM chunk.
        const int64 formEnd = 8 + (int64)(juce::int32)juce::ByteOrder::bigEndianInt (head + 4);
        int64 position = 12;

        bool haveVersion = false, haveCommon = false, haveSound = false, commonFirst = false;
        int64 frames = 0, soundStart = 0, soundLength = 0, soundBytes = 0;

        while (position < formEnd && position < file.size)
        {
            uint8 header[8];
            int64 length = 0;

            if (!readChunkHeader (file, position, true, "COMM", "SSND", header, length, h))
                break;

            const auto type = typeName (header);
            const auto body = position + 8;
            const auto end = body + length;

            if (isType (header, "COMM"))
            {
                // COMM needs 18 bytes for channels, frames, bit depth and rate, and 22 when a
                // compression type follows. A length of 19 to 21 would cut that type and is
                // refused.
                uint8 common[22];

                if (haveCommon)
                    h.problem = "it has two COMM chunks";
                else if (length < 18)
                    h.problem = tooShort (type, length, 18);
                else if (file.size - body < 18)
                    h.problem = "the file ends inside its COMM chunk, before the sample rate is complete";
                else if (length > file.size - body)
                    h.problem = beyondTheEnd (type, length, file.size);
                else if (length > 18 && length < 22)
                    h.problem =
                        "its COMM chunk is " + juce::String (length) + " bytes, cut inside its compression type";
                else if (!file.read (body, common, length > 18 ? 22 : 18))
                    h.problem = "its COMM chunk cannot be read";

                if (h.problem.isNotEmpty())
                    return;

                haveCommon = true;
                commonFirst = !haveSound;
                h.numChannels = juce::ByteOrder::bigEndianShort (common);
                frames = (int64)juce::ByteOrder::bigEndianInt (common + 2);
                h.bitsPerSample = juce::ByteOrder::bigEndianShort (common + 6);

                // The 80-bit rate as JUCE reads it: whole hertz, an exponent from 2^1 to 2^29.
                const auto* rate = common + 8;
                // The two exponent bytes must lie from 0x4000 to 0x401c, which keeps the shift
                // below between 30 and 2, within the width of the 32-bit number.
                if (rate[0] != 0x40 || rate[1] > 0x1c)
                {
                    h.problem = "its sample rate is not one from 2 Hz to 1 GHz";
                    return;
                }

                // 44100 Hz is stored with exponent 0x400e (16398) and upper mantissa 0xac440000:
                // the shift is 16, which leaves 0xac44, or 44100. A fraction is dropped, and a
                // mantissa too small for the shift gives 0, refused after the loop.
                h.sampleRate = (double)(juce::ByteOrder::bigEndianInt (rate + 2) >>
                                        (16414 - juce::ByteOrder::bigEndianShort (rate)));

                if (length > 18)
                {
                    const auto* compression = common + 18;
                    h.isFloat = isType (compression, "fl32") || isType (compression, "FL32");

                    if (!h.isFloat && !isType (compression, "NONE") && !isType (compression, "twos") &&
                        !isType (compression, "sowt"))
                    {
                        h.problem = "its compression type " + typeName (compression) +
                                    " is not taken (NONE, twos, sowt and fl32 are)";
                        return;
                    }
                }
            }
            else if (isType (header, "SSND"))
            {
                uint8 offset[4];

                if (haveSound)
                    h.problem = "it has two SSND chunks";
                else if (length < 8)
                    h.problem = tooShort (type, length, 8);
                else if (!file.read (body, offset, 4) || file.size - body < 8)
                    h.problem = "the file ends inside the header of its SSND chunk";

                if (h.problem.isNotEmpty())
                    return;

                // Read as signed, so an offset with its top bit set is negative and refused. A
                // chunk of 1008 bytes allows offsets from 0 to 1000.
                const auto dataOffset = (int64)(juce::int32)juce::ByteOrder::bigEndianInt (offset);

                if (dataOffset < 0 || dataOffset > length - 8)
                {
                    h.problem =
                        "its SSND data offset of " + juce::String (dataOffset) + " bytes lies outside the chunk";
                    return;
                }

                haveSound = true;
                soundStart = body + 8 + dataOffset;
                soundLength = length;
                soundBytes = length - 8 - dataOffset;
            }
            else if (isType (header, "FVER"))
            {
                // Zeroed because the read below can fail at the end of the file; the version then
                // stays 0 and the walk goes on.
                uint8 version[4]{};

                if (length > file.size - body)
                {
                    h.problem = beyondTheEnd (type, length, file.size);
                    return;
                }

                haveVersion = true;
                file.read (body, version, 4);
                const auto number = juce::ByteOrder::bigEndianInt (version);

                if (number != 0 && number != 0xa2805140)
                    break; // JUCE's reader stops at a version it does not know
            }
            else if (!isType (header, "MARK") && !isType (header, "COMT") && !isType (header, "INST") &&
                     !isType (header, "basc") && !isType (header, "cate") &&
                     ((haveVersion && haveSound && haveCommon) || body >= file.size))
            {
                break; // JUCE's reader stops at a chunk it does not know, once it has these or at the end
            }
            else if (length > file.size - body)
            {
                h.problem = beyondTheEnd (type, length, file.size);
                return;
            }

            // Padding goes by the absolute position here, not by the length: a body at 20 with 41
            // bytes ends at 61, so the next chunk is sought at 62.
            position = end + (end & 1);
        }

        if (h.problem.isNotEmpty())
            return;

        if (!haveCommon || !haveSound)
        {
            h.problem = haveCommon ? "it has no SSND chunk (no sound data)" : "it has no COMM chunk";
            return;
        }

        h.problem = checkSampleFormat (h.numChannels, h.bitsPerSample, h.isFloat);

        if (h.problem.isEmpty() && h.sampleRate <= 0.0)
            h.problem = "its sample rate of 0 Hz is not usable";

        if (h.problem.isNotEmpty())
            return;

        const int64 bytesPerFrame = h.numChannels * h.bitsPerSample / 8;
        h.framesClaimed = frames;
        // JUCE reads the frame count as a signed number, and limits it by the SSND chunk (with its
        // eight bytes of offset and block size) only when COMM comes first.
        h.readerLength = (juce::int32)frames;
        if (commonFirst)
            h.readerLength = std::min (h.readerLength, soundLength / bytesPerFrame);
        // The two lengths can differ. For 16-bit mono with COMM first, 300 claimed frames, an SSND
        // length of 208 and offset 0, readerLength is 208 / 2 = 104, while framesPresent is 200 /
        // 2 = 100 if the file is complete.
        countFrames (h, std::min (soundBytes, file.size - soundStart));
    }
} // namespace

AudioFileHeader AudioFileHeader::read (const juce::File& file)
{
    AudioFileHeader h;
    Bytes bytes (file);
    uint8 head[12];

    // The open test comes first, since a file that did not open also fails the read and would be
    // reported as too short.
    if (!bytes.stream.openedOk())
        h.problem = "it cannot be opened";
    else if (!bytes.read (0, head, 12))
        h.problem = "it is not a WAV or AIFF file (it is too short)";
    else if ((isType (head, "RIFF") || isType (head, "RF64")) && isType (head + 8, "WAVE"))
        readWav (bytes, head, h);
    else if (isType (head, "FORM") && (isType (head + 8, "AIFF") || isType (head + 8, "AIFC")))
        readAiff (bytes, head, h);
    else
        h.problem = "it is not a WAV or AIFF file";

    return h;
}
} // namespace QMA
