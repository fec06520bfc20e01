#pragma once

// Stand-ins for what the editor reaches outside the process: a recorder for the browser and
// the shell, a stand-in for the system's save dialog, a file-size limit that makes writes
// fail part-way (permission bits do not stop root), and a short run of JUCE's message queue.

#include <csignal>
#include <cstdlib>
#include <functional>

#include <sys/resource.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WebLinks.h"
#include "tests/support/TemporaryHome.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace LumoraTests
{

/** Replaces the link seam for its lifetime and records what would have been opened. */
class ScopedLinkRecorder
{
public:
    ScopedLinkRecorder()
        : previousUrl (QMA::WebLinks::openUrl)
        , previousFile (QMA::WebLinks::openFile)
    {
        QMA::WebLinks::openUrl = [this] (const juce::URL& url) { urls.add (url.toString (true)); };
        QMA::WebLinks::openFile = [this] (const juce::File& file) { files.add (file.getFullPathName()); };
    }

    ~ScopedLinkRecorder()
    {
        QMA::WebLinks::openUrl = previousUrl;
        QMA::WebLinks::openFile = previousFile;
    }

    juce::StringArray urls, files;

private:
    std::function<void (const juce::URL&)> previousUrl;
    std::function<void (const juce::File&)> previousFile;
};

/** Puts a stand-in `zenity` first on PATH for the rest of the run (JUCE decides once per
    process whether a native dialog exists). The stand-in records its arguments and working
    folder, waits LUMORA_ZENITY_DELAY seconds and prints LUMORA_ZENITY_RESULT; without a
    result it exits 1, as when the user cancels. */
inline juce::File installFakeZenity()
{
    struct FakeDialogFolder
    {
        FakeDialogFolder()
        {
            folder.createDirectory();
            auto script = folder.getChildFile ("zenity");
            script.replaceWithText ("#!/bin/sh\n"
                                    "printf '%s\\n' \"$@\" > \"$LUMORA_ZENITY_LOG\"\n"
                                    "pwd >> \"$LUMORA_ZENITY_LOG\"\n"
                                    "sleep \"${LUMORA_ZENITY_DELAY:-0}\"\n"
                                    "[ -n \"$LUMORA_ZENITY_RESULT\" ] || exit 1\n"
                                    "printf '%s\\n' \"$LUMORA_ZENITY_RESULT\"\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
            const char* path = std::getenv ("PATH");
            const juce::String previousPath (path != nullptr ? path : "/usr/bin:/bin");
            setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
        }

        ~FakeDialogFolder() { folder.deleteRecursively(); }

        const juce::File folder{ uniqueTemporaryFolder ("lumora-fake-dialog") };
    };

    static const FakeDialogFolder fake;
    return fake.folder;
}

/** Sets what the stand-in dialog answers: a path (empty: cancel), after a delay in seconds,
    and where it logs its arguments. */
inline void setFakeDialogAnswer (const juce::String& result, const juce::File& log, double delaySeconds = 0.0)
{
    installFakeZenity();
    setenv ("LUMORA_ZENITY_RESULT", result.toRawUTF8(), 1);
    setenv ("LUMORA_ZENITY_LOG", log.getFullPathName().toRawUTF8(), 1);
    setenv ("LUMORA_ZENITY_DELAY", juce::String (delaySeconds).toRawUTF8(), 1);
}

/** Limits the size of files this process writes, so that a longer write stops part-way. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
};

/** Delivers JUCE's queued messages (timers, async calls) for about the given time. JUCE's own
    dispatch loop cannot be run again once stopped, so this uses the Linux queue's step that
    the modal loops are built on. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** The names in a folder, sorted; hidden ones included. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

} // namespace LumoraTests
