#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace lumora::art
{

/** One picture to write: its file name and pixels. */
struct Sheet
{
    juce::String fileName;
    juce::Image image;
};

/** Draws every picture of the editor: the panel, the About page, the knob, switch and needle
    strips and the bottom-bar buttons, all in one design (deep-green enamel faceplate, cream
    engraved lettering, champagne rack ears, bakelite knobs with champagne caps, an amber-lit
    VU meter). Geometry is in panel units; pictures are rendered at twice that size. */
class ArtPainter
{
public:
    explicit ArtPainter (juce::Typeface::Ptr typeface);

    std::vector<Sheet> drawAll();

    /** The panel with every control composed onto it at a few values, and the bottom bar. */
    juce::Image drawPreview();

    static constexpr float pixelsPerUnit = 2.0f;

    /** A knob's place on the panel; the rectangle is top-left based, as the editor places it. */
    struct KnobPlace
    {
        const char* fileName;
        juce::Rectangle<int> bounds;
        int numFrames;
        enum class Style
        {
            capped,
            pointer
        } style;
    };

    struct SwitchPlace
    {
        const char* fileName;
        juce::Rectangle<int> bounds;
        juce::Colour lampColour;
    };

private:
    juce::Image drawBackground();
    juce::Image drawAbout();
    juce::Image drawKnobStrip (const KnobPlace& place);
    juce::Image drawSwitchStrip (const SwitchPlace& place);
    juce::Image drawNeedleStrip();
    juce::Image drawBanner();
    juce::Image drawSettings();

    juce::Font font (float height, float extraKerning = 0.0f) const;
    void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                  juce::Justification justification, float extraKerning = 0.14f) const;

    void drawEnamel (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawRackEar (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawKnobScale (juce::Graphics& g, const KnobPlace& place) const;
    void drawVuFace (juce::Graphics& g) const;
    void drawNamePlate (juce::Graphics& g, juce::Rectangle<float> area) const;

    juce::Typeface::Ptr typeface;
};

} // namespace lumora::art
