/*
 * Drives an opened editor through its mouse handlers, setters and painting, then checks the result
 * on the other side: parameter values, gesture counts, component order and pixels. EditorFixture
 * supplies the editor and processor that the tests share, and parameter() works on normalised
 * values from 0 to 1, whatever range the knob shows. A change runs both ways, from a parameter to
 * its control and from a control to its parameter, and it is checked right after the call, with no
 * message loop in between. closeEditor() deletes the controls while the processor lives on, so
 * references to knobs or toggles must be looked up again after openEditor().
 */
#include "tests/support/EditorFixture.h"
#include "tests/support/GestureCounter.h"

#include <cstring>

#include "editor/WebLinks.h"
#include "editor/controls/ImageMeter.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"

using namespace LumoraTests;

namespace
{
using Editor = EditorFixture;

// Returns the first control whose ID matches exactly, trailing spaces and case included. The array
// must hold at least one control, because the fallback for an unknown ID is its first element.
template <typename Control> Control& controlWithId (const juce::OwnedArray<Control>& controls, const juce::String& id)
{
    for (auto* control : controls)
        if (control->getComponentID() == id)
            return *control;

    // ADD_FAILURE records the failure and carries on. The ASSERT macros return without a value, so
    // they cannot be used in a function that returns a reference.
    ADD_FAILURE() << "no control " << id;
    return *controls.getFirst();
}

QMA::Knob& knobWithId (QMA::BaseEditor& editor, const juce::String& id)
{
    return controlWithId (editor.knobs, id);
}

QMA::Toggle& toggleWithId (QMA::BaseEditor& editor, const juce::String& id)
{
    return controlWithId (editor.toggles, id);
}
} // namespace

TEST_F (Editor, HasItsFixedSizeAndKeepsIt)
{
    // The height is the 350 pixels of art plus a bottom bar of 29: 350 + 29 = 379.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 379));

    // One request below the fixed size and one above it, so both a shrink and a growth must be
    // undone by the time the call returns.
    editor->setSize (640, 200);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 379));

    editor->setBounds (0, 0, 2000, 900);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1280, 379));
    EXPECT_EQ (editor->background.getBounds(), juce::Rectangle<int> (0, 0, 1280, 350));
    EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (1234, 351, 23, 27));
}

TEST_F (Editor, ChildrenStackInOrderAtTheirPlacesWithTheirParameters)
{
    // One row per child, in child order. Where frameMember is null the child is checked by place,
    // ID and parameter index instead of by identity; an index of -1 means that no parameter is
    // bound.
    struct Expected
    {
        juce::Component* frameMember; // null for a product control
        juce::Rectangle<int> bounds;
        const char* componentId;
        int parameterIndex;
    };

    // Index 0 is the rearmost child, so the order of the rows is the painting order. The About
    // panel comes before the background with the same bounds and is therefore hidden by it until
    // it is brought forward. The rows add up to 6 frame members, 11 knobs and toggles and 1 meter,
    // 18 in all.
    const Expected expected[] = {
        { &editor->about, { 0, 0, 1280, 350 }, "", -1 },
        { &editor->background, { 0, 0, 1280, 350 }, "", -1 },
        { &editor->presetManager, { 780, 351, 120, 20 }, "", -1 },
        { &editor->bannerButton, { 2, 352, 171, 27 }, "", -1 },
        { &editor->settingsButton, { 1234, 351, 23, 27 }, "", -1 },
        { &editor->aboutButton, { 957, 250, 200, 60 }, "", -1 },
        { nullptr, { 165, 73, 44, 44 }, "Power", 0 },
        { nullptr, { 120, 215, 44, 44 }, "Phase", 1 },
        { nullptr, { 212, 215, 44, 44 }, "MicLine", 2 },
        { nullptr, { 447, 201, 86, 86 }, "Tube", 3 },
        { nullptr, { 568, 201, 86, 86 }, "Bias", 4 },
        { nullptr, { 687, 201, 86, 86 }, "Mix", 5 },
        { nullptr, { 447, 50, 86, 86 }, "Bass", 6 },
        { nullptr, { 568, 50, 86, 86 }, "Mid", 7 },
        { nullptr, { 687, 50, 86, 86 }, "Treble", 8 },
        { nullptr, { 323, 138, 71, 71 }, "Input", 9 },
        { nullptr, { 826, 138, 71, 71 }, "Output  ", 10 },
        { nullptr, { 997, 100, 123, 78 }, "", -1 },
    };

    // Must stop the test on a mismatch, since the loop runs over the children and an extra child
    // would read past the end of the table.
    ASSERT_EQ (editor->getNumChildComponents(), static_cast<int> (std::size (expected)));

    for (int i = 0; i < editor->getNumChildComponents(); ++i)
    {
        SCOPED_TRACE (i);
        auto* child = editor->getChildComponent (i);
        const auto& e = expected[i];

        if (e.frameMember != nullptr)
        {
            EXPECT_EQ (child, e.frameMember);
        }

        EXPECT_TRUE (child->isVisible());
        EXPECT_EQ (child->getBounds(), e.bounds);
        EXPECT_EQ (child->getComponentID(), juce::String (e.componentId));
        EXPECT_EQ (editor->getControlParameterIndex (*child), e.parameterIndex);
    }

    // The meter is the last of the 18 children, hence index 17.
    EXPECT_EQ (editor->getChildComponent (17), editor->meters[0]);
    EXPECT_EQ (editor->knobs.size(), 8);
    EXPECT_EQ (editor->toggles.size(), 3);
    // One attachment per bound control. Tube and Bias select choices but are counted among the 8
    // plain knobs, which is why choiceKnobs stays empty.
    EXPECT_EQ (editor->sliderAttachments.size(), 8);
    EXPECT_EQ (editor->buttonAttachments.size(), 3);
    EXPECT_TRUE (editor->choiceKnobs.isEmpty());

    for (auto* toggle : editor->toggles)
        EXPECT_TRUE (toggle->lowerFrameIsOn) << toggle->getComponentID();
}

TEST_F (Editor, ParameterIndexNeedsTheExactId)
{
    // The ID "Output  " ends in two spaces: with one or none the lookup fails, as it does for a
    // different case or an empty ID.
    const std::pair<const char*, int> cases[] = {
        { "Output  ", 10 }, { "Output", -1 }, { "Output ", -1 }, { "input", -1 }, { "", -1 }, { "Mix", 5 },
    };

    for (const auto& [id, index] : cases)
    {
        // The component is never added to the editor, so the index can come from its ID alone and
        // not from its place among the children.
        juce::Component stray;
        stray.setComponentID (id);
        EXPECT_EQ (editor->getControlParameterIndex (stray), index) << "'" << id << "'";
    }
}

TEST_F (Editor, ControlsShowTheParametersAndFollowThem)
{
    parameter ("Bass").setValueNotifyingHost (0.25f);
    parameter ("Tube").setValueNotifyingHost (1.0f);
    parameter ("Phase").setValueNotifyingHost (1.0f);
    parameter ("Power").setValueNotifyingHost (0.0f);

    // Bass has the range 0 to 1, so its knob shows the normalised value itself. Tube runs from 0
    // to 2, so a normalised 1.0 becomes 2.0, the last of its three choices, and picks frame 2.
    EXPECT_DOUBLE_EQ (knobWithId (*editor, "Bass").getValue(), 0.25);
    EXPECT_DOUBLE_EQ (knobWithId (*editor, "Tube").getValue(), 2.0);
    EXPECT_EQ (knobWithId (*editor, "Tube").getCurrentFrame(), 2);
    EXPECT_TRUE (toggleWithId (*editor, "Phase").getToggleState());
    EXPECT_FALSE (toggleWithId (*editor, "Power").getToggleState());

    // Ranges come from the parameters: a choice knob counts its choices.
    EXPECT_EQ (knobWithId (*editor, "Tube").getRange(), juce::Range<double> (0.0, 2.0));
    // A step of 1 over 0 to 2 gives three positions; Bias, with its two choices, needs just 0 to
    // 1.
    EXPECT_EQ (knobWithId (*editor, "Tube").getInterval(), 1.0);
    EXPECT_EQ (knobWithId (*editor, "Bias").getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (knobWithId (*editor, "Mix").getRange(), juce::Range<double> (0.0, 1.0));

    // A new editor starts from the values, not from the defaults.
    closeEditor();
    // The values live in the processor, so they outlast the closed editor, and the new controls
    // must read them while being built.
    openEditor();
    EXPECT_DOUBLE_EQ (knobWithId (*editor, "Bass").getValue(), 0.25);
    EXPECT_TRUE (toggleWithId (*editor, "Phase").getToggleState());
}

TEST_F (Editor, DraggingAKnobSetsItsParameterInOneGesture)
{
    auto& knob = knobWithId (*editor, "Bass");
    // Watches the parameter from before the button goes down, so that the start of the gesture is
    // counted too.
    GestureCounter counter (parameter ("Bass"));
    const auto before = parameter ("Bass").getValue();

    dragBy (knob, 0.0f, -30.0f, leftButton);

    // Y grows downwards, so dragging by -30 raises the value by 30 divided by the sensitivity.
    // With a sensitivity of 300, for instance, a start of 0.5 would end at 0.6.
    const auto expected = static_cast<double> (before) + 30.0 / knob.getMouseDragSensitivity();
    EXPECT_NEAR (parameter ("Bass").getValue(), expected, 1e-6);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    // A drag may reach the parameter in several steps, so the number of value changes is left
    // open, while the begin and end around them must each come exactly once.
    EXPECT_GE (counter.valueChanges, 1);
}

TEST_F (Editor, ClickingASwitchFlipsItsParameterInOneGesture)
{
    // From "Out" (off) a click makes Phase "In", a second one "Out" again.
    parameter ("Phase").setValueNotifyingHost (0.0f);
    GestureCounter counter (parameter ("Phase"));

    for (const auto expected : { 1.0f, 0.0f })
    {
        click (toggleWithId (*editor, "Phase"));
        EXPECT_EQ (parameter ("Phase").getValue(), expected);
        EXPECT_EQ (toggleWithId (*editor, "Phase").getToggleState(), expected > 0.5f);
    }

    // The counter runs across both clicks, so two complete gestures are expected: one begin and
    // one end per click.
    EXPECT_EQ (counter.begins, 2);
    EXPECT_EQ (counter.ends, 2);
}

TEST_F (Editor, DoubleClickReturnsAKnobToItsDefault)
{
    // Both values are normalised. Each start differs from the expected default, so a double click
    // that did nothing would fail.
    struct Case
    {
        const char* id;
        float start;
        float expectedDefault;
    };

    const Case cases[] = {
        { "Tube", 1.0f, 0.0f }, // the first tube
        { "Bias", 0.0f, 1.0f }, // the second choice
        { "Mix", 0.3f, 1.0f },  { "Bass", 0.1f, 0.5f }, { "Output  ", 0.9f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        parameter (c.id).setValueNotifyingHost (c.start);
        auto& knob = knobWithId (*editor, c.id);
        GestureCounter counter (parameter (c.id));
        const auto centre = knob.getLocalBounds().getCentre().toFloat();

        // The handler is called directly with a click count of 2 and without the presses that
        // precede a real double click, so the one gesture counted belongs to the reset itself.
        knob.mouseDoubleClick (mouseEvent (knob, centre, leftButton, centre, 2));

        EXPECT_FLOAT_EQ (parameter (c.id).getValue(), c.expectedDefault);
        EXPECT_EQ (counter.begins, 1);
        EXPECT_EQ (counter.ends, 1);
    }
}

TEST_F (Editor, RightDragOnInputOrOutputMovesTheOtherTheOppositeWay)
{
    // dy is the vertical drag in pixels; a negative one goes up and raises the dragged knob.
    struct Case
    {
        const char* dragged;
        const char* other;
        float dy;
    };

    const Case cases[] = { { "Output  ", "Input", -40.0f },
                           { "Input", "Output  ", -40.0f },
                           { "Input", "Output  ", 25.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dragged) + " by " + juce::String (c.dy));
        // Both start in the middle, so they have equal room in either direction. Nearer to an end,
        // one of the two could be clamped and the movements would no longer mirror each other.
        parameter ("Input").setValueNotifyingHost (0.5f);
        parameter ("Output  ").setValueNotifyingHost (0.5f);
        auto& knob = knobWithId (*editor, c.dragged);
        // Starts false, so the check below also fails if the callback never runs during the drag.
        bool linkWhileHeld = false;

        dragBy (knob, 0.0f, c.dy, rightButton, [&] { linkWhileHeld = processor->parameterLink->enabled; });

        const auto moved = parameter (c.dragged).getValue() - 0.5f;
        // The minus sign turns an upward drag into a rise. With a sensitivity of 250, for
        // instance, -40 pixels would move the dragged knob by +0.16 to 0.66 and the other one to
        // 0.34.
        EXPECT_NEAR (moved, -c.dy / static_cast<float> (knob.getMouseDragSensitivity()), 1e-5);
        EXPECT_NEAR (parameter (c.other).getValue() - 0.5f, -moved, 1e-5);
        EXPECT_TRUE (linkWhileHeld);
        // The link must end with the drag; left on, it would make a later change of one parameter
        // move the other as well.
        EXPECT_FALSE (processor->parameterLink->enabled);
    }
}

TEST_F (Editor, LeftDragOrOtherKnobsMoveOneParameterOnly)
{
    parameter ("Input").setValueNotifyingHost (0.5f);
    parameter ("Output  ").setValueNotifyingHost (0.5f);

    // Starts true, the opposite of what is expected, so the first check passes only if the
    // callback ran and found the link off.
    bool linkWhileHeld = true;
    dragBy (knobWithId (*editor, "Output  "), 0.0f, -40.0f, leftButton,
            [&] { linkWhileHeld = processor->parameterLink->enabled; });
    EXPECT_FALSE (linkWhileHeld);
    EXPECT_GT (parameter ("Output  ").getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter ("Input").getValue(), 0.5f);

    // Other knobs have no link hooks: a right-button drag of Mid turns Mid alone.
    dragBy (knobWithId (*editor, "Mid"), 0.0f, -40.0f, rightButton,
            [&] { linkWhileHeld = processor->parameterLink->enabled; });
    EXPECT_FALSE (linkWhileHeld);
    EXPECT_GT (parameter ("Mid").getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter ("Input").getValue(), 0.5f);
}

TEST_F (Editor, AboutButtonBringsThePanelOverTheArtAndAClickSendsItBack)
{
    ASSERT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);

    // The loop varies the button that closes the panel. Its second round also shows that the panel
    // can be opened again after being sent back.
    for (const auto button : { leftButton, rightButton })
    {
        click (editor->aboutButton);

        EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), editor->getNumChildComponents() - 1);
        // The bottom bar stays uncovered.
        for (auto* barItem : std::initializer_list<juce::Component*>{ &editor->bannerButton, &editor->settingsButton,
                                                                      &editor->presetManager })
            EXPECT_FALSE (editor->about.getBounds().intersects (barItem->getBounds()));

        const juce::Point<float> onArt{ 600.0f, 200.0f };
        // The event is made for the picture inside the panel but handed to the panel's own
        // handler. Press and release share one point, which makes it a click and not a drag.
        editor->about.mouseUp (mouseEvent (editor->about.aboutBackground, onArt, button, onArt));
        EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);
    }
}

TEST_F (Editor, BannerOpensTheHomePage)
{
    juce::StringArray opened;
    // openUrl is shared state that can be replaced, so the test records the address instead of
    // starting a browser. The replacement refers to the local list and must be gone before that
    // list is destroyed.
    const auto previous = QMA::WebLinks::openUrl;
    QMA::WebLinks::openUrl = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    click (editor->bannerButton);

    QMA::WebLinks::openUrl = previous;
    EXPECT_EQ (opened, juce::StringArray (QMA::WebLinks::homePageAddress));
}

TEST_F (Editor, MeterTimerRunsAndTheNeedleDropsWithPowerOff)
{
    auto* meter = dynamic_cast<QMA::ImageMeter*> (editor->meters[0]);
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getCurrentFrame(), 0);
    EXPECT_TRUE (editor->isTimerRunning());
    // An interval of 41 ms gives about 24 updates per second.
    EXPECT_EQ (editor->getTimerInterval(), 41);

    parameter ("Power").setValueNotifyingHost (0.0f);
    // Runs a block after the switch-off, so the processor has already worked with Power at 0 when
    // the timer callback updates the meter.
    processOneBlock (*processor);
    meter->setValue (0.6);
    // Confirms that the needle was really up, at frame 60 for 0.6; otherwise the zero expected
    // afterwards would prove nothing.
    ASSERT_EQ (meter->getCurrentFrame(), 60);

    // Called directly instead of waiting for the timer, which needs a running message loop.
    editor->timerCallback();
    EXPECT_EQ (meter->getValue(), 0.0);
    EXPECT_EQ (meter->getCurrentFrame(), 0);
}

TEST_F (Editor, ClosingDeletesTheControlsAndReopeningBuildsThemAgain)
{
    // A SafePointer becomes null when its component is deleted, so the checks after closing never
    // touch freed memory.
    juce::Component::SafePointer<juce::Component> knob (editor->knobs.getFirst());
    juce::Component::SafePointer<juce::Component> toggle (editor->toggles.getFirst());
    juce::Component::SafePointer<juce::Component> meter (editor->meters[0]);

    closeEditor();
    EXPECT_EQ (knob, nullptr);
    EXPECT_EQ (toggle, nullptr);
    EXPECT_EQ (meter, nullptr);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);

    // No attachment is left behind to hear this.
    parameter ("Mix").setValueNotifyingHost (0.25f);
    parameter ("Power").setValueNotifyingHost (0.0f);

    openEditor();
    EXPECT_EQ (editor->getNumChildComponents(), 18);
    // These values were set while no editor was open, so the new controls can only have them from
    // the processor.
    EXPECT_DOUBLE_EQ (knobWithId (*editor, "Mix").getValue(), 0.25);
    EXPECT_FALSE (toggleWithId (*editor, "Power").getToggleState());
    EXPECT_TRUE (editor->isTimerRunning());
}

TEST_F (Editor, ControlOnAnIndexWithoutParameterStaysUnbound)
{
    // The controls' parameters have the indices 0 to 10, so 11 is the first one past them, and -1
    // lies below the range.
    for (const int index : { 11, 63, 64, -1 })
    {
        SCOPED_TRACE (index);
        // The editor takes ownership: its OwnedArrays delete the knob and the toggle, so the test
        // must not. Each round adds another pair, which is why the checks use getLast().
        auto* knob = new QMA::Knob ("KnobBass_png", 101, { 100, 100, 86, 86 });
        editor->addKnob (knob, index);
        auto* toggle = new QMA::Toggle ("SwitchPower_png", { 10, 10, 44, 44 });
        editor->addToggle (toggle, index);

        EXPECT_EQ (editor->knobs.getLast(), knob);
        EXPECT_EQ (editor->toggles.getLast(), toggle);
        EXPECT_TRUE (knob->isVisible());
        EXPECT_EQ (knob->getComponentID(), juce::String());
        // 0 to 10 is the range a juce::Slider starts with; an attachment would have replaced it
        // with the parameter's own.
        EXPECT_EQ (knob->getRange(), juce::Range<double> (0.0, 10.0));
        EXPECT_EQ (editor->getControlParameterIndex (*knob), -1);
        EXPECT_EQ (editor->getControlParameterIndex (*toggle), -1);

        // Moving them changes no parameter.
        juce::Array<float> before;
        for (auto* p : processor->getParameters())
            before.add (p->getValue());

        // Synchronous notification makes listeners run inside the call. Sent asynchronously, a
        // wrong change could arrive after the comparison and go unnoticed.
        knob->setValue (7.0, juce::sendNotificationSync);
        toggle->setToggleState (!toggle->getToggleState(), juce::sendNotificationSync);

        for (int i = 0; i < processor->getParameters().size(); ++i)
            EXPECT_EQ (processor->getParameters()[i]->getValue(), before[i]) << i;
    }
}

TEST_F (Editor, BottomBarIsBlackAroundItsItems)
{
    // Drawn over red, so that only the editor's own painting can make the bar black.
    juce::Image snapshot (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);
    {
        // The block ends the Graphics before any pixel is read, so the drawing is complete by
        // then.
        juce::Graphics g (snapshot);
        g.fillAll (juce::Colours::red);
        editor->paintEntireComponent (g, true);
    }

    // Between the banner, the program selector and the gear, and below the art's edge.
    for (const auto& point : { juce::Point<int> (180, 355), juce::Point<int> (500, 365), juce::Point<int> (1100, 378),
                               juce::Point<int> (1270, 360), juce::Point<int> (1, 351) })
        EXPECT_EQ (snapshot.getPixelAt (point.x, point.y).withAlpha (1.0f), juce::Colours::black) << point.toString();

    // The banner, the selector and the gear draw over it.
    for (auto* item : std::initializer_list<juce::Component*>{ &editor->bannerButton, &editor->presetManager,
                                                               &editor->settingsButton })
    {
        // A single pixel that is not black is enough, so both loops stop at the first one. Alpha
        // is set to 1 to compare colour alone.
        bool drawn = false;
        const auto area = item->getBounds();

        for (int y = area.getY(); y < area.getBottom() && !drawn; ++y)
            for (int x = area.getX(); x < area.getRight() && !drawn; ++x)
                drawn = snapshot.getPixelAt (x, y).withAlpha (1.0f) != juce::Colours::black;

        EXPECT_TRUE (drawn) << item->getName();
    }
}

// What the window shows, pixel for pixel: fingerprints of the opened editor in a few states, taken
// from the art as it ships. How the art is stored, decoded or shared between controls must not
// change one of them; new art needs new fingerprints (the failure prints them). The program
// selector is hidden, since its text is drawn with the system's fonts.
TEST_F (Editor, ShowsTheShippingArtPixelForPixel)
{
    // Renders the whole editor at scale 1 and hashes it in its current state, so each call depends
    // on all the changes made before it.
    const auto fingerprint = [this]
    {
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        juce::uint64 hash = 14695981039346656037ull; // 64-bit FNV-1a over the rows' bytes
        // Goes row by row and takes only width times pixelStride bytes, because a row may end in
        // padding whose content is undefined. The unsigned product wraps modulo 2 to the 64th,
        // which the hash relies on.
        for (int y = 0; y < pixels.height; ++y)
            for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
                hash = (hash ^ pixels.getLinePointer (y)[i]) * 1099511628211ull;
        return juce::String::toHexString (static_cast<juce::int64> (hash));
    };

    editor->presetManager.setVisible (false);
    EXPECT_EQ (fingerprint(), juce::String ("9f11f1c4b7af7000")) << "as opened";

    // Normalised values for all eleven parameters: Tube at 1.0 is its third choice, Bias at 0.0
    // its first.
    const std::pair<const char*, float> moved[] = {
        { "Power", 0.0f },   { "Phase", 1.0f },  { "MicLine", 1.0f },   { "Tube", 1.0f },
        { "Bias", 0.0f },    { "Mix", 0.37f },   { "Bass", 0.0f },      { "Mid", 1.0f },
        { "Treble", 0.61f }, { "Input", 0.23f }, { "Output  ", 0.92f },
    };
    for (const auto& [id, value] : moved)
        parameter (id).setValueNotifyingHost (value);
    // The meter is bound to no parameter and has to be set by hand. A timer callback before the
    // snapshot could move the needle again.
    editor->meters[0]->setValue (0.55);
    EXPECT_EQ (fingerprint(), juce::String ("1315b07a30d348e5")) << "every control moved";

    // The controls stay moved, so this third fingerprint shows the panel together with the bottom
    // bar that it leaves uncovered.
    click (editor->aboutButton);
    EXPECT_EQ (fingerprint(), juce::String ("4c1dc4fe7b5f1058")) << "About page in front";
}

// The panel art is opaque, so that the About page and the black fill behind it are not painted
// under it (half the cost of each repaint). That holds only while the art, drawn at every window
// scale, covers its whole rectangle: the window must look the same as with the art transparent.
TEST_F (Editor, PanelArtHidesWhatIsBehindItAtEveryScale)
{
    ASSERT_TRUE (editor->background.isOpaque());
    editor->presetManager.setVisible (false);

    // Fractional scales can put the art's edge inside a pixel: at 1.25 its height is 350 × 1.25 =
    // 437.5. A row that is only half covered there would let what lies behind show through.
    for (const float scale : { 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f })
    {
        // Switches the flag and draws at once, so the two pictures of a scale differ in nothing
        // but whether the parts behind the art were painted.
        const auto picture = [&] (bool opaque)
        {
            editor->background.setOpaque (opaque);
            return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        };
        const auto drawnOpaque = picture (true);
        const auto drawnTransparent = picture (false);

        const juce::Image::BitmapData a (drawnOpaque, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (drawnTransparent, juce::Image::BitmapData::readOnly);
        // The row comparison below uses a's size for both pictures, so unequal sizes have to stop
        // the test first.
        ASSERT_EQ (a.width, b.width);
        ASSERT_EQ (a.height, b.height);
        // Rows are counted rather than reported one by one, which gives a single failure per scale
        // that shows how far the difference reaches.
        int differingRows = 0;
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), size_t (a.width * a.pixelStride)) != 0)
                ++differingRows;
        EXPECT_EQ (differingRows, 0) << "at scale " << scale;
    }
    editor->background.setOpaque (true);
}
