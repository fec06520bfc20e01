#include "editor/WebLinks.h"

namespace QMA
{
const char* const WebLinks::homePageAddress = "https://quillmere.audio/";
const char* const WebLinks::accountPageAddress = "https://quillmere.audio/account/";
const char* const WebLinks::manualsFolderAddress = "https://quillmere.audio/downloads/manuals/";

std::function<void (const juce::URL&)> WebLinks::openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
std::function<void (const juce::File&)> WebLinks::openFile = [] (const juce::File& file) { file.startAsProcess(); };

juce::File WebLinks::getLocalManual()
{
    return {};
}

juce::String WebLinks::getOnlineManualAddress()
{
    return {};
}

void WebLinks::openHomePage() {}
void WebLinks::openAccountPage() {}
void WebLinks::openManual() {}

} // namespace QMA
