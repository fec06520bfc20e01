#pragma once

#include "standin/InterruptCleanup.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/types.h>

namespace QMA
{
/** A file that lumora-host writes, checked before anything runs and put in place whole at the
    end: a new file in an existing folder, or a regular file this user may write, which is
    replaced and keeps its permissions. A symbolic link leads to the file it names, which is
    the one replaced; the link stays. A device, a pipe, a socket, a folder and a read-only file
    are refused. The data goes to a temporary file beside the target first, which is removed
    when the writing fails or the tool is interrupted. */
class OutputFile
{
public:
    /** Checks path; null, with why not in problem, when it cannot be written. */
    static std::unique_ptr<OutputFile> open (const juce::File& path, juce::String& problem);

    ~OutputFile();

    /** The file replaced or created: path, or the file a symbolic link at path names. */
    const juce::File& getTarget() const noexcept { return target; }

    /** Where the data goes until putInPlace. */
    const juce::File& getTemporaryFile() const noexcept { return temporary.getFile(); }

    /** True when both name the same file (compared as files, not by their names). */
    bool isSameFileAs (const OutputFile& other) const noexcept;

    /** True when this would replace the existing file at path (a link followed, a hard link
        included). */
    bool wouldReplace (const juce::File& existingFile) const;

    /** Moves the temporary file over the target. */
    bool putInPlace();

private:
    explicit OutputFile (const juce::File& targetFile);

    juce::File target;
    bool exists = false;
    mode_t mode = 0;
    dev_t device = 0; // the file's, or for a new file its folder's
    ino_t inode = 0;
    juce::TemporaryFile temporary;
    InterruptCleanup::ScopedFile cleanup;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};
} // namespace QMA
