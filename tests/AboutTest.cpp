/*
 * Checks the About panel's version label and background picture, first on a panel of its own and
 * then inside the editor. The label's width depends on the version text, so the tests measure it
 * with the embedded typeface instead of writing a number down, and derive the expected bounds from
 * it.
 */
#include "tests/support/EditorFixture.h"

#include <cmath>

#include "SharedResources.h"
#include "compat/JuceCompat.h"
#include "editor/About.h"

using namespace LumoraTests;

namespace
{
// Rounds up, as a fraction of a pixel cut off could clip the last character.
int expectedLabelWidth (const juce::String& text)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (
        SharedResources::source_sans_pro_otf, static_cast<size_t> (SharedResources::source_sans_pro_otfSize));
    return static_cast<int> (std::ceil (QMA::compat::getStringWidth (QMA::compat::makeFont (typeface, 16.0f), text)));
}
} // namespace

TEST (About, ShowsTheVersionInTheEmbeddedTypeface)
{
    QMA::About about;

    // The literals and the macro are joined at compile time, so the expected text follows the
    // project version while the build number stays fixed.
    EXPECT_EQ (about.versionText, "VERSION " LUMORA_PROJECT_VERSION " BUILD 332");
    EXPECT_EQ (about.versionLabel.getText(), about.versionText);
    EXPECT_EQ (about.getName(), "About");
    EXPECT_TRUE (about.isOpaque());

    // Measured at 16, drawn at 14.
    EXPECT_EQ (about.versionLabel.getWidth(), expectedLabelWidth (about.versionText));
    EXPECT_EQ (about.versionLabel.getHeight(), 14);
    EXPECT_FLOAT_EQ (about.versionLabel.getFont().getHeight(), 14.0f);
    EXPECT_EQ (about.versionLabel.getFont().getTypefacePtr()->getName(),
               juce::Typeface::createSystemTypefaceFor (SharedResources::source_sans_pro_otf,
                                                        static_cast<size_t> (SharedResources::source_sans_pro_otfSize))
                   ->getName());
    // The width measured at the larger size must leave spare room around the text as it is drawn.
    EXPECT_GT (about.versionLabel.getWidth(),
               static_cast<int> (std::ceil (about.versionLabel.getFont().getStringWidthFloat (about.versionText))));

    // The art below, the label above it.
    ASSERT_EQ (about.getNumChildComponents(), 2);
    // JUCE paints children in index order, so the label has to come second or the picture would
    // cover it.
    EXPECT_EQ (about.getChildComponent (0), &about.aboutBackground);
    EXPECT_EQ (about.getChildComponent (1), &about.versionLabel);
    EXPECT_EQ (about.aboutBackground.getName(), "AboutBackground");
    // Twice the 1280 x 350 layout size in each direction.
    EXPECT_EQ (about.aboutBackground.getImage().getBounds(), juce::Rectangle<int> (0, 0, 2560, 700));
}

TEST (About, LayoutPutsTheLabelFromTheRightEdge)
{
    QMA::About about;
    about.setSize (1280, 350);

    const auto width = about.versionLabel.getWidth();
    EXPECT_EQ (about.aboutBackground.getBounds(), juce::Rectangle<int> (0, 0, 1280, 350));
    // The label's right edge stays at 1280 - 115 = 1165 whatever its width: a 200-pixel label
    // would start at 965.
    EXPECT_EQ (about.versionLabel.getBounds(), juce::Rectangle<int> (1280 - width - 115, 115, width, 14));
}

TEST_F (EditorFixture, AboutLabelSitsAtTheTopRightOfTheEditor)
{
    // A reference, so the check after the resize reads the live label and not an earlier copy of
    // its bounds.
    const auto& label = editor->about.versionLabel;
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1140, 15, expectedLabelWidth (editor->about.versionText), 14));

    // Later layouts keep it there: the panel's size does not change.
    editor->setSize (300, 300);
    EXPECT_EQ (label.getPosition(), juce::Point<int> (1140, 15));
}
