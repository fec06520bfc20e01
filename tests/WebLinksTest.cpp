/*
 * Pins the addresses and paths that QMA::WebLinks hands out, then checks what its open calls ask
 * for. The second test sets up a recorder first, so requests land in one of two lists, web
 * addresses or local files, and looks for the manual under a temporary folder.
 */
#include "tests/support/EditorFixture.h"
#include "tests/support/SystemStandIns.h"

using namespace LumoraTests;

TEST (WebLinks, AddressesAndTheManualsPlace)
{
    EXPECT_STREQ (QMA::WebLinks::homePageAddress, "https://quillmere.audio/");
    EXPECT_STREQ (QMA::WebLinks::accountPageAddress, "https://quillmere.audio/account/");
    EXPECT_EQ (QMA::WebLinks::getOnlineManualAddress(),
               "https://quillmere.audio/downloads/manuals/QuillmereAudio_Lumora-20C_Manual.pdf");
    EXPECT_EQ (QMA::WebLinks::getApplicationsFolder(),
               juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory));
    EXPECT_EQ (QMA::WebLinks::getLocalManual (juce::File ("/programs")).getFullPathName(),
               "/programs/Quillmere Audio/Manuals/Lumora-20C.pdf");
}

TEST (WebLinks, OpenThroughTheSeamOnlyAndPreferTheInstalledManual)
{
    // Only a path so far: nothing exists there until the loop below creates the manual.
    const juce::TemporaryFile programs;
    const auto manual = QMA::WebLinks::getLocalManual (programs.getFile());
    ScopedLinkRecorder links;

    QMA::WebLinks::openHomePage();
    QMA::WebLinks::openAccountPage();
    QMA::WebLinks::openManual (programs.getFile()); // not installed
    EXPECT_EQ (links.urls, juce::StringArray (QMA::WebLinks::homePageAddress, QMA::WebLinks::accountPageAddress,
                                              QMA::WebLinks::getOnlineManualAddress()));
    EXPECT_TRUE (links.files.isEmpty());

    for (const bool asFolder : { false, true }) // a folder of the manual's name counts as present
    {
        links.urls.clear();
        links.files.clear();
        ASSERT_TRUE (asFolder ? manual.createDirectory().wasOk() : manual.create().wasOk());

        QMA::WebLinks::openManual (programs.getFile());
        EXPECT_TRUE (links.urls.isEmpty());
        EXPECT_EQ (links.files, juce::StringArray (manual.getFullPathName()));
        // The next pass creates a folder at this same path, which would fail while the file is
        // there.
        manual.deleteRecursively();
    }

    // The manual's parent folders remain, and TemporaryFile's own clean-up does not remove a
    // folder with contents.
    programs.getFile().deleteRecursively();
}
