#pragma once

#include <cstdlib>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace LumoraTests
{

/** A temporary folder name no other test process can pick at the same moment: ctest runs the
    tests of a program in parallel processes, and a check-then-create name would be shared. */
inline juce::File uniqueTemporaryFolder (const juce::String& prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (prefix + "-" + juce::String (static_cast<int> (getpid())) + "-" + juce::Uuid().toString());
}

/** Points HOME at a fresh temporary folder for its lifetime (the settings file and the
    documents folder live under it); JUCE reads HOME on each call. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : folder (uniqueTemporaryFolder ("lumora-home"))
    {
        if (const char* previous = std::getenv ("HOME"))
        {
            previousHome = previous;
            hadHome = true;
        }

        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (hadHome)
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

} // namespace LumoraTests
