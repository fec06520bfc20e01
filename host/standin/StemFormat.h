#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace QMA
{
/** The host's stem (channel) formats as 32-bit values: the format's position in the host's
    list in the upper 16 bits, its channel count in the lower 16. Mono is 0x1, stereo 0x10002.
    The list below is the order in which the description tries the formats. */
class StemFormat
{
public:
    static constexpr juce::int32 none = -1;
    static constexpr juce::int32 mono = 0x00000001;
    static constexpr juce::int32 stereo = 0x00010002;
    static constexpr juce::int32 lcr = 0x00020003;
    static constexpr juce::int32 lcrs = 0x00030004;
    static constexpr juce::int32 quad = 0x00040004;
    static constexpr juce::int32 surround50 = 0x00050005;
    static constexpr juce::int32 surround51 = 0x00060006;
    static constexpr juce::int32 surround60 = 0x00070006;
    static constexpr juce::int32 surround61 = 0x00080007;
    static constexpr juce::int32 surround70Sdds = 0x00090007;
    static constexpr juce::int32 surround71Sdds = 0x000a0008;
    static constexpr juce::int32 surround70Dts = 0x000b0007;
    static constexpr juce::int32 surround71Dts = 0x000c0008;
    static constexpr juce::int32 surround702 = 0x000d0009;
    static constexpr juce::int32 surround712 = 0x000e000a;
    static constexpr juce::int32 ambisonics1 = 0x000f0004;
    static constexpr juce::int32 ambisonics2 = 0x00100009;
    static constexpr juce::int32 ambisonics3 = 0x00110010;

    /** A host that says nothing about its formats is taken to support the first 13. */
    static constexpr int highestIndexWithoutHostInfo = 12;

    /** Every format, in the order the description tries them. */
    static const std::vector<juce::int32>& all();

    static int indexOf (juce::int32 format) noexcept { return format < 0 ? -1 : (format >> 16) & 0xffff; }
    static int channelsOf (juce::int32 format) noexcept { return format < 0 ? 0 : format & 0xffff; }

    /** The JUCE channel set of a format; disabled for none or an unknown value. */
    static juce::AudioChannelSet toChannelSet (juce::int32 format);

    /** The format of a JUCE channel set, or none when the host has no such format. */
    static juce::int32 fromChannelSet (const juce::AudioChannelSet& set);

    /** A short text for listings: "Mono", "Stereo", "LCR", ... */
    static juce::String getName (juce::int32 format);
};
} // namespace QMA
