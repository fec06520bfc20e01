#include <gtest/gtest.h>

#include <sstream>

#include "ProductInfo.h"
#include "editor/About.h"
#include "editor/PluginInfoText.h"
#include "standin/LumoraHostTool.h"
#include "standin/StandInDescription.h"
#include "tests/support/ProcessorFactory.h"

namespace
{
/** The project version from CMake, and the code JUCE's wrappers derive from it. */
const juce::String projectVersion (LUMORA_PROJECT_VERSION);

int versionCodeOf (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    return (parts[0].getIntValue() << 16) | (parts[1].getIntValue() << 8) | parts[2].getIntValue();
}
} // namespace

// The version is written once, as the CMake project version; every place a user or a host
// reads it comes from there. (The bundles' own metadata is checked where they are loaded.)
TEST (ProductVersion, EveryPlaceShowsTheProjectVersion)
{
    const juce::String build (QMA::ProductInfo::buildNumber);
    EXPECT_EQ (juce::String (QMA::ProductInfo::versionString), projectVersion);
    EXPECT_EQ (juce::String (JucePlugin_VersionString), projectVersion);
    EXPECT_EQ (JucePlugin_VersionCode, versionCodeOf (projectVersion));

    EXPECT_EQ (QMA::About().versionText, "VERSION " + projectVersion + " BUILD " + build);

    auto processor = LumoraTests::fromFactory();
    const auto facts = QMA::PluginInfoText::gather (*processor);
    EXPECT_EQ (facts.version, projectVersion);
    EXPECT_TRUE (
        QMA::PluginInfoText::build (facts).contains ("\nVersion: " + projectVersion + " BUILD " + build + "\n"));

    const auto description = QMA::StandInDescription::create();
    EXPECT_EQ (description.version, projectVersion);
    EXPECT_EQ (description.versionCode, versionCodeOf (projectVersion));

    std::ostringstream out, err;
    ASSERT_EQ (QMA::LumoraHostTool::run ({ "describe" }, out, err), 0) << err.str();
    EXPECT_TRUE (
        juce::String (out.str()).startsWith ("Lumora-20C by Quillmere Audio, version " + projectVersion + " (0x" +
                                             juce::String::toHexString (versionCodeOf (projectVersion)) + ")\n"))
        << out.str();
}
