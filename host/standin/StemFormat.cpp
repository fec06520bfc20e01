/*
 * Translates between the host's stem format codes, JUCE channel sets and display names. One
 * constant table feeds the list and the lookups, which scan it from the top and return the first
 * match. A value without a row gets a fallback: a disabled set, none, or a hex text.
 */
#include "standin/StemFormat.h"

namespace QMA
{
namespace
{
    struct Entry
    {
        juce::int32 format;
        const char* name;
        // A function and not a stored set, so a channel set is built when a lookup asks for it;
        // the lambdas below capture nothing and therefore convert to this pointer.
        juce::AudioChannelSet (*makeSet)();
    };

    // Row order is the order all() returns, and it matches the upper 16 bits of the codes: 7.0
    // DTS, 0x000b0007, sits at position 11 counted from zero and has 7 channels. A new format
    // needs its row at the matching position.
    const Entry entries[] = {
        { StemFormat::mono, "Mono", [] { return juce::AudioChannelSet::mono(); } },
        { StemFormat::stereo, "Stereo", [] { return juce::AudioChannelSet::stereo(); } },
        { StemFormat::lcr, "LCR", [] { return juce::AudioChannelSet::createLCR(); } },
        { StemFormat::lcrs, "LCRS", [] { return juce::AudioChannelSet::createLCRS(); } },
        { StemFormat::quad, "Quad", [] { return juce::AudioChannelSet::quadraphonic(); } },
        { StemFormat::surround50, "5.0", [] { return juce::AudioChannelSet::create5point0(); } },
        { StemFormat::surround51, "5.1", [] { return juce::AudioChannelSet::create5point1(); } },
        { StemFormat::surround60, "6.0", [] { return juce::AudioChannelSet::create6point0(); } },
        { StemFormat::surround61, "6.1", [] { return juce::AudioChannelSet::create6point1(); } },
        { StemFormat::surround70Sdds, "7.0 SDDS", [] { return juce::AudioChannelSet::create7point0SDDS(); } },
        { StemFormat::surround71Sdds, "7.1 SDDS", [] { return juce::AudioChannelSet::create7point1SDDS(); } },
        { StemFormat::surround70Dts, "7.0 DTS", [] { return juce::AudioChannelSet::create7point0(); } },
        { StemFormat::surround71Dts, "7.1 DTS", [] { return juce::AudioChannelSet::create7point1(); } },
        { StemFormat::surround702, "7.0.2", [] { return juce::AudioChannelSet::create7point0point2(); } },
        { StemFormat::surround712, "7.1.2", [] { return juce::AudioChannelSet::create7point1point2(); } },
        { StemFormat::ambisonics1, "Ambisonics 1", [] { return juce::AudioChannelSet::ambisonic (1); } },
        { StemFormat::ambisonics2, "Ambisonics 2", [] { return juce::AudioChannelSet::ambisonic (2); } },
        { StemFormat::ambisonics3, "Ambisonics 3", [] { return juce::AudioChannelSet::ambisonic (3); } },
    };
} // namespace

const std::vector<juce::int32>& StemFormat::all()
{
    // Built once on the first call; later calls return a reference to the same list.
    static const std::vector<juce::int32> formats = []
    {
        std::vector<juce::int32> list;
        for (const auto& entry : entries)
            list.push_back (entry.format);
        return list;
    }();
    return formats;
}

juce::AudioChannelSet StemFormat::toChannelSet (juce::int32 format)
{
    for (const auto& entry : entries)
        if (entry.format == format)
            return entry.makeSet();
    return juce::AudioChannelSet::disabled();
}

juce::int32 StemFormat::fromChannelSet (const juce::AudioChannelSet& set)
{
    // Sets are compared by their speakers and not by channel count, so LCRS and quad stay distinct
    // although both have four channels. A disabled set matches no row and gives none.
    for (const auto& entry : entries)
        if (entry.makeSet() == set)
            return entry.format;
    return none;
}

juce::String StemFormat::getName (juce::int32 format)
{
    for (const auto& entry : entries)
        if (entry.format == format)
            return entry.name;
    // The value none is caught first, since as -1 it would print as 0xffffffff. An unlisted
    // 0x00120002 appears as 0x120002, without leading zeros.
    return format == none ? "None" : "0x" + juce::String::toHexString (format);
}
} // namespace QMA
