/*
 * Runs the cheap checks on the raw bytes first and hands the chunk to JUCE's XML reader only when
 * they pass. A refusal leaves its reason in problem and returns null, so a returned document comes
 * with an empty problem.
 */
#include "processor/StateChunk.h"

#include <algorithm>

namespace QMA
{
std::unique_ptr<juce::XmlElement> StateChunk::read (const void* data, int sizeInBytes, const juce::Identifier& rootType,
                                                    juce::String& problem)
{
    problem.clear();

    // The header takes 8 bytes, so the smallest chunk that gets further has one byte of text.
    if (data == nullptr || sizeInBytes <= 8)
    {
        problem = "too short (" + juce::String (data == nullptr ? 0 : juce::jmax (0, sizeInBytes)) + " bytes)";
        return nullptr;
    }

    if (juce::ByteOrder::littleEndianInt (data) != magic)
    {
        problem = "it does not begin with \"VC2!\"";
        return nullptr;
    }

    // Read as signed, so a field of 0x80000000 or more turns negative and is refused along with 0.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (length <= 0)
    {
        problem = "its length field (" + juce::String (length) + ") is not positive";
        return nullptr;
    }

    const auto* text = static_cast<const char*> (data) + 8;
    // A 100-byte chunk that claims 500 bytes of text is read as 92.
    const auto numBytes = std::min (sizeInBytes - 8, length);

    if (!juce::CharPointer_UTF8::isValidString (text, numBytes))
    {
        problem = "its text is not UTF-8";
        return nullptr;
    }

    const auto* textEnd = std::find (text, text + numBytes, '\0'); // the reader stops at a zero byte

    // Closing tags count too: <a></a> uses two of the 256.
    if (std::count (text, textEnd, '<') > maxTags)
    {
        problem = "it has more than " + juce::String (maxTags) + " tags";
        return nullptr;
    }

    if (juce::String::fromUTF8 (text, static_cast<int> (textEnd - text)).containsIgnoreCase ("<!DOCTYPE"))
    {
        problem = "it declares a document type";
        return nullptr;
    }

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        problem = "its text is not XML";
    else if (!xml->hasTagName (rootType.toString()))
        problem = "its root element is <" + xml->getTagName() + ">, not <" + rootType.toString() + ">";

    // A document with the wrong root is freed here, because problem is no longer empty.
    return problem.isEmpty() ? std::move (xml) : nullptr;
}
} // namespace QMA
