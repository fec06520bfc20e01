#include "editor/WebLinks.h"

#include "ProductInfo.h"

namespace QMA
{
const char* const WebLinks::homePageAddress = ProductInfo::homePageAddress;
const char* const WebLinks::accountPageAddress = ProductInfo::accountPageAddress;
const char* const WebLinks::manualsFolderAddress = ProductInfo::manualsFolderAddress;

// Results are ignored: a missing browser or PDF application is not reported.
std::function<void (const juce::URL&)> WebLinks::openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
std::function<void (const juce::File&)> WebLinks::openFile = [] (const juce::File& file) { file.startAsProcess(); };

juce::File WebLinks::getApplicationsFolder()
{
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
}

juce::File WebLinks::getLocalManual (const juce::File& applicationsFolder)
{
    // The maker's folder is spelled with a blank here, unlike the settings folder.
    return applicationsFolder.getChildFile ("Quillmere Audio")
        .getChildFile ("Manuals")
        .getChildFile (juce::String (ProductInfo::productName) + ".pdf");
}

juce::String WebLinks::getOnlineManualAddress()
{
    return juce::String (manualsFolderAddress) + "QuillmereAudio_" + ProductInfo::productName + "_Manual.pdf";
}

void WebLinks::openHomePage()
{
    openUrl (juce::URL (homePageAddress));
}

void WebLinks::openAccountPage()
{
    openUrl (juce::URL (accountPageAddress));
}

void WebLinks::openManual (const juce::File& applicationsFolder)
{
    // exists() is also true for a folder of the manual's name; the shell is asked to open it.
    const auto manual = getLocalManual (applicationsFolder);

    if (manual.exists())
        openFile (manual);
    else
        openUrl (juce::URL (getOnlineManualAddress()));
}

} // namespace QMA
