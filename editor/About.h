#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA
{
/** The About page: the product's About art with the version text printed on it. It lives
    behind the panel art; the editor brings it to the front, and any release over its picture
    sends it back. */
class About : public juce::Component
{
public:
    About();
    ~About() override;

    /** Sends the panel behind its siblings, whatever the button. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label versionLabel;
    juce::ImageComponent aboutBackground{ "AboutBackground" };
    /** "VERSION <version> BUILD <build>", set once by the constructor. */
    juce::String versionText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (About)
};

} // namespace QMA
