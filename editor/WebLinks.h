#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace QMA
{

/** The maker's web addresses and the manual, and the one place through which the editor hands
    an address or a document to the system. */
class WebLinks
{
public:
    static const char* const homePageAddress;
    static const char* const accountPageAddress;
    static const char* const manualsFolderAddress;

    /** The system's programs folder (File::globalApplicationsDirectory). */
    static juce::File getApplicationsFolder();
    /** applicationsFolder / "Quillmere Audio" / "Manuals" / "<product>.pdf". */
    static juce::File getLocalManual (const juce::File& applicationsFolder = getApplicationsFolder());
    /** The manuals folder address followed by "QuillmereAudio_<product>_Manual.pdf". */
    static juce::String getOnlineManualAddress();

    static void openHomePage();
    static void openAccountPage();
    /** The local manual when a file or folder of its name exists, else the online manual. */
    static void openManual (const juce::File& applicationsFolder = getApplicationsFolder());

    /** Hands an address to the default browser; tests replace it. Results are ignored. */
    static std::function<void (const juce::URL&)> openUrl;
    /** Hands a file to the shell's open action; tests replace it. Results are ignored. */
    static std::function<void (const juce::File&)> openFile;

private:
    WebLinks() = delete;
};

} // namespace QMA
