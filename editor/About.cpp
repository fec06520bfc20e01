#include "editor/About.h"

#include <cmath>

#include "ProductInfo.h"
#include "ProductResources.h"
#include "SharedResources.h"
#include "compat/JuceCompat.h"
#include "editor/controls/DecodedArt.h"

namespace QMA
{

About::About()
    : juce::Component ("About")
{
    setOpaque (true);

    aboutBackground.setImage (DecodedArt::get (ProductResources::About_png, ProductResources::About_pngSize));
    aboutBackground.addMouseListener (this, true);
    addAndMakeVisible (aboutBackground);

    versionText = juce::String ("VERSION ") + ProductInfo::versionString + " BUILD " + ProductInfo::buildNumber;

    const auto typeface = juce::Typeface::createSystemTypefaceFor (
        SharedResources::source_sans_pro_otf, static_cast<size_t> (SharedResources::source_sans_pro_otfSize));

    // Measured at 16 but drawn at 14: the box is deliberately wider than the text.
    const auto measuringFont = compat::makeFont (typeface, 16.0f);
    versionLabel.setSize (static_cast<int> (std::ceil (compat::getStringWidth (measuringFont, versionText))), 14);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setFont (compat::makeFont (typeface, 14.0f));
    addAndMakeVisible (versionLabel);
}

About::~About() = default;

void About::mouseUp (const juce::MouseEvent&)
{
    toBack();
}

void About::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds());
}

void About::resized()
{
    aboutBackground.setBounds (0, 0, getWidth(), getHeight());
    versionLabel.setTopLeftPosition (getWidth() - versionLabel.getWidth() - 115, 115);
}

} // namespace QMA
