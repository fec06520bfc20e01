#include "editor/FileReplacer.h"

namespace QMA
{

bool FileReplacer::replaceWithBytes (const juce::File& target, const void* data, size_t numBytes)
{
    // Deleted again by its destructor unless it has taken the target's place.
    juce::TemporaryFile sibling (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (sibling.getFile());

        if (out.failedToOpen())
            return false;

        if (numBytes > 0 && !out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write (full disk, file size limit) sets no error status, so count the bytes.
    if (sibling.getFile().getSize() != (juce::int64)numBytes)
        return false;

    return sibling.overwriteTargetFileWithTemporary();
}

bool FileReplacer::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithBytes (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace QMA
