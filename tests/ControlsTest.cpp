// The film-strip controls rendered headless: a test strip with one flat colour per frame (the
// red channel is the frame number) shows which frame a control drew; the real strips are
// checked pixel for pixel against the frame they should show.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ProductResources.h"
#include "editor/controls/ImageButton.h"
#include "editor/controls/ImageMeter.h"
#include "editor/controls/Knob.h"
#include "editor/controls/Toggle.h"
#include "editor/controls/TransparentButton.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/SystemStandIns.h"

namespace
{

using LumoraTests::leftButton;
using LumoraTests::rightButton;

/** numFrames frames of frameWidth x frameHeight stacked vertically, frame i filled with red = i. */
juce::Image colourStrip (int frameWidth, int frameHeight, int numFrames)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * numFrames, true);
    juce::Graphics g (strip);
    for (int i = 0; i < numFrames; ++i)
    {
        // Full opacity matters twice: it keeps the red value exact and lets frame 0, whose red is
        // 0, be told from an undrawn pixel. One byte of red limits a strip to 256 distinct frames.
        g.setColour (juce::Colour (static_cast<juce::uint8> (i), 90, 200, static_cast<juce::uint8> (255)));
        g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

juce::Image snapshot (juce::Component& c)
{
    // Paints the component straight into an image, so no window is needed. Scale 1 gives one image
    // pixel for each component pixel.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The frame of a colour strip that the component shows, or -1 when it drew nothing there. */
int frameShown (juce::Component& c)
{
    const auto image = snapshot (c);
    // The centre lies well inside the frame, away from edges where scaling could mix in something
    // else. For an 86 x 86 knob it is pixel (43, 43).
    const auto centre = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    return centre.getAlpha() == 0 ? -1 : centre.getRed();
}

// Looks at the whole area, because a stray mark near an edge would escape the single centre pixel
// that frameShown reads.
bool drewNothing (juce::Component& c)
{
    const auto image = snapshot (c);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

juce::Image productImage (const char* name)
{
    int size = 0;
    const char* data = ProductResources::getNamedResource (name, size);
    return juce::ImageCache::getFromMemory (data, size);
}

/** What drawing frame `frame` of a real strip into the component's size gives. */
juce::Image referenceFrame (const juce::Image& strip, int numFrames, int frame, juce::Rectangle<int> size)
{
    juce::Image reference (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (reference);
    const int frameHeight = strip.getHeight() / numFrames;
    // Picks the frame by its top edge: in a strip with frames 172 high, frame 50 starts at row
    // 8600. The scaling has to match the control's own, since samePixels allows no tolerance.
    g.drawImage (strip, 0, 0, size.getWidth(), size.getHeight(), 0, frame * frameHeight, strip.getWidth(), frameHeight);
    return reference;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first so that the loops read the same valid positions in both images.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Counts the repaint requests a component makes (the component must be visible). */
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& c)
        : count (c)
    {
    }
    void paint (juce::Graphics&) override {}
    // Returning false ends the repaint request here, so JUCE passes it no further up to a parent
    // or window. Requests for the whole component and for a part of it arrive through different
    // calls, hence the two counting overrides.
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    // A reference to the test's own variable, so the test can reset and read the count after
    // handing the counter over to the component.
    int& count;
};

} // namespace

//==============================================================================
TEST (Knob, PlacesItsCentredRectangleWithTruncatedHalves)
{
    struct Case
    {
        juce::Rectangle<int> centred, expected;
    };
    // The first two numbers are the centre, not the corner. Half of an odd size is rounded down:
    // 358 - 71 / 2 = 358 - 35 = 323, and 10 - 5 / 2 = 8. A centre at 0 gives a negative corner,
    // which is kept.
    const Case cases[] = {
        { { 358, 173, 71, 71 }, { 323, 138, 71, 71 } },
        { { 490, 244, 86, 86 }, { 447, 201, 86, 86 } },
        { { 10, 20, 5, 7 }, { 8, 17, 5, 7 } },
        { { 0, 0, 3, 3 }, { -1, -1, 3, 3 } },
    };
    for (const auto& c : cases)
    {
        QMA::Knob knob ("KnobInput_png", 101, c.centred);
        EXPECT_EQ (knob.bounds, c.expected);
        EXPECT_EQ (knob.getBounds(), c.expected);
    }
}

TEST (Knob, DrawsTheFrameOfItsValueTruncated)
{
    struct Case
    {
        int frames;
        double maximum, interval, value;
        int expectedFrame;
    };
    // The frame is the value's share of the range times the last frame index, with the fraction
    // dropped: 0.019 * 100 = 1.9 gives 1 and 0.999 * 100 = 99.9 gives 99. With 101 frames, the
    // last one therefore appears only at the maximum.
    const Case cases[] = {
        { 101, 1.0, 0.0, 0.0, 0 },    { 101, 1.0, 0.0, 0.5, 50 },  { 101, 1.0, 0.0, 0.019, 1 },
        { 101, 1.0, 0.0, 0.999, 99 }, { 101, 1.0, 0.0, 1.0, 100 },                          // Mix, Bass, ... Input
        { 3, 2.0, 1.0, 0.0, 0 },      { 3, 2.0, 1.0, 1.0, 1 },     { 3, 2.0, 1.0, 2.0, 2 }, // Tube
        { 2, 1.0, 1.0, 0.0, 0 },      { 2, 1.0, 1.0, 1.0, 1 },                              // Bias
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames, value " + juce::String (c.value));
        QMA::Knob knob (colourStrip (172, 172, c.frames), c.frames, { 490, 93, 86, 86 });
        // The range goes in first so that setValue limits and steps the value by the range under
        // test and not by the Slider's default 0..10.
        knob.setRange (0.0, c.maximum, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (frameShown (knob), c.expectedFrame);
    }
}

TEST (Knob, FrameIndexStaysInTheStripForOddRangesAndValues)
{
    // Minimum and maximum are both 1, so working out the share of the range would divide by zero.
    EXPECT_EQ (QMA::Knob::frameForValue (0.5, 1.0, 1.0, 101), 0); // empty range
    EXPECT_EQ (QMA::Knob::frameForValue (0.5, 0.0, 1.0, 0), 0);   // no frames
    // Converting NaN to an int is undefined behaviour, so it has to be caught before the index is
    // formed.
    EXPECT_EQ (QMA::Knob::frameForValue (std::nan (""), 0.0, 1.0, 101), 0);
    EXPECT_EQ (QMA::Knob::frameForValue (-3.0, 0.0, 1.0, 101), 0);
    // Values outside the range stop at the nearest end: frame 0 below it and frame 100, the last
    // of 101, above it.
    EXPECT_EQ (QMA::Knob::frameForValue (7.0, 0.0, 1.0, 101), 100);
    EXPECT_EQ (QMA::Knob::frameForValue (5.0, 0.0, 10.0, 101), 50); // Slider's default range

    // With a count of 0 the strip's height cannot be divided into frames. The knob has to settle
    // on a frame height of 0 and skip drawing, although its picture is valid.
    QMA::Knob noFrames (colourStrip (172, 172, 2), 0, { 490, 93, 86, 86 });
    EXPECT_EQ (noFrames.frameHeight, 0);
    EXPECT_TRUE (drewNothing (noFrames));
}

TEST (Knob, RightButtonHooksRunBeforeTheSlidersOwnPressAndRelease)
{
    QMA::Knob knob (colourStrip (142, 142, 101), 101, { 358, 173, 71, 71 });
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);

    // One shared list records both the hooks and the slider's own callbacks, so the comparison
    // checks their order as well as their number.
    std::vector<juce::String> events;
    knob.onDragStart = [&] { events.push_back ("drag start"); };
    knob.onDragEnd = [&] { events.push_back ("drag end"); };
    knob.onRightMouseDown = [&] { events.push_back ("right down"); };
    knob.onRightMouseUp = [&] { events.push_back ("right up"); };

    // Up by 50 px and on past the knob's edge: the release still reaches the knob.
    LumoraTests::dragBy (knob, 0.0f, -90.0f, rightButton);
    // The right-button hook comes first on both press and release. A flag it sets is therefore
    // already on when the drag starts and already off when the drag ends.
    EXPECT_EQ (events, (std::vector<juce::String>{ "right down", "drag start", "right up", "drag end" }));
    const double afterRightDrag = knob.getValue();
    // A Slider crosses its full range in 250 pixels by default, so 90 pixels upwards add 0.36 and
    // the knob ends at 0.86.
    EXPECT_NEAR (afterRightDrag, 0.5 + 90.0 / 250.0, 1e-9);

    // The left button turns the knob the same way and never calls the hooks.
    events.clear();
    // Back to the same start, so that both buttons can be compared by the value they end on.
    knob.setValue (0.5, juce::dontSendNotification);
    LumoraTests::dragBy (knob, 0.0f, -90.0f, leftButton);
    EXPECT_EQ (events, (std::vector<juce::String>{ "drag start", "drag end" }));
    EXPECT_DOUBLE_EQ (knob.getValue(), afterRightDrag);

    // Without hooks a right-button drag is a plain Slider drag.
    events.clear();
    // Calling an empty std::function throws, so the knob has to test each hook before using it.
    knob.onRightMouseDown = nullptr;
    knob.onRightMouseUp = nullptr;
    knob.setValue (0.5, juce::dontSendNotification);
    LumoraTests::dragBy (knob, 0.0f, -90.0f, rightButton);
    EXPECT_EQ (events, (std::vector<juce::String>{ "drag start", "drag end" }));
    EXPECT_DOUBLE_EQ (knob.getValue(), afterRightDrag);
}

TEST (Knob, AMissingStripDrawsNothingButTheKnobStillWorks)
{
    // Embedded pictures are looked up by identifier-like names, with an underscore where the file
    // name has a dot. "KnobBass.png" is therefore not found, though "KnobBass_png" is.
    for (const char* name : { "NoSuchStrip_png", "KnobBass.png", "" })
    {
        SCOPED_TRACE (name);
        QMA::Knob knob (name, 101, { 490, 93, 86, 86 });
        EXPECT_FALSE (knob.image.isValid());
        EXPECT_EQ (knob.frameWidth, 0);
        EXPECT_EQ (knob.frameHeight, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.3, juce::dontSendNotification);
        // The value belongs to the Slider part of the knob and does not depend on having a
        // picture.
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);
        EXPECT_TRUE (drewNothing (knob));
    }
}

TEST (Knob, SnapValueFollowsItsThresholdsOnlyWhenEnabled)
{
    // No picture is needed, as snapValue only computes a number.
    QMA::Knob knob (juce::Image(), 101, { 490, 93, 86, 86 });
    // Snapping is off until snapEnabled is set, so the attempted value comes back unchanged.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.37, juce::Slider::absoluteDrag), 0.37);

    knob.snapEnabled = 1;
    // The first threshold that is not below the attempted value selects the entry of snapValues
    // with the same index. Thresholds are inclusive: 0.3 still gives 0.0, while 0.31 moves on to
    // 0.5. Above the last threshold the result is 1.0.
    knob.snapThresholds = { 0.3, 0.7 };
    knob.snapValues = { 0.0, 0.5 };
    struct Case
    {
        double attempted, expected;
    };
    for (const auto c : { Case{ 0.1, 0.0 }, Case{ 0.3, 0.0 }, Case{ 0.31, 0.5 }, Case{ 0.7, 0.5 }, Case{ 0.9, 1.0 } })
        EXPECT_DOUBLE_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected) << c.attempted;

    knob.snapValues = { 0.25 }; // fewer values than thresholds
    // 0.5 is past the threshold 0.3 and falls under 0.7 at index 1, where snapValues no longer has
    // an entry; the result is then 0.0.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.5, juce::Slider::absoluteDrag), 0.0);
    knob.snapThresholds.clear();
    // With no thresholds left, nothing can hold the value back, so even 0.1 ends at 1.0.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.1, juce::Slider::absoluteDrag), 1.0);
}

TEST (Knob, ReleasesAnOwnedLookAndFeelItIsUsing)
{
    // Held by pointer so that the test decides when the knob is destroyed.
    auto knob = std::make_unique<QMA::Knob> (juce::Image(), 101, juce::Rectangle<int>{ 490, 93, 86, 86 });
    knob->ownLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    // setLookAndFeel only refers to the object; the knob's own member keeps it alive.
    knob->setLookAndFeel (knob->ownLookAndFeel.get());
    knob.reset(); // a look-and-feel deleted while still set would assert in its destructor
    // There is no value to compare: the test is passed by getting through the destruction.
    SUCCEED();
}

//==============================================================================
TEST (Toggle, DrawsTheLowerFrameWhenItsStateMatchesLowerFrameIsOn)
{
    struct Case
    {
        bool lowerFrameIsOn, on;
        int expectedFrame;
    };
    // The lower frame, 1, appears when the state equals lowerFrameIsOn, so a toggle that is off
    // shows it too if the flag is false.
    for (const auto c :
         { Case{ true, true, 1 }, Case{ true, false, 0 }, Case{ false, true, 0 }, Case{ false, false, 1 } })
    {
        QMA::Toggle toggle (colourStrip (88, 88, 2), { 165, 73, 44, 44 });
        toggle.lowerFrameIsOn = c.lowerFrameIsOn;
        toggle.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (frameShown (toggle), c.expectedFrame) << c.lowerFrameIsOn << " " << c.on;

        // Hover and press leave the picture alone.
        toggle.setState (juce::Button::buttonDown);
        EXPECT_EQ (frameShown (toggle), c.expectedFrame);
    }
}

TEST (Toggle, SplitsItsStripIntoTwoFramesScaledIntoItsBounds)
{
    QMA::Toggle toggle ("SwitchPower_png", { 165, 73, 44, 44 });
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (165, 73, 44, 44));
    EXPECT_EQ (toggle.frameWidth, 88);
    // Frame sizes are those of the strip, while the bounds are those on screen: 88 x 88 source
    // pixels are drawn into 44 x 44.
    EXPECT_EQ (toggle.frameHeight, 88);
    // By default the upper frame stands for "on"; a control whose art is the other way round has
    // to set this flag.
    EXPECT_FALSE (toggle.lowerFrameIsOn);
    EXPECT_EQ (toggle.getButtonText(), "");

    QMA::Toggle missing ("SwitchPower.png", { 165, 73, 44, 44 });
    EXPECT_EQ (missing.frameWidth, 0);
    EXPECT_EQ (missing.frameHeight, 0);
    EXPECT_TRUE (drewNothing (missing));
}

TEST (Toggle, DoubleClickCallsItsHook)
{
    QMA::Toggle toggle (colourStrip (88, 88, 2), { 120, 215, 44, 44 });
    const auto centre = toggle.getLocalBounds().getCentre().toFloat();
    const auto event = LumoraTests::mouseEvent (toggle, centre, leftButton, centre, 2);
    // Calling the handler directly avoids depending on the timing of two real clicks.
    toggle.mouseDoubleClick (event); // no hook set: nothing to call

    int calls = 0;
    toggle.onDoubleClick = [&] { ++calls; };
    toggle.mouseDoubleClick (event);
    EXPECT_EQ (calls, 1);
}

//==============================================================================
TEST (ImageButton, ShowsFrameZeroNormallyAndFrameOneWhileHeldDown)
{
    QMA::ImageButton button (juce::Image(), { 1234, 351, 23, 27 });
    EXPECT_EQ (button.getName(), "ImageButton");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (1234, 351, 23, 27));
    EXPECT_TRUE (drewNothing (button)); // no picture yet

    // Replacing the picture also works out the frame size again: a height of 108 divided by 2
    // frames gives 54.
    button.setImage (colourStrip (46, 54, 2), 2);
    EXPECT_EQ (button.frameWidth, 46);
    EXPECT_EQ (button.frameHeight, 54);

    struct Case
    {
        juce::Button::ButtonState state;
        int expectedFrame;
    };
    // Hovering has no frame of its own, so it looks the same as the normal state.
    for (const auto c : { Case{ juce::Button::buttonNormal, 0 }, Case{ juce::Button::buttonOver, 0 },
                          Case{ juce::Button::buttonDown, 1 } })
    {
        button.setState (c.state);
        EXPECT_EQ (frameShown (button), c.expectedFrame) << static_cast<int> (c.state);
    }
}

TEST (ImageButton, AStripWithoutFramesDrawsNothing)
{
    QMA::ImageButton button (colourStrip (46, 54, 2), { 2, 352, 171, 27 });
    EXPECT_EQ (button.frameHeight, 108); // one frame: the whole picture
    // The picture stays valid, yet a count of 0 leaves no frame to show, so the button must draw
    // nothing instead of dividing by zero.
    button.setImage (colourStrip (46, 54, 2), 0);
    EXPECT_EQ (button.frameHeight, 0);
    EXPECT_TRUE (drewNothing (button));
}

TEST (TransparentButton, DrawsNothingYetItsClickRuns)
{
    QMA::TransparentButton button;
    EXPECT_EQ (button.getName(), "TransparentButton");
    button.setBounds (957, 250, 200, 60);
    EXPECT_TRUE (drewNothing (button));

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.triggerClick();
    // triggerClick only posts a message, so onClick does not run until the message loop does.
    // Without this wait the count would still be 0.
    LumoraTests::pumpMessages (50);
    EXPECT_EQ (clicks, 1);
}

//==============================================================================
TEST (ImageMeter, ShowsTheTruncatedFrameOfItsClampedValue)
{
    struct Case
    {
        double value, stored;
        int forwardFrame, reversedFrame;
    };
    // Values are limited to 0..1 before they are stored. The reversed frame is 100 minus the
    // truncated forward frame, not a truncation of the reversed value: 0.999999 gives 99 and
    // therefore 1, where truncating (1 - 0.999999) * 100 would give 0.
    const Case cases[] = {
        { 0.0, 0.0, 0, 100 },
        { 0.5, 0.5, 50, 50 },
        { 0.75, 0.75, 75, 25 },
        { 0.99, 0.99, 99, 1 },
        { 0.999999, 0.999999, 99, 1 },
        { 1.0, 1.0, 100, 0 },
        { 1.7, 1.0, 100, 0 },
        { -0.2, 0.0, 0, 100 },
        { std::numeric_limits<double>::infinity(), 1.0, 100, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0, 0, 100 }, // never reaches the frame index
    };
    for (const bool reversed : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.value) + (reversed ? " reversed" : ""));
            QMA::ImageMeter meter (colourStrip (246, 156, 101), 101, { 997, 100, 123, 78 });
            meter.reversed = reversed;
            // Moves the meter off its initial 0 first. Otherwise the cases that expect 0, NaN
            // among them, would pass even if setValue ignored the call.
            meter.setValue (0.3);
            meter.setValue (c.value);
            EXPECT_EQ (meter.getValue(), c.stored);
            EXPECT_EQ (frameShown (meter), reversed ? c.reversedFrame : c.forwardFrame);
        }
}

TEST (ImageMeter, RepaintsOnlyWhenTheIncomingValueDiffers)
{
    QMA::ImageMeter meter (colourStrip (246, 156, 101), 101, { 997, 100, 123, 78 });
    int repaints = 0;
    meter.setVisible (true);
    // The meter takes ownership of the counter, so the test does not delete it.
    meter.setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0; // installing the counter itself invalidates

    struct Step
    {
        double value;
        int expectedRepaints;
    };
    // expectedRepaints is the running total since the reset, not the number for one step, so a
    // total that stays the same means that the step asked for no repaint.
    const Step steps[] = {
        { 0.0, 0 }, // already 0 since construction
        { 0.4, 1 },
        { 0.4, 1 },                 // the same value again
        { 0.4 * (1.0 + 1e-16), 1 }, // within DBL_EPSILON of it
        { 0.41, 2 },
        { 1.7, 3 },
        { 1.7, 4 }, // compared before clamping: stored 1, yet not equal to 1.7
        { 1.0, 4 }, // equal to the stored, clamped value
        { 0.0, 5 },
    };
    for (const auto& step : steps)
    {
        meter.setValue (step.value);
        EXPECT_EQ (repaints, step.expectedRepaints) << step.value;
    }
    EXPECT_EQ (meter.getValue(), 0.0);
}

TEST (ImageMeter, MirrorsItsValueIntoALabel)
{
    QMA::ImageMeter meter (juce::Image(), 101, { 997, 100, 123, 78 });
    juce::Label label;
    meter.valueLabel = &label;

    meter.setValue (0.5);
    EXPECT_EQ (label.getText(), "0.5");
    meter.setValue (0.123456789);
    // Without a conversion function the label shows at most six decimals, rounded, and no padding
    // zeros, as 0.5 above shows.
    EXPECT_EQ (label.getText(), "0.123457");

    meter.valueToText = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + " %"; };
    meter.setValue (2.0);
    // The function receives the stored value: 2.0 is limited to 1.0 first, so the label reads 100
    // and not 200.
    EXPECT_EQ (label.getText(), "100 %");
    EXPECT_EQ (label.getParentComponent(), nullptr); // not made a child
}

TEST (ImageMeter, AMissingStripDrawsNothing)
{
    QMA::ImageMeter meter ("VUNeedle.png", 101, { 997, 100, 123, 78 });
    EXPECT_FALSE (meter.image.isValid());
    EXPECT_EQ (meter.frameWidth, 0);
    EXPECT_EQ (meter.frameHeight, 0);
    meter.setValue (0.6);
    // A meter without a picture still keeps its value, so its owner can go on feeding it.
    EXPECT_EQ (meter.getValue(), 0.6);
    EXPECT_TRUE (drewNothing (meter));
}

//==============================================================================
// With the real art: each control's picture is exactly its frame of the strip scaled into
// its bounds, and differs from the neighbouring frames.
TEST (FilmStripControls, RealStripsShowExactlyTheirFrame)
{
    QMA::Knob knob ("KnobBass_png", 101, { 490, 93, 86, 86 });
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5, juce::dontSendNotification);

    QMA::Toggle power ("SwitchPower_png", { 165, 73, 44, 44 });
    // Together with the "on" state set next, this selects the lower frame, which is why the table
    // below expects frame 1.
    power.lowerFrameIsOn = true;
    power.setToggleState (true, juce::dontSendNotification);

    QMA::ImageMeter needle ("VUNeedle_png", 101, { 997, 100, 123, 78 });
    needle.setValue (0.75);

    struct Case
    {
        // A reference, because components cannot be copied; the three controls outlive the table.
        juce::Component& control;
        const char* strip;
        int numFrames, frame;
    };
    for (const auto& c : { Case{ knob, "KnobBass_png", 101, 50 }, Case{ power, "SwitchPower_png", 2, 1 },
                           Case{ needle, "VUNeedle_png", 101, 75 } })
    {
        SCOPED_TRACE (c.strip);
        const auto strip = productImage (c.strip);
        const auto shown = snapshot (c.control);
        const auto size = c.control.getLocalBounds();
        // Compares the whole picture, so a wrong offset or scale fails as well as a wrong frame.
        EXPECT_TRUE (samePixels (shown, referenceFrame (strip, c.numFrames, c.frame, size)));
        for (const int neighbour : { c.frame - 1, c.frame + 1 })
        {
            // Skips neighbours that do not exist: the switch shows frame 1 of 2, so only frame 0
            // is left to compare.
            if (neighbour >= 0 && neighbour < c.numFrames)
            {
                // Shows that the match above means something: if adjacent frames looked the same,
                // a control that was one frame off would pass too.
                EXPECT_FALSE (samePixels (shown, referenceFrame (strip, c.numFrames, neighbour, size))) << neighbour;
            }
        }
    }
}
