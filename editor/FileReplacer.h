#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{

/** Replaces a file's whole content in one step: the bytes go to a hidden sibling first, and
    only a sibling that holds all of them takes the file's place. A write that fails part-way
    therefore leaves the previous file as it was. */
class FileReplacer
{
public:
    /** True when target now holds exactly the given bytes. */
    static bool replaceWithBytes (const juce::File& target, const void* data, size_t numBytes);
    /** The text's UTF-8 bytes, without a byte-order mark and with its line ends unchanged. */
    static bool replaceWithText (const juce::File& target, const juce::String& text);

private:
    FileReplacer() = delete;
};

} // namespace QMA
