#include "editor/BaseEditor.h"

#include <iterator>

#include "ProductResources.h"
#include "SharedResources.h"
#include "editor/WebLinks.h"
#include "editor/controls/DecodedArt.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Meter.h"
#include "editor/controls/Toggle.h"
#include "processor/BaseProcessor.h"

namespace QMA
{

namespace
{
    juce::Image loadSharedImage (const char* resourceName)
    {
        int size = 0;
        const auto* data = SharedResources::getNamedResource (resourceName, size);
        return DecodedArt::get (data, size);
    }

    juce::String parameterIdAt (const BaseProcessor& processor, int parameterIndex)
    {
        // An index outside the table gives an unbound control instead of a stray read.
        if (!juce::isPositiveAndBelow (parameterIndex, static_cast<int> (std::size (processor.parameterIds))))
            return {};

        return processor.parameterIds[parameterIndex];
    }

    /** Makes control a visible child of editor, hands it to its owning list, gives it the ID of
        the parameter at parameterIndex and binds it to that parameter (an unknown ID leaves the
        attachment empty and the control unbound). */
    template <typename Control, typename Attachment>
    void registerControl (BaseEditor& editor, Control* control, int parameterIndex, juce::OwnedArray<Control>& controls,
                          juce::OwnedArray<Attachment>& attachments)
    {
        jassert (control != nullptr);

        if (control == nullptr)
            return;

        editor.addAndMakeVisible (control);
        controls.add (control);
        control->setComponentID (parameterIdAt (editor.baseProcessor, parameterIndex));
        attachments.add (new Attachment (editor.baseProcessor.valueTreeState, control->getComponentID(), *control));
    }
} // namespace

BaseEditor::BaseEditor (BaseProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , baseProcessor (processorToUse)
    , menu (this)
    , settingsButton (juce::Image(), juce::Rectangle<int>())
    , bannerButton (juce::Image(), juce::Rectangle<int>())
    , presetManager (processorToUse)
{
    setOpaque (true);

    // The panel art is stored at twice its displayed size and sets the window size.
    const auto art = DecodedArt::get (ProductResources::Background_png, ProductResources::Background_pngSize);
    editorWidth = art.getWidth() / 2;
    editorHeight = art.getHeight() / 2 + bottomBarHeight;
    setBounds (0, 0, editorWidth, editorHeight);

    addAndMakeVisible (background);
    background.addMouseListener (this, true);
    background.setImage (art);
    // The art covers its rectangle at every scale: nothing behind it (the About page while it is
    // at the back, the black fill) needs painting.
    background.setOpaque (true);

    // The program selector sits in the bottom bar, so it goes above the art.
    addAndMakeVisible (presetManager);

    addAndMakeVisible (bannerButton);
    bannerButton.setImage (loadSharedImage ("banner_png"), 2);
    bannerButton.onClick = [] { WebLinks::openHomePage(); };

    addAndMakeVisible (settingsButton);
    settingsButton.setImage (loadSharedImage ("settings_png"), 2);
    settingsButton.onClick = [this] { menu.show(); };

    aboutButton.setBounds (115, 105, 75, 75);
    addAndMakeVisible (aboutButton);
    aboutButton.onClick = [this] { about.toFront (true); };

    // Behind the art until asked for.
    addAndMakeVisible (about);
    about.toBack();
}

BaseEditor::~BaseEditor()
{
    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        delete entry.getValue();

    meters.clear();
}

void BaseEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        menu.show();
}

void BaseEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds());
}

void BaseEditor::resized()
{
    const auto w = editorWidth;
    const auto h = editorHeight;
    const auto b = bottomBarHeight;

    // The window has one size: any other request is undone here.
    setBounds (0, 0, w, h);

    background.setBounds (0, 0, w, h - b);
    bannerButton.setBounds (2, h - b + 2, 171, 27);
    presetManager.setBounds (w - 500, h - 28, 120, 20);
    settingsButton.setBounds (w - 46, h - 28, 23, 27);
    about.setBounds (0, 0, w, h - b);
}

int BaseEditor::getControlParameterIndex (juce::Component& component)
{
    const auto id = component.getComponentID();

    if (id.isEmpty())
        return -1;

    if (auto* parameter = baseProcessor.valueTreeState.getParameter (id))
        return parameter->getParameterIndex();

    return -1;
}

void BaseEditor::timerCallback()
{
    auto* dsp = baseProcessor.dsp;

    if (dsp == nullptr)
        return;

    for (juce::HashMap<int, Meter*>::Iterator entry (meters); entry.next();)
        if (auto* meter = entry.getValue())
            meter->setValue (dsp->getMeterValue (entry.getKey()));
}

void BaseEditor::addKnob (Knob* knob, int parameterIndex)
{
    registerControl (*this, knob, parameterIndex, knobs, sliderAttachments);
}

void BaseEditor::addToggle (Toggle* toggle, int parameterIndex)
{
    registerControl (*this, toggle, parameterIndex, toggles, buttonAttachments);
}

} // namespace QMA
