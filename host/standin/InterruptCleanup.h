#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{
/** Removes lumora-host's temporary files when SIGINT or SIGTERM ends it, so that an interrupted
    render leaves nothing beside its output. The handler only unlinks the files that are marked
    at that moment, then ends the process by the same signal. */
class InterruptCleanup
{
public:
    /** Installs the handlers for SIGINT and SIGTERM; once, at the start of the program. */
    static void install();

    /** Marks a file for removal on interruption for the lifetime of this object (the file need
        not exist yet). At most maxFiles files are marked at once; others go unmarked. */
    class ScopedFile
    {
    public:
        explicit ScopedFile (const juce::File& file);
        ~ScopedFile();

    private:
        int slot = -1;

        JUCE_DECLARE_NON_COPYABLE (ScopedFile)
    };

    static constexpr int maxFiles = 4;

private:
    InterruptCleanup() = delete;
};
} // namespace QMA
