#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace QMA
{
/** The rule for reading a saved state chunk: the bytes the processor restores and the ones it
    ignores, with the reason. The processor restores through it, and lumora-host checks a state
    file with it, so the tool takes exactly the chunks the plug-in takes.

    A chunk is the magic "VC2!", a little-endian length, that many bytes of XML text and a zero
    byte. A length larger than the data present is cut to the data present. Refused before
    parsing, because JUCE's XML reader and the tree conversions recurse once per nested element,
    the reader also once per entity, and it walks malformed UTF-8 past the end of its text: text
    that is not UTF-8, more than maxTags tags, and a document type (the only source of entities;
    a state never has one). */
class StateChunk
{
public:
    static constexpr juce::uint32 magic = 0x21324356; // "VC2!" in little-endian order

    /** A state we write has 13 tags, two levels deep. */
    static constexpr int maxTags = 256;

    /** The chunk's document when its root element is rootType (ignoring case); otherwise null,
        with why in problem. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, const juce::Identifier& rootType,
                                                   juce::String& problem);

private:
    StateChunk() = delete;
};
} // namespace QMA
