/*
 * Paints the artwork of an editor panel with juce::Graphics, as still images and as vertical
 * strips with one frame per control position. Measurements are in panel units, which makeImage and
 * drawStrip turn into pixels through pixelsPerUnit. The same tables and angle functions feed the
 * printed scales and the moving parts, so that the two line up. drawAll collects the named sheets,
 * while drawPreview lays frames of the same strips over the background to show the whole window.
 * Random textures use fixed seeds, so a repeated run gives the same grain.
 */
#include "ArtPainter.h"

#include <cmath>

namespace lumora::art
{

namespace
{

    using juce::Colour;
    using juce::Point;
    using juce::Rectangle;

    constexpr float pi = juce::MathConstants<float>::pi;

    // Panel and control geometry, in panel units (the editor's own pixels).
    constexpr int panelWidth = 1280;
    constexpr int panelHeight = 350;
    // Used only for the height of the preview: 350 + 29 = 379 units, which is also where the
    // banner ends when it is placed at 352 with a height of 27.
    constexpr int bottomBarHeight = 29;

    // A continuous knob turns 270 degrees, from 7:30 to 4:30; the printed scale spans the same arc.
    constexpr float knobStartAngle = -0.75f * pi;
    // The mirror image of the start angle, so the middle of the travel points straight up. Scales
    // that run from minus to plus rely on this to print their 0 at 12 o'clock.
    constexpr float knobEndAngle = 0.75f * pi;
    // The Tube knob's three positions and the Bias knob's two, at 10:30, 12:00 and 1:30.
    constexpr float tubeAngles[] = { -0.25f * pi, 0.0f, 0.25f * pi };
    // Indexed directly by frame number in knobAngle, so this array needs as many entries as the
    // two-position knob has frames, and tubeAngles as many as the three-position one.
    constexpr float biasAngles[] = { -0.25f * pi, 0.25f * pi };

    // The order matters beyond this table: knobNames in drawBackground and knobFrames in
    // drawPreview are matched to it by index. The frame count also selects behaviour, since 2 or 3
    // frames mean fixed positions with lettered stops, and other counts mean an even sweep with a
    // numbered scale. Bounds must be square, because the knob drawing is scaled by the width
    // alone.
    const ArtPainter::KnobPlace knobPlaces[] = {
        { "KnobTubeType.png", { 447, 201, 86, 86 }, 3, ArtPainter::KnobPlace::Style::pointer },
        { "KnobBias.png", { 568, 201, 86, 86 }, 2, ArtPainter::KnobPlace::Style::pointer },
        { "KnobMix.png", { 687, 201, 86, 86 }, 101, ArtPainter::KnobPlace::Style::capped },
        { "KnobBass.png", { 447, 50, 86, 86 }, 101, ArtPainter::KnobPlace::Style::capped },
        { "KnobMid.png", { 568, 50, 86, 86 }, 101, ArtPainter::KnobPlace::Style::capped },
        { "KnobTreble.png", { 687, 50, 86, 86 }, 101, ArtPainter::KnobPlace::Style::capped },
        { "KnobInput.png", { 323, 138, 71, 71 }, 101, ArtPainter::KnobPlace::Style::capped },
        { "KnobOutput.png", { 826, 138, 71, 71 }, 101, ArtPainter::KnobPlace::Style::capped },
    };

    // drawBackground letters these by index and drawPreview picks their sample frames by index, so
    // a reordered entry would get the wrong words. The bounds stay 44 x 44 because drawSwitchFrame
    // draws at that size and does not scale itself.
    const ArtPainter::SwitchPlace switchPlaces[] = {
        { "SwitchPower.png", { 165, 73, 44, 44 }, Colour (0xffff5a3c) },
        { "SwitchInOut.png", { 120, 215, 44, 44 }, Colour (0xffffb43c) },
        { "SwitchLineMic.png", { 212, 215, 44, 44 }, Colour (0xffffb43c) },
    };

    // The VU needle's rectangle; the pivot sits below it, under the meter's cover.
    const Rectangle<int> needleBounds{ 997, 100, 123, 78 };
    // Centred on both the needle rectangle (997 + 123 / 2 = 1058.5) and the meter face (984 + 149
    // / 2 = 1058.5). It lies 20 units below the rectangle's bottom edge at 178, so the strip shows
    // only the part of the needle above that edge.
    const Point<float> needlePivot{ 1058.5f, 198.0f };
    // The swing to each side of vertical, so the full travel is 80 degrees.
    constexpr float needleMaxAngle = 40.0f * pi / 180.0f;
    // Serves as the radius of the painted pivot cover and as the distance at which the needle
    // starts. As the needle begins at the cover's rim, the cover can be part of the background and
    // still seem to lie in front.
    constexpr float needleInnerRadius = 21.0f;
    // Reaches just past the long scale marks, which end at 78 + 6.5 = 84.5 units from the pivot.
    // At full deflection the tip is 85 x sin 40 = 54.6 units to the side, inside the 61.5 units
    // that half the needle rectangle allows.
    constexpr float needleLength = 85.0f;
    // Radius of the main arc, from which the marks and their numbers are measured outwards and the
    // percentage scale inwards.
    constexpr float vuScaleRadius = 78.0f;
    // The meter value is linear in amplitude; full deflection is +3 VU, as on a classic VU meter.
    constexpr float vuFullScaleDb = 3.0f;

    const Rectangle<float> productNameArea{ 957.0f, 250.0f, 200.0f, 60.0f };

    // Colours of the design.
    const Colour enamelTop (0xff1e4637);
    const Colour enamelBottom (0xff0f271f);
    const Colour cream (0xffeadfc0);
    const Colour engraveShadow (0xa0000000);
    const Colour brass (0xffc3a66b);
    const Colour brassDark (0xff6b5630);
    const Colour champagneLight (0xffb9aa88);
    const Colour champagneDark (0xff6e6248);

    // Converts a clock-style angle in radians to a point. The cosine is subtracted because y grows
    // downwards: angle 0 gives the point above the centre, and pi / 2 gives the point to its
    // right. JUCE's arcs and rotations use the same direction, so angles can be passed to them
    // unchanged.
    Point<float> onCircle (Point<float> centre, float radius, float angle)
    {
        // Angles run clockwise from 12 o'clock.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    // Gives the angle of one frame, for the knob strips and for the lettered stops of the scales
    // alike. The frame must lie in 0 to numFrames - 1, and a place needs at least two frames, as
    // the sweep divides by numFrames - 1.
    float knobAngle (const ArtPainter::KnobPlace& place, int frame)
    {
        if (place.numFrames == 3)
            return tubeAngles[frame];
        if (place.numFrames == 2)
            return biasAngles[frame];
        // With 101 frames each step is 2.7 degrees: frame 0 is at -135, frame 25 at -67.5, frame
        // 50 at 0 and frame 100 at +135. Subtracting one from the count is what lets the last
        // frame reach the end angle.
        return knobStartAngle +
               (knobEndAngle - knobStartAngle) * static_cast<float> (frame) / static_cast<float> (place.numFrames - 1);
    }

    // Maps a meter value of 0..1 linearly onto the swing: 0 gives -40 degrees, 0.5 gives 0 and 1
    // gives +40. Values are not clamped, so one outside the range would point past the end of the
    // scale.
    float needleAngleForValue (float value)
    {
        return -needleMaxAngle + 2.0f * needleMaxAngle * value;
    }

    float vuValueForDb (float db)
    {
        // Decibels become an amplitude ratio relative to full scale. +3 gives 1.0, 0 gives
        // 10^(-3/20) = 0.708 and -20 gives 0.071, which needleAngleForValue turns into +40, about
        // +16.6 and about -34.3 degrees. The marks therefore crowd together at the low end.
        return std::pow (10.0f, (db - vuFullScaleDb) / 20.0f);
    }

    juce::Image makeImage (int unitsWide, int unitsHigh)
    {
        // The last argument clears the image, so whatever a strip leaves unpainted stays
        // transparent and the panel shows through around a round knob.
        return { juce::Image::ARGB, juce::roundToInt (static_cast<float> (unitsWide) * ArtPainter::pixelsPerUnit),
                 juce::roundToInt (static_cast<float> (unitsHigh) * ArtPainter::pixelsPerUnit), true };
    }

    /** Runs draw once per frame of a vertical strip, clipped to that frame, in frame units. */
    template <typename DrawFrame>
    juce::Image drawStrip (int frameUnitsWide, int frameUnitsHigh, int numFrames, DrawFrame&& draw)
    {
        auto strip = makeImage (frameUnitsWide, frameUnitsHigh * numFrames);
        // Frames are a whole number of pixels high. Anyone cutting a frame out must use the same
        // integer division of the strip height, as drawPreview does, to land on the same
        // boundaries.
        const int frameHeight = strip.getHeight() / numFrames;
        juce::Graphics g (strip);
        for (int frame = 0; frame < numFrames; ++frame)
        {
            // Restores clip, origin and scale after each frame. Without it the clip regions would
            // intersect down to nothing and the transforms would pile up from the second frame on.
            juce::Graphics::ScopedSaveState state (g);
            // Clip and origin are given in pixels, so both must be set before the scale is added.
            // The clip keeps a shadow or thick line from spilling into the neighbouring frame.
            g.reduceClipRegion (0, frame * frameHeight, strip.getWidth(), frameHeight);
            g.setOrigin (0, frame * frameHeight);
            g.addTransform (juce::AffineTransform::scale (ArtPainter::pixelsPerUnit));
            // From here the callback works in panel units, with (0, 0) at the top left corner of
            // its own frame.
            draw (g, frame);
        }
        return strip;
    }

    /** Smooth, seeded value noise in -1..1 on a grid of the given cell size in pixels. */
    class ValueNoise
    {
    public:
        // Fills a grid of random values, one per cell corner. The two extra columns and rows
        // supply the corner to the right of and below the last pixel: for a width of 12 and cells
        // of 5 there are 4 columns, and pixel 11 falls in cell 2 and reads columns 2 and 3.
        ValueNoise (int width, int height, int cellSize, juce::int64 seed)
            : cell (cellSize)
            , columns (width / cellSize + 2)
            , rows (height / cellSize + 2)
        {
            juce::Random random (seed);
            values.resize (static_cast<size_t> (columns * rows));
            for (auto& v : values)
                v = random.nextFloat() * 2.0f - 1.0f;
        }

        // Blends the four corner values around a pixel, first along x on the upper and lower edge
        // and then along y. Coordinates must not be negative and must lie inside the size given to
        // the constructor, since get does no range check.
        float at (int x, int y) const
        {
            const float fx = static_cast<float> (x) / static_cast<float> (cell);
            const float fy = static_cast<float> (y) / static_cast<float> (cell);
            const int ix = static_cast<int> (fx);
            const int iy = static_cast<int> (fy);
            const float tx = smooth (fx - static_cast<float> (ix));
            const float ty = smooth (fy - static_cast<float> (iy));
            const float top = juce::jmap (tx, get (ix, iy), get (ix + 1, iy));
            const float bottom = juce::jmap (tx, get (ix, iy + 1), get (ix + 1, iy + 1));
            return juce::jmap (ty, top, bottom);
        }

    private:
        // An S-curve that keeps 0, 0.5 and 1 in place but is flat at both ends (0.25 becomes
        // 0.156). Plain linear weights would leave visible creases along the cell borders.
        static float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
        // The grid is stored row by row, so the index depends on columns being the same number
        // that sized the vector.
        float get (int x, int y) const { return values[static_cast<size_t> (y * columns + x)]; }

        int cell, columns, rows;
        std::vector<float> values;
    };

    /** Adds a fine, even grain to an opaque area of the picture (pixel coordinates). */
    void addGrain (juce::Image& image, Rectangle<int> area, float depth, int cellSize, juce::int64 seed)
    {
        // Callers round their areas outwards to whole pixels, so the area is cut to the image
        // before pixels are addressed directly.
        area = area.getIntersection (image.getBounds());
        // The grid spans the whole image and not just the area, because at() is called with image
        // coordinates. A grid sized to the area would be read out of range wherever the area does
        // not start at the origin.
        ValueNoise noise (image.getWidth(), image.getHeight(), cellSize, seed);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                // The depth is in 8-bit channel levels: with 2.2 a pixel moves by at most about
                // two steps out of 255.
                const float n = noise.at (x, y) * depth;
                // One shift is used for red, green and blue, so brightness changes while the tint
                // roughly stays. The limit matters near the ends: 254 + 2.2 would round to 256 and
                // wrap to 0 in a uint8, turning a bright pixel dark.
                const auto shift = [n] (juce::uint8 channel) {
                    return static_cast<juce::uint8> (
                        juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (channel) + n)));
                };
                pixels.setPixelColour (
                    x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
            }
    }

    /** Horizontal brushing: each pixel row brightened or darkened by a slowly varying amount. */
    void addBrushing (juce::Image& image, Rectangle<int> area, float depth, juce::int64 seed)
    {
        area = area.getIntersection (image.getBounds());
        juce::Random random (seed);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        float drift = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // A running average of noise: 80 per cent of the last row's value plus 20 per cent of
            // a new one. Starting from 0 it stays within -1..1 and wanders slowly, which gives
            // broad bands.
            drift = 0.8f * drift + 0.2f * (random.nextFloat() * 2.0f - 1.0f);
            // Mixes the slow bands with fresh noise for this row, so that single lines still stand
            // out. The weights add up to 1, which keeps the shift within plus or minus depth.
            const float rowShift = depth * (0.6f * drift + 0.4f * (random.nextFloat() * 2.0f - 1.0f));
            // The shift is the same across the row, and that is what makes the texture read as
            // horizontal strokes.
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                const auto shift = [rowShift] (juce::uint8 channel)
                {
                    return static_cast<juce::uint8> (
                        juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (channel) + rowShift)));
                };
                pixels.setPixelColour (
                    x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
            }
        }
    }

    /** Fine horizontal hairlines across a metal area, drawn with the graphics context. */
    void brushLines (juce::Graphics& g, Rectangle<float> area, juce::int64 seed)
    {
        juce::Random random (seed);
        // Works in the caller's units, with strokes half a unit high, unlike addBrushing, which
        // works on single pixels. It can therefore be used while a graphics context is still open.
        for (float y = area.getY(); y < area.getBottom(); y += 0.5f)
        {
            const float shade = random.nextFloat() * 2.0f - 1.0f;
            // The sign picks white or black and the size sets the opacity. A shade of -0.5 gives
            // black at 0.04; the minus in the second factor turns the negative shade into a
            // positive alpha.
            g.setColour (shade > 0.0f ? Colour (0xffffffff).withAlpha (0.07f * shade)
                                      : Colour (0xff000000).withAlpha (-0.08f * shade));
            g.fillRect (Rectangle<float> (area.getX(), y, area.getWidth(), 0.5f));
        }
    }

    void fillCircle (juce::Graphics& g, Point<float> centre, float radius)
    {
        g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    }

    void strokeCircle (juce::Graphics& g, Point<float> centre, float radius, float thickness)
    {
        g.drawEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), thickness);
    }

    // The gradient runs from the upper left to the lower right of the circle, so discs drawn with
    // it share one light direction. It stays set as the context's fill afterwards, so a caller
    // must choose its own colour before drawing on.
    void fillCircleGradient (juce::Graphics& g, Point<float> centre, float radius, Colour top, Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient (top, centre.x - radius * 0.35f, centre.y - radius, bottom,
                                                 centre.x + radius * 0.35f, centre.y + radius, false));
        fillCircle (g, centre, radius);
    }

    // The shape needs a width and height above zero, since the scale factors divide by them. The
    // shape itself is not drawn; callers paint it on top afterwards.
    void softShadow (juce::Graphics& g, const juce::Path& shape, float spread, Point<float> offset, float alpha)
    {
        // Stacked translucent copies, growing outwards: a soft, round-edged shadow at any scale.
        constexpr int layers = 8;
        for (int i = layers; i >= 1; --i)
        {
            // The largest copy comes first. Every copy covers the middle, while only the largest
            // reaches the full spread, so the shade fades out towards the edge in eight steps.
            const float grow = spread * static_cast<float> (i) / static_cast<float> (layers);
            const auto bounds = shape.getBounds();
            // Turns a growth in units into a scale factor about the centre. A disc 71 units wide
            // with a growth of 3.5 is scaled by 78 / 71 = 1.099, which moves each side out by 3.5.
            const float sx = (bounds.getWidth() + 2.0f * grow) / bounds.getWidth();
            const float sy = (bounds.getHeight() + 2.0f * grow) / bounds.getHeight();
            auto layer = shape;
            layer.applyTransform (juce::AffineTransform::scale (sx, sy, bounds.getCentreX(), bounds.getCentreY())
                                      .translated (offset.x, offset.y));
            // The translucent copies do not simply add up: with alpha 0.8 each has 0.1, and eight
            // of them cover 1 - 0.9^8, or about 57 per cent, in the middle.
            g.setColour (juce::Colours::black.withAlpha (alpha / static_cast<float> (layers)));
            g.fillPath (layer);
        }
    }

    /** A raised disc: its soft shadow (spread, drop), then the disc lit from above. Returns its outline. */
    juce::Path raisedDisc (juce::Graphics& g, Point<float> centre, float radius, float spread, float drop,
                           float shadowAlpha, Colour top, Colour bottom)
    {
        juce::Path disc;
        disc.addEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        // The shadow has to come before the disc, which then hides all of it except the rim that
        // sticks out.
        softShadow (g, disc, spread, { 0.0f, drop }, shadowAlpha);
        fillCircleGradient (g, centre, radius, top, bottom);
        return disc;
    }

    // The slot angle is in radians, and adding half a turn gives the same slot. All sizes follow
    // from the radius, so one routine serves the small meter screws and the larger panel screws.
    void drawScrew (juce::Graphics& g, Point<float> centre, float radius, float slotAngle)
    {
        raisedDisc (g, centre, radius, radius * 0.35f, radius * 0.25f, 0.5f, Colour (0xffd8d2c2), Colour (0xff5e584c));
        g.setColour (Colour (0x80000000));
        strokeCircle (g, centre, radius, radius * 0.12f);
        // The slot's two ends are opposite points at 80 per cent of the radius, which stops it
        // short of the rim.
        const auto a = onCircle (centre, radius * 0.8f, slotAngle);
        const auto b = onCircle (centre, radius * 0.8f, slotAngle + pi);
        g.setColour (Colour (0xff2a2620));
        g.drawLine ({ a, b }, radius * 0.28f);
        g.setColour (Colour (0x50ffffff));
        // The light edge is moved straight down whatever the slot angle, so the light seems to
        // come from above on each screw.
        g.drawLine ({ a.translated (0.0f, radius * 0.16f), b.translated (0.0f, radius * 0.16f) }, radius * 0.08f);
    }

    void drawKnobCapped (juce::Graphics& g, float angle)
    {
        // Designed on an 86-unit frame; the caller scales it to the knob's size.
        const Point<float> c{ 43.0f, 43.0f };
        // Leaves room for the shadow within the 43 units from centre to frame edge: 35.5 + 3.5
        // spread + 2.5 drop = 41.5.
        constexpr float skirtRadius = 35.5f;
        constexpr float bodyRadius = 31.0f;
        constexpr float capRadius = 22.5f;

        // Skirt: dark bakelite with a cream index line that turns with the knob. Its shadow stays
        // inside the frame: a shadow cut off at the frame's edge would show.
        raisedDisc (g, c, skirtRadius, 3.5f, 2.5f, 0.75f, Colour (0xff3b342d), Colour (0xff0c0a08));
        g.setColour (Colour (0x40ffffff));
        g.drawEllipse (Rectangle<float> (skirtRadius * 2.0f - 1.0f, skirtRadius * 2.0f - 1.0f).withCentre (c), 0.8f);
        g.setColour (cream);
        // The index line lies on the ring between body and skirt edge, from 31.5 to 34.3 units, so
        // the body drawn next does not cover it.
        g.drawLine ({ onCircle (c, bodyRadius + 0.5f, angle), onCircle (c, skirtRadius - 1.2f, angle) }, 2.4f);

        // Knurled body: the ridges turn with the knob, the light stays put (above, a little left).
        juce::Path body;
        constexpr int ridges = 44;
        // Eight points per ridge are enough to make the cosine outline look round; the path has
        // 352 segments.
        constexpr int steps = ridges * 8;
        for (int i = 0; i <= steps; ++i)
        {
            const float a = 2.0f * pi * static_cast<float> (i) / static_cast<float> (steps);
            // The radius swings between 29.9 and 31 units, 44 times round the knob. Using a -
            // angle ties one crest to the pointer direction, so the ridges move from frame to
            // frame.
            const float r = bodyRadius - 0.55f + 0.55f * std::cos (static_cast<float> (ridges) * (a - angle));
            const auto p = onCircle (c, r, a);
            if (i == 0)
                body.startNewSubPath (p);
            else
                body.lineTo (p);
        }
        body.closeSubPath();
        softShadow (g, body, 1.5f, { 0.0f, 1.2f }, 0.6f);
        // The gradient is placed relative to the centre and ignores the angle, so the lighting is
        // the same in each frame.
        g.setGradientFill (juce::ColourGradient (Colour (0xff2e2822), c.x - 12.0f, c.y - bodyRadius,
                                                 Colour (0xff070605), c.x + 12.0f, c.y + bodyRadius, false));
        g.fillPath (body);
        for (int i = 0; i < ridges; ++i)
        {
            // The half step puts these lines midway between two crests, in the grooves of the
            // outline above.
            const float a = angle + 2.0f * pi * (static_cast<float> (i) + 0.5f) / static_cast<float> (ridges);
            // Ridge faces towards the light catch it; the others fall into shade.
            const float lit = std::cos (a + 0.35f);
            // The light is strongest at a = -0.35 radians, about 20 degrees left of 12 o'clock.
            // Faces turned to it get up to 0.16 white, and those opposite up to 0.3 black.
            g.setColour (lit > 0.0f ? Colour (0xffffffff).withAlpha (0.16f * lit)
                                    : Colour (0xff000000).withAlpha (-0.3f * lit));
            g.drawLine ({ onCircle (c, capRadius + 2.5f, a), onCircle (c, bodyRadius - 0.6f, a) }, 0.9f);
        }

        // Cap: machined champagne metal, lit from above; concentric turning marks.
        const auto cap = raisedDisc (g, c, capRadius, 1.8f, 1.0f, 0.7f, Colour (0xffeee2c2), Colour (0xff7d6a46));
        for (float r = 2.0f; r < capRadius - 1.0f; r += 1.5f)
        {
            // Makes the rings alternate. Radius 2.0 gives 20 % 30 = 20, which is dark; 3.5 gives
            // 35 % 30 = 5, which is light; 5.0 gives 20 again. Another step size in the loop would
            // break this pattern.
            g.setColour (juce::roundToInt (r * 10.0f) % 30 < 15 ? Colour (0x10ffffff) : Colour (0x0c000000));
            strokeCircle (g, c, r, 0.55f);
        }
        // Fixed sheen across the turned face.
        {
            // Limits the clip to the sheen; the rim and pointer that follow must not be cut by it.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cap);
            juce::Path sheen;
            // The corners reach 1.5 times the cap radius, so the straight far side lies outside
            // the cap and the clip gives the wedge a round end. The second wedge is the first
            // turned by about half a circle.
            sheen.addTriangle (c, onCircle (c, capRadius * 1.5f, -0.95f), onCircle (c, capRadius * 1.5f, -0.55f));
            sheen.addTriangle (c, onCircle (c, capRadius * 1.5f, 2.2f), onCircle (c, capRadius * 1.5f, 2.6f));
            g.setColour (Colour (0x26ffffff));
            g.fillPath (sheen);
        }
        g.setColour (Colour (0x70ffffff));
        g.drawEllipse (
            Rectangle<float> (capRadius * 2.0f - 1.2f, capRadius * 2.0f - 1.2f).withCentre (c).translated (0.0f, 0.3f),
            0.6f);
        g.setColour (Colour (0x90000000));
        strokeCircle (g, c, capRadius, 0.7f);

        // Engraved pointer on the cap.
        const auto inner = onCircle (c, 6.0f, angle);
        const auto outer = onCircle (c, capRadius - 2.5f, angle);
        g.setColour (Colour (0x80ffffff));
        // A light copy half a unit lower, drawn first and slightly wider, leaves a bright lower
        // lip beside the dark groove, so the line looks cut in.
        g.drawLine ({ inner.translated (0.0f, 0.5f), outer.translated (0.0f, 0.5f) }, 2.6f);
        g.setColour (Colour (0xff1c1610));
        g.drawLine ({ inner, outer }, 2.4f);
    }

    void drawKnobPointer (juce::Graphics& g, float angle)
    {
        // A chicken-head selector in bakelite, on an 86-unit frame.
        const Point<float> c{ 43.0f, 43.0f };

        // The base disc is the same at each angle; only the head, the inlay and the centre screw
        // turn.
        raisedDisc (g, c, 28.0f, 3.5f, 2.5f, 0.65f, Colour (0xff3a332c), Colour (0xff0c0a08));
        g.setColour (Colour (0x38ffffff));
        g.drawEllipse (Rectangle<float> (55.0f, 55.0f).withCentre (c), 0.8f);

        // Pointer drawn facing 12 o'clock, then turned.
        juce::Path head;
        // The outline starts at the tip, 37 units above the centre, swells to about 14.5 units on
        // each side and closes 24 units below. The left half mirrors the right, so edits to one
        // side need the same change on the other.
        head.startNewSubPath (c.x, c.y - 37.0f);
        head.cubicTo (c.x + 5.0f, c.y - 30.0f, c.x + 15.0f, c.y - 12.0f, c.x + 14.5f, c.y + 4.0f);
        head.cubicTo (c.x + 14.0f, c.y + 16.0f, c.x + 8.0f, c.y + 24.0f, c.x, c.y + 24.0f);
        head.cubicTo (c.x - 8.0f, c.y + 24.0f, c.x - 14.0f, c.y + 16.0f, c.x - 14.5f, c.y + 4.0f);
        head.cubicTo (c.x - 15.0f, c.y - 12.0f, c.x - 5.0f, c.y - 30.0f, c.x, c.y - 37.0f);
        head.closeSubPath();
        // The rotation must come before the shadow and the gradients below, as these are set in
        // frame coordinates. Turning the finished drawing instead would turn the light with it.
        head.applyTransform (juce::AffineTransform::rotation (angle, c.x, c.y));

        softShadow (g, head, 2.5f, { 0.0f, 2.2f }, 0.8f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3d352d), c.x - 10.0f, c.y - 30.0f, Colour (0xff050404),
                                                 c.x + 10.0f, c.y + 28.0f, false));
        g.fillPath (head);
        // Moulded ridge: a soft highlight following the pointer's top edge.
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (head);
            // Fades from a faint white 36 units above the centre to nothing 6 units below it, so a
            // pointer turned to the side catches less of it at its tip.
            g.setGradientFill (juce::ColourGradient (Colour (0x30ffffff), c.x, c.y - 36.0f, Colour (0x00ffffff), c.x,
                                                     c.y + 6.0f, false));
            g.fillPath (head);
        }
        g.setColour (Colour (0x50ffffff));
        g.strokePath (head, juce::PathStrokeType (0.6f));

        // Cream inlay along the pointer and a small nickel centre screw.
        g.setColour (Colour (0xff000000).withAlpha (0.6f));
        // The inlay stops at 33 units, short of the tip at 37, and starts at 9, clear of the
        // centre screw with its radius of 5.
        g.drawLine (
            { onCircle (c, 9.0f, angle).translated (0.0f, 0.5f), onCircle (c, 33.0f, angle).translated (0.0f, 0.5f) },
            2.6f);
        g.setColour (cream);
        g.drawLine ({ onCircle (c, 9.0f, angle), onCircle (c, 33.0f, angle) }, 2.2f);
        // The extra quarter turn sets the screw's slot across the pointer.
        drawScrew (g, c, 5.0f, angle + 0.5f * pi);
    }

    void drawSwitchFrame (juce::Graphics& g, Colour lamp, bool lit)
    {
        // A jewel-lamp push switch on a 44-unit frame.
        const Point<float> c{ 22.0f, 22.0f };
        // Bezel, shadow spread and drop add up to 18.5 + 1.6 + 1.2 = 21.3 units, which fits the 22
        // from centre to frame edge.
        constexpr float bezelRadius = 18.5f;
        constexpr float lensRadius = 12.5f;

        raisedDisc (g, c, bezelRadius, 1.6f, 1.2f, 0.7f, Colour (0xffe6e2d8), Colour (0xff4a4640));
        // The chrome ring's turned face, darker towards its inner edge.
        g.setGradientFill (juce::ColourGradient (Colour (0xff58544c), c.x, c.y - bezelRadius, Colour (0xffd0ccc0), c.x,
                                                 c.y + bezelRadius, false));
        fillCircle (g, c, bezelRadius - 2.6f);
        g.setColour (Colour (0xff0b0a09));
        // A dark ring 1.6 units wide that remains visible between the chrome and the lens drawn
        // over it.
        fillCircle (g, c, lensRadius + 1.6f);

        if (lit)
        {
            // Light spilling past the lens onto the ring.
            g.setGradientFill (juce::ColourGradient (lamp.withAlpha (0.55f), c.x, c.y, lamp.withAlpha (0.0f),
                                                     c.x + bezelRadius + 3.0f, c.y, true));
            // The glow ends at 21.5 units, inside the frame, where its colour has already faded to
            // nothing. It has to be painted before the lens, which covers its brightest part.
            fillCircle (g, c, bezelRadius + 3.0f);
            juce::ColourGradient glow (Colour (0xfffff6d8), c.x, c.y + 1.0f, lamp.darker (0.35f), c.x + lensRadius,
                                       c.y + 1.0f, true);
            // A middle stop at 45 per cent of the radius gives a pale core, then the clear lamp
            // colour, then a darker edge. Without it the near-white centre would blend straight
            // into the dark rim.
            glow.addColour (0.45, lamp.brighter (0.3f));
            g.setGradientFill (glow);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (lamp.darker (2.6f).withMultipliedSaturation (0.8f), c.x,
                                                     c.y + 2.0f, Colour (0xff0a0605), c.x + lensRadius, c.y + 2.0f,
                                                     true));
        }
        // Fills with whichever gradient the branch above has set, so both branches must leave one
        // in place.
        fillCircle (g, c, lensRadius);

        // Facets of the jewel: a ring of faint wedges, lighter when lit.
        for (int i = 0; i < 12; ++i)
        {
            const float a = 2.0f * pi * static_cast<float> (i) / 12.0f;
            g.setColour ((lit ? Colour (0xffffffff) : Colour (0xffffffff)).withAlpha (lit ? 0.10f : 0.05f));
            // Twelve spokes, 30 degrees apart, run from the inner ring at 45 per cent of the lens
            // radius to just inside its edge.
            g.drawLine ({ onCircle (c, lensRadius * 0.45f, a), onCircle (c, lensRadius - 0.6f, a) }, 0.5f);
        }
        // Closes the facets with a ring through their inner ends, in the colour left over from the
        // last spoke.
        strokeCircle (g, c, lensRadius * 0.45f, 0.4f);

        // Glass reflection, the same in both states.
        g.setGradientFill (juce::ColourGradient (Colour (0x90ffffff), c.x - 3.0f, c.y - lensRadius + 1.0f,
                                                 Colour (0x00ffffff), c.x, c.y - 1.0f, false));
        g.fillEllipse (c.x - 7.5f, c.y - lensRadius + 1.2f, 15.0f, 8.0f);
        g.setColour (Colour (0xb0000000));
        strokeCircle (g, c, lensRadius, 0.8f);
    }

    // Builds a gear outline from four equal steps per tooth: two at the outer radius, then two at
    // the inner. With 8 teeth there are 32 steps of 11.25 degrees, so a tooth and a gap each take
    // 22.5.
    juce::Path gearPath (Point<float> c, float outer, float inner, int teeth)
    {
        juce::Path gear;
        const int steps = teeth * 4;
        for (int i = 0; i < steps; ++i)
        {
            const float a0 = 2.0f * pi * static_cast<float> (i) / static_cast<float> (steps);
            const float r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
            const float a1 = 2.0f * pi * static_cast<float> (i + 1) / static_cast<float> (steps);
            // Both ends of a step are pulled in by 0.04 radians, so the joins between outer and
            // inner radius become slanted flanks. A step must stay longer than 0.08 radians for
            // this, which holds up to 19 teeth; beyond that the points would run backwards.
            if (i == 0)
                gear.startNewSubPath (onCircle (c, r, a0 + 0.04f));
            else
                gear.lineTo (onCircle (c, r, a0 + 0.04f));
            gear.lineTo (onCircle (c, r, a1 - 0.04f));
        }
        gear.closeSubPath();
        return gear;
    }

} // namespace

// Takes over the caller's typeface pointer. It is reference counted, so the typeface lives at
// least as long as the painter that letters with it.
ArtPainter::ArtPainter (juce::Typeface::Ptr face)
    : typeface (std::move (face))
{
}

juce::Font ArtPainter::font (float height, float extraKerning) const
{
    // The kerning factor is a proportion of the font height, so spacing keeps its look when the
    // lettering is resized.
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (extraKerning);
}

// Draws the text three times, with the fill last so that it hides all but a thin edge of the other
// two. Font and colour stay changed in the context, so callers set their own before further
// drawing.
void ArtPainter::engrave (juce::Graphics& g, const juce::String& text, Rectangle<float> area, float height,
                          juce::Justification justification, float extraKerning) const
{
    g.setFont (font (height, extraKerning));
    // Cut into the enamel: a dark edge above, the cream fill, a faint light lip below.
    g.setColour (engraveShadow);
    g.drawText (text, area.translated (0.0f, -0.55f), justification, false);
    g.setColour (Colour (0x30ffffff));
    g.drawText (text, area.translated (0.0f, 0.6f), justification, false);
    g.setColour (cream);
    g.drawText (text, area, justification, false);
}

void ArtPainter::drawEnamel (juce::Graphics& g, Rectangle<float> area) const
{
    // Runs straight down from top to bottom, so two areas of the same height get the same shading
    // whatever their width.
    g.setGradientFill (
        juce::ColourGradient (enamelTop, area.getX(), area.getY(), enamelBottom, area.getX(), area.getBottom(), false));
    g.fillRect (area);
    // A broad soft light from the upper left.
    g.setGradientFill (juce::ColourGradient (
        Colour (0x22fff4d8), area.getX() + area.getWidth() * 0.3f, area.getY() - 60.0f, Colour (0x00fff4d8),
        area.getX() + area.getWidth() * 0.3f, area.getY() + area.getWidth() * 0.45f, true));
    // A second pass over the same rectangle. The radial light is centred 60 units above the area
    // at 30 per cent of its width. For the faceplate, 1188 units wide, its radius is 60 + 0.45 x
    // 1188 = 594.6, so a trace of light still reaches the bottom.
    g.fillRect (area);
}

void ArtPainter::drawRackEar (juce::Graphics& g, Rectangle<float> area) const
{
    g.setGradientFill (juce::ColourGradient (champagneLight, area.getX(), area.getY(), champagneDark, area.getRight(),
                                             area.getBottom(), false));
    g.fillRect (area);
    // Slotted mounting holes.
    for (const float y : { 42.0f, panelHeight - 42.0f })
    {
        // The holes are centred across the given area, but their heights come from the panel, 42
        // and 308. The area is therefore expected to start at y = 0 and be as tall as the panel.
        const auto slot = Rectangle<float> (12.0f, 26.0f).withCentre ({ area.getCentreX(), y });
        g.setColour (Colour (0xff0a0908));
        g.fillRoundedRectangle (slot, 6.0f);
        g.setColour (Colour (0x60ffffff));
        g.drawRoundedRectangle (slot.translated (0.0f, 0.8f), 6.0f, 0.7f);
        g.setColour (Colour (0xa0000000));
        g.drawRoundedRectangle (slot, 6.0f, 0.9f);
    }
}

void ArtPainter::drawKnobScale (juce::Graphics& g, const KnobPlace& place) const
{
    const auto bounds = place.bounds.toFloat();
    const auto c = bounds.getCentre();
    // Scales the rings to the knob. At 86 units the ticks run from 40 to 45.5; at 71 units the
    // factor is 0.826 and they run from 33.0 to 37.6.
    const float k = bounds.getWidth() / 86.0f;
    const float tickInner = 40.0f * k;
    const float tickOuter = 45.5f * k;
    // The gap between ticks and labels is not scaled, because the numbers have the same height on
    // small and large knobs.
    const float labelRadius = tickOuter + 8.5f;
    const float numberHeight = 9.5f;

    // Draws one mark from the common inner radius outwards, with its shadow half a unit higher, to
    // match the engraved letters.
    const auto tick = [&] (float angle, float outer, float width)
    {
        const auto a = onCircle (c, tickInner, angle);
        const auto b = onCircle (c, outer, angle);
        g.setColour (engraveShadow);
        g.drawLine ({ a.translated (0.0f, -0.5f), b.translated (0.0f, -0.5f) }, width);
        g.setColour (cream);
        g.drawLine ({ a, b }, width);
    };
    const auto number = [&] (float angle, const juce::String& text, float radius)
    {
        const auto p = onCircle (c, radius, angle);
        engrave (g, text, Rectangle<float> (40.0f, numberHeight + 2.0f).withCentre (p), numberHeight,
                 juce::Justification::centred, 0.04f);
    };

    // Selector knobs take their stops from knobAngle, the function that also turns the strip
    // frames, so a pointer lands exactly on its letter.
    if (place.numFrames <= 3)
    {
        const juce::StringArray names =
            place.numFrames == 3 ? juce::StringArray{ "A", "B", "C" } : juce::StringArray{ "LOW", "HIGH" };
        for (int i = 0; i < place.numFrames; ++i)
        {
            const float a = knobAngle (place, i);
            tick (a, tickOuter, 1.6f);
            // The words LOW and HIGH are wider than single letters, so they are moved 5 units
            // further out to stay clear of their ticks.
            number (a, names[i], labelRadius + (place.numFrames == 2 ? 5.0f : 1.0f));
        }
        // Selectors have no arc or numbers, so the rest is for continuous knobs only.
        return;
    }

    // Continuous knobs: a fine arc, minor ticks, major ticks with numbers.
    juce::Path arc;
    // Starts and ends at the same angles as the first and last frame of the strip, and touches the
    // inner ends of the ticks.
    arc.addCentredArc (c.x, c.y, tickInner, tickInner, 0.0f, knobStartAngle, knobEndAngle, true);
    g.setColour (engraveShadow);
    g.strokePath (arc, juce::PathStrokeType (0.9f), juce::AffineTransform::translation (0.0f, -0.5f));
    g.setColour (cream);
    g.strokePath (arc, juce::PathStrokeType (0.9f));

    juce::StringArray numbers;
    int minorPerMajor = 4;
    // The scale is chosen by the start of the sheet's file name, so renaming a sheet also changes
    // the numbers printed round its knob. Names that match neither test get the -12 to +12 scale.
    if (juce::String (place.fileName).startsWith ("KnobInput") ||
        juce::String (place.fileName).startsWith ("KnobOutput"))
    {
        numbers = { "-15", "-10", "-5", "0", "+5", "+10", "+15" };
        minorPerMajor = 5;
    }
    else if (juce::String (place.fileName).startsWith ("KnobMix"))
        numbers = { "0", "25", "50", "75", "100" };
    else
    {
        numbers = { "-12", "-6", "0", "+6", "+12" };
        minorPerMajor = 3;
    }

    const int majors = numbers.size() - 1;
    // The intervals between numbers are one fewer than the numbers. Input and Output get 6 x 5 =
    // 30 steps of 1, Mix 4 x 4 = 16 steps of 6.25, and the tone knobs 4 x 3 = 12 steps of 2.
    const int allTicks = majors * minorPerMajor;
    for (int i = 0; i <= allTicks; ++i)
    {
        const float t = static_cast<float> (i) / static_cast<float> (allTicks);
        const float a = knobStartAngle + (knobEndAngle - knobStartAngle) * t;
        // Each group starts with a major tick, and dividing the index by the group size finds its
        // text. On the Input knob, tick 15 is major, selects numbers[3] = "0" and lies at t = 0.5,
        // straight up.
        const bool major = i % minorPerMajor == 0;
        tick (a, major ? tickOuter : tickInner + (tickOuter - tickInner) * 0.5f, major ? 1.5f : 0.9f);
        if (major)
            number (a, numbers[i / minorPerMajor], labelRadius);
    }
}

void ArtPainter::drawVuFace (juce::Graphics& g) const
{
    // The face ends at y = 194, just above the needle pivot at 198, so the pivot itself is out of
    // sight.
    const Rectangle<float> face{ 984.0f, 89.0f, 149.0f, 105.0f };

    // Bezel: a dark chrome frame set into the enamel.
    const auto bezel = face.expanded (6.0f);
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 9.0f);
    softShadow (g, bezelPath, 3.0f, { 0.0f, 2.5f }, 0.7f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffcfc9bb), bezel.getX(), bezel.getY(), Colour (0xff3c3832),
                                             bezel.getX(), bezel.getBottom(), false));
    g.fillRoundedRectangle (bezel, 9.0f);
    g.setColour (Colour (0xff141210));
    g.fillRoundedRectangle (face.expanded (1.5f), 6.0f);

    // The amber-lit card.
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path card;
        card.addRoundedRectangle (face, 5.0f);
        // Rounds the corners of everything on the card and cuts off the lower part of the pivot
        // cover. The state is restored at the end of the block, as the corner screws lie outside
        // the card.
        g.reduceClipRegion (card);
        g.setGradientFill (juce::ColourGradient (Colour (0xfffbe9b6), needlePivot.x, needlePivot.y - 60.0f,
                                                 Colour (0xffcf9f4e), needlePivot.x + 110.0f, needlePivot.y - 60.0f,
                                                 true));
        g.fillRect (face);

        // Goes through the same two functions as the needle strip, so a change to full scale or
        // swing moves the marks and the needle together.
        const auto dbAngle = [] (float db) { return needleAngleForValue (vuValueForDb (db)); };
        const Colour ink (0xff231a12);
        const Colour red (0xffb8281c);

        // Main arc, black up to 0 VU and a red band beyond.
        juce::Path blackArc, redBand;
        blackArc.addCentredArc (needlePivot.x, needlePivot.y, vuScaleRadius, vuScaleRadius, 0.0f, -needleMaxAngle,
                                dbAngle (0.0f), true);
        // The band is 3.6 wide and centred 1.8 further out than the black arc, so its inner edge
        // lies on the scale radius and the two join at 0 VU.
        redBand.addCentredArc (needlePivot.x, needlePivot.y, vuScaleRadius + 1.8f, vuScaleRadius + 1.8f, 0.0f,
                               dbAngle (0.0f), needleMaxAngle, true);
        g.setColour (ink);
        g.strokePath (blackArc, juce::PathStrokeType (0.9f));
        g.setColour (red);
        g.strokePath (redBand, juce::PathStrokeType (3.6f));

        struct Mark
        {
            float db;
            const char* text;
        };
        const Mark marks[] = { { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" },
                               { -3.0f, "3" },   { -2.0f, "2" },   { -1.0f, "1" }, { 0.0f, "0" },
                               { 1.0f, "1" },    { 2.0f, "2" },    { 3.0f, "3" } };
        g.setFont (font (8.5f));
        for (const auto& mark : marks)
        {
            const float a = dbAngle (mark.db);
            g.setColour (mark.db > 0.0f ? red : ink);
            g.drawLine ({ onCircle (needlePivot, vuScaleRadius, a), onCircle (needlePivot, vuScaleRadius + 6.5f, a) },
                        mark.db == 0.0f ? 1.4f : 1.0f);
            g.drawText (mark.text,
                        Rectangle<float> (16.0f, 9.0f).withCentre (onCircle (needlePivot, vuScaleRadius + 12.5f, a)),
                        juce::Justification::centred, false);
        }
        // Short marks without numbers between the lettered ones, placed by the same law and
        // coloured red above 0.
        for (float db : { -15.0f, -8.0f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f })
        {
            const float a = dbAngle (db);
            g.setColour (db > 0.0f ? red : ink);
            g.drawLine ({ onCircle (needlePivot, vuScaleRadius, a), onCircle (needlePivot, vuScaleRadius + 3.5f, a) },
                        0.7f);
        }

        // Inner percentage scale, 100 % at 0 VU.
        g.setColour (ink.withAlpha (0.75f));
        const float pctRadius = vuScaleRadius - 9.0f;
        juce::Path pctArc;
        pctArc.addCentredArc (needlePivot.x, needlePivot.y, pctRadius, pctRadius, 0.0f, -needleMaxAngle, dbAngle (0.0f),
                              true);
        g.strokePath (pctArc, juce::PathStrokeType (0.6f));
        g.setFont (font (6.0f));
        for (int pct = 0; pct <= 100; pct += 20)
        {
            // The percentage is linear in amplitude, so its marks are evenly spaced: 0 is at -40
            // degrees, 20 at about -28.7 and 100 at +16.6, right below the 0 VU mark.
            const float a = needleAngleForValue (vuValueForDb (0.0f) * static_cast<float> (pct) / 100.0f);
            g.drawLine ({ onCircle (needlePivot, pctRadius, a), onCircle (needlePivot, pctRadius - 3.0f, a) }, 0.6f);
            // In steps of 20 only 0 and 100 pass this test, so those two ends get a number and the
            // marks between them stay bare.
            if (pct % 50 == 0)
                g.drawText (juce::String (pct),
                            Rectangle<float> (16.0f, 7.0f).withCentre (onCircle (needlePivot, pctRadius - 8.0f, a)),
                            juce::Justification::centred, false);
        }

        g.setColour (ink);
        g.setFont (font (11.0f));
        // The signs stand 0.16 radians, about 9 degrees, beyond the two ends of the scale, clear
        // of the outermost numbers.
        g.drawText ("-",
                    Rectangle<float> (10.0f, 10.0f)
                        .withCentre (onCircle (needlePivot, vuScaleRadius + 13.0f, -needleMaxAngle - 0.16f)),
                    juce::Justification::centred, false);
        g.setColour (red);
        g.drawText ("+",
                    Rectangle<float> (10.0f, 10.0f)
                        .withCentre (onCircle (needlePivot, vuScaleRadius + 13.0f, needleMaxAngle + 0.16f)),
                    juce::Justification::centred, false);
        g.setColour (ink);
        g.setFont (font (15.0f, 0.08f));
        g.drawText ("VU", Rectangle<float> (40.0f, 16.0f).withCentre ({ needlePivot.x, needlePivot.y - 44.0f }),
                    juce::Justification::centred, false);
        g.setFont (font (5.5f, 0.3f));
        g.drawText ("QUILLMERE AUDIO",
                    Rectangle<float> (80.0f, 7.0f).withCentre ({ needlePivot.x, needlePivot.y - 33.0f }),
                    juce::Justification::centred, false);

        // The needle's pivot cover.
        juce::Path cover;
        cover.addEllipse (
            Rectangle<float> (needleInnerRadius * 2.0f, needleInnerRadius * 2.0f).withCentre (needlePivot));
        // The shadow is shifted upwards here, since only the upper part of the cover shows on the
        // card.
        softShadow (g, cover, 2.0f, { 0.0f, -1.0f }, 0.4f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3a342e), needlePivot.x, needlePivot.y - needleInnerRadius,
                                                 Colour (0xff0d0b09), needlePivot.x, needlePivot.y, false));
        g.fillPath (cover);
        g.setColour (Colour (0x40ffffff));
        strokeCircle (g, needlePivot, needleInnerRadius - 0.6f, 0.6f);

        // Inner shadow under the bezel and a reflection on the glass.
        g.setGradientFill (juce::ColourGradient (Colour (0x70000000), face.getX(), face.getY(), Colour (0x00000000),
                                                 face.getX(), face.getY() + 10.0f, false));
        // Painted last on the card, so that the shade and the glare lie over the scale and the
        // pivot cover as they would on glass.
        g.fillRect (face);
        juce::Path glare;
        glare.startNewSubPath (face.getX(), face.getY());
        glare.lineTo (face.getX() + 70.0f, face.getY());
        glare.lineTo (face.getX(), face.getY() + 55.0f);
        glare.closeSubPath();
        g.setColour (Colour (0x16ffffff));
        g.fillPath (glare);
    }

    // The screws sit 9 units outside the bezel's sides, each with its own slot angle so that they
    // do not look stamped.
    drawScrew (g, bezel.getTopLeft().translated (-9.0f, 9.0f), 3.2f, 0.6f);
    drawScrew (g, bezel.getTopRight().translated (9.0f, 9.0f), 3.2f, 1.9f);
    drawScrew (g, bezel.getBottomLeft().translated (-9.0f, -9.0f), 3.2f, 2.4f);
    drawScrew (g, bezel.getBottomRight().translated (9.0f, -9.0f), 3.2f, 0.2f);
}

void ArtPainter::drawNamePlate (juce::Graphics& g, Rectangle<float> area) const
{
    juce::Path plate;
    plate.addRoundedRectangle (area, 5.0f);
    softShadow (g, plate, 2.5f, { 0.0f, 2.0f }, 0.7f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffe2c98e), area.getX(), area.getY(), brassDark,
                                             area.getX() + 40.0f, area.getBottom() + 30.0f, false));
    g.fillPath (plate);
    // The seed is fixed, and as the strokes start at the top of the plate, plates of different
    // heights begin with the same sequence.
    brushLines (g, area, 7);
    g.setColour (Colour (0x80fff0c8));
    g.drawRoundedRectangle (area.reduced (1.0f).translated (0.0f, 0.4f), 4.0f, 0.7f);
    g.setColour (Colour (0xa0000000));
    g.strokePath (plate, juce::PathStrokeType (0.8f));

    // Lettering filled with black enamel, sized to the plate.
    const float h = area.getHeight();
    const Colour ink (0xff1d1710);
    const juce::String name ("LUMORA-20C");
    const auto nameArea = Rectangle<float> (area.getX(), area.getY() + h * 0.1f, area.getWidth(), h * 0.57f);
    g.setFont (font (h * 0.52f, 0.1f));
    g.setColour (Colour (0x60fff3d0));
    g.drawText (name, nameArea.translated (0.0f, 0.8f), juce::Justification::centred, false);
    g.setColour (ink);
    g.drawText (name, nameArea, juce::Justification::centred, false);
    g.setFont (font (h * 0.135f, 0.3f));
    // The middle dot is two bytes in UTF-8, so the text is passed through CharPointer_UTF8 to be
    // read as one character.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("VALVE PREAMPLIFIER  \xc2\xb7  EQUALIZER")),
                Rectangle<float> (area.getX(), area.getY() + h * 0.67f, area.getWidth(), h * 0.17f),
                juce::Justification::centred, false);

    drawScrew (g, { area.getX() + 8.0f, area.getCentreY() }, 3.0f, 0.4f);
    drawScrew (g, { area.getRight() - 8.0f, area.getCentreY() }, 3.0f, 1.3f);
}

juce::Image ArtPainter::drawBackground()
{
    auto image = makeImage (panelWidth, panelHeight);
    constexpr float earWidth = 46.0f;
    const Rectangle<float> panel{ 0.0f, 0.0f, static_cast<float> (panelWidth), static_cast<float> (panelHeight) };
    // The faceplate between the ears runs from x = 46 to 1234.
    const auto enamel = panel.reduced (earWidth, 0.0f);

    {
        // This context lives in its own block so that its drawing is finished before the pixels
        // are changed directly below.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
        drawEnamel (g, enamel);
        drawRackEar (g, panel.withWidth (earWidth));
        drawRackEar (g, panel.withTrimmedLeft (panel.getWidth() - earWidth));
    }
    // Texture before any detail goes on: orange-peel grain in the enamel, brushing on the ears.
    const auto toPixels = [] (Rectangle<float> r) { return (r * pixelsPerUnit).getSmallestIntegerContainer(); };
    // Depth is in channel levels and the cell size of 5 is in pixels, so the grain would look
    // coarser or finer on the panel if pixelsPerUnit changed.
    addGrain (image, toPixels (enamel), 2.2f, 5, 20);
    addBrushing (image, toPixels (panel.withWidth (earWidth)), 6.0f, 21);
    // A different seed from the left ear's; with the same one, both ears would show identical
    // rows.
    addBrushing (image, toPixels (panel.withTrimmedLeft (panel.getWidth() - earWidth)), 6.0f, 22);

    juce::Graphics g (image);
    // The scale belongs to a context and not to the image, so the new one needs it again.
    g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));

    // Where the ears meet the faceplate: a shadowed seam.
    for (const float x : { earWidth, panel.getWidth() - earWidth })
    {
        g.setColour (Colour (0xc0000000));
        g.fillRect (Rectangle<float> (x - 0.8f, 0.0f, 1.6f, panel.getHeight()));
        g.setColour (Colour (0x30ffffff));
        g.fillRect (Rectangle<float> (x + 0.8f, 0.0f, 0.6f, panel.getHeight()));
    }

    // Brass pinstripe round the faceplate, and a recessed field behind the tone and valve knobs.
    g.setColour (brass.withAlpha (0.8f));
    g.drawRoundedRectangle (enamel.reduced (9.0f, 8.0f), 6.0f, 1.1f);
    const Rectangle<float> field{ 425.0f, 15.0f, 370.0f, 320.0f };
    g.setColour (Colour (0x28000000));
    g.fillRoundedRectangle (field, 10.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0x50000000), field.getX(), field.getY(), Colour (0x00000000),
                                             field.getX(), field.getY() + 14.0f, false));
    // A second fill over the same field adds shade in its top 14 units only, as if the upper edge
    // cast a shadow into the recess.
    g.fillRoundedRectangle (field, 10.0f);
    g.setColour (Colour (0x20ffffff));
    g.drawRoundedRectangle (field.translated (0.0f, 0.8f), 10.0f, 0.8f);
    g.setColour (brass.withAlpha (0.55f));
    g.drawRoundedRectangle (field, 10.0f, 0.8f);
    engrave (g, "TONE", { field.getX(), 166.0f, 90.0f, 12.0f }, 8.5f, juce::Justification::centred, 0.45f);
    engrave (g, "VALVE", { field.getRight() - 90.0f, 166.0f, 90.0f, 12.0f }, 8.5f, juce::Justification::centred, 0.45f);
    g.setColour (brass.withAlpha (0.35f));
    // The rule fills the space between the two words, from 515 to 705, and its middle at y = 172
    // is also the middle of their text boxes.
    g.fillRect (Rectangle<float> (field.getX() + 90.0f, 171.6f, field.getWidth() - 180.0f, 0.8f));

    // Corner screws of the faceplate.
    for (const auto p : { Point<float>{ 66.0f, 22.0f }, Point<float>{ 1214.0f, 22.0f }, Point<float>{ 66.0f, 328.0f },
                          Point<float>{ 1214.0f, 328.0f } })
        drawScrew (g, p, 4.2f, p.x * 0.013f + p.y * 0.02f);

    // Maker and switch lettering on the left.
    engrave (g, "QUILLMERE AUDIO", { 80.0f, 14.0f, 220.0f, 16.0f }, 13.0f, juce::Justification::centredLeft, 0.42f);
    g.setColour (brass.withAlpha (0.6f));
    g.fillRect (Rectangle<float> (81.0f, 31.5f, 196.0f, 0.8f));
    engrave (g, "FOUR-STAGE VALVE PREAMPLIFIER", { 80.0f, 34.0f, 220.0f, 11.0f }, 8.5f,
             juce::Justification::centredLeft, 0.25f);

    const auto labelAbove = [&] (const SwitchPlace& place, const juce::String& text)
    {
        // Centring on the switch lets a label follow when its entry in the table moves.
        const auto b = place.bounds.toFloat();
        engrave (g, text, Rectangle<float> (b.getCentreX() - 50.0f, b.getY() - 17.0f, 100.0f, 12.0f), 10.5f,
                 juce::Justification::centred, 0.22f);
    };
    labelAbove (switchPlaces[0], "POWER");
    labelAbove (switchPlaces[1], "PHASE");
    labelAbove (switchPlaces[2], "MIC / LINE");
    // Small legends under the Phase and Mic/Line switches: what the lit lamp means.
    const auto legendBelow = [&] (const SwitchPlace& place, const juce::String& text)
    {
        const auto b = place.bounds.toFloat();
        engrave (g, text, Rectangle<float> (b.getCentreX() - 40.0f, b.getBottom() + 4.0f, 80.0f, 11.0f), 8.5f,
                 juce::Justification::centred, 0.2f);
    };
    legendBelow (switchPlaces[0], "ON");
    legendBelow (switchPlaces[1], "LIT = IN");
    legendBelow (switchPlaces[2], "LIT = LINE");

    // Knob scales and names.
    const char* knobNames[] = { "TUBE", "BIAS", "MIX", "BASS", "MID", "TREBLE", "INPUT", "OUTPUT" };
    // Names are matched to places by index, so a knob added to knobPlaces needs a name at the same
    // position; the loop would otherwise read past the end of knobNames.
    for (size_t i = 0; i < std::size (knobPlaces); ++i)
    {
        const auto& place = knobPlaces[i];
        drawKnobScale (g, place);
        const auto b = place.bounds.toFloat();
        // Half the knob's height plus a margin: 43 + 14 = 57 units below the centre for the large
        // knobs and 35.5 + 16 = 51.5 for the small ones. The name falls into the open bottom of
        // the scale.
        const float below = b.getHeight() * 0.5f + (b.getWidth() > 80.0f ? 14.0f : 16.0f);
        engrave (g, knobNames[i],
                 Rectangle<float> (120.0f, 14.0f).withCentre ({ b.getCentreX(), b.getCentreY() + below }), 12.0f,
                 juce::Justification::centred, 0.24f);
    }

    // Meter and name plate go on after the texture, so neither picks up enamel grain.
    drawVuFace (g);
    drawNamePlate (g, productNameArea);
    return image;
}

juce::Image ArtPainter::drawAbout()
{
    auto image = makeImage (panelWidth, panelHeight);
    const Rectangle<float> panel{ 0.0f, 0.0f, static_cast<float> (panelWidth), static_cast<float> (panelHeight) };
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
        drawEnamel (g, panel);
    }
    // Must follow the closed block above and precede the lettering, or the grain would roughen the
    // text too. Here it covers the whole image, as this page has no ears.
    addGrain (image, image.getBounds(), 2.2f, 5, 30);

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
    g.setColour (brass.withAlpha (0.8f));
    g.drawRoundedRectangle (panel.reduced (10.0f), 8.0f, 1.1f);

    // The version label goes at (1140, 15), about 117 x 14 and reading "VERSION ...": that corner
    // stays clear, screws included.

    drawNamePlate (g, { 90.0f, 52.0f, 300.0f, 90.0f });
    engrave (g, "QUILLMERE AUDIO", { 90.0f, 158.0f, 300.0f, 20.0f }, 16.0f, juce::Justification::centred, 0.42f);

    engrave (g, "VALVE PREAMPLIFIER AND THREE-BAND EQUALIZER", { 470.0f, 56.0f, 700.0f, 20.0f }, 15.0f,
             juce::Justification::centredLeft, 0.18f);
    g.setColour (brass.withAlpha (0.6f));
    g.fillRect (Rectangle<float> (471.0f, 80.0f, 640.0f, 0.8f));

    const char* lines[] = {
        "Four valve stages modelled sample by sample, with a choice of three tubes (A, B, C)",
        "and two bias points. Bass, mid and treble bands of up to 12 dB boost or cut,",
        "input and output trims, phase and microphone or line input, and a dry/wet mix.",
        "",
        "Hold the right mouse button on INPUT or OUTPUT to move both in opposite directions.",
        "Double-click a knob to return it to its default.",
    };
    float y = 94.0f;
    for (const auto* line : lines)
    {
        engrave (g, line, { 470.0f, y, 720.0f, 16.0f }, 12.5f, juce::Justification::centredLeft, 0.03f);
        // Six rows, 19 units apart, start at 94 and end at 189 + 16 = 205. The font credit begins
        // at 262, so up to three more rows would fit above it.
        y += 19.0f;
    }

    engrave (g, "Lettering set in Source Sans Pro, under the SIL Open Font License 1.1.",
             { 470.0f, 262.0f, 720.0f, 12.0f }, 9.5f, juce::Justification::centredLeft, 0.05f);
    engrave (g, "CLICK ANYWHERE TO RETURN TO THE PANEL", { 0.0f, 306.0f, panel.getWidth(), 14.0f }, 9.0f,
             juce::Justification::centred, 0.4f);

    drawScrew (g, { 28.0f, 44.0f }, 4.2f, 0.7f);
    drawScrew (g, { 28.0f, 306.0f }, 4.2f, 2.1f);
    drawScrew (g, { 1252.0f, 306.0f }, 4.2f, 1.1f);
    drawScrew (g, { 1252.0f, 44.0f }, 4.2f, 0.3f);
    return image;
}

juce::Image ArtPainter::drawKnobStrip (const KnobPlace& place)
{
    const int size = place.bounds.getWidth();
    return drawStrip (size, place.bounds.getHeight(), place.numFrames,
                      [&] (juce::Graphics& g, int frame)
                      {
                          // The knob designs assume an 86-unit frame. This scale is added to the
                          // one from drawStrip, so a 71-unit knob is drawn at 0.826 of the design
                          // size.
                          g.addTransform (juce::AffineTransform::scale (static_cast<float> (size) / 86.0f));
                          const float angle = knobAngle (place, frame);
                          if (place.style == KnobPlace::Style::pointer)
                              drawKnobPointer (g, angle);
                          else
                              drawKnobCapped (g, angle);
                      });
}

juce::Image ArtPainter::drawSwitchStrip (const SwitchPlace& place)
{
    // Upper frame unlit (off), lower frame lit (on).
    return drawStrip (place.bounds.getWidth(), place.bounds.getHeight(), 2,
                      [&] (juce::Graphics& g, int frame) { drawSwitchFrame (g, place.lampColour, frame == 1); });
}

juce::Image ArtPainter::drawNeedleStrip()
{
    // Moves the pivot into the strip's own coordinates, (61.5, 98). As a frame is only 78 units
    // high, the pivot lies below it and the clip removes anything drawn there.
    const auto pivot = needlePivot - needleBounds.getPosition().toFloat();
    return drawStrip (
        needleBounds.getWidth(), needleBounds.getHeight(), 101,
        [&] (juce::Graphics& g, int frame)
        {
            // 101 frames cover 0 to 1 in steps of 0.01, or 0.8 degrees each. Frame 71 is the
            // nearest to 0 VU, whose value is 0.708.
            const float angle = needleAngleForValue (static_cast<float> (frame) / 100.0f);
            const juce::Line<float> needle{ onCircle (pivot, needleInnerRadius, angle),
                                            onCircle (pivot, needleLength, angle) };
            // Its shadow on the card, then the needle itself.
            g.setColour (Colour (0x30000000));
            g.drawLine ({ needle.getStart().translated (1.6f, 1.8f), needle.getEnd().translated (1.6f, 1.8f) }, 1.8f);
            g.setColour (Colour (0xff15100c));
            g.drawLine (needle, 1.3f);
            // Thickens the first 18 units from the cover, so that the needle tapers towards its
            // tip.
            g.drawLine ({ needle.getStart(), onCircle (pivot, needleInnerRadius + 18.0f, angle) }, 2.0f);
        });
}

juce::Image ArtPainter::drawBanner()
{
    // Two frames of 171 x 27 on the black bottom bar: normal, pressed.
    return drawStrip (171, 27, 2,
                      [&] (juce::Graphics& g, int frame)
                      {
                          const bool pressed = frame == 1;
                          // The pressed frame differs only in this colour and in the half-unit
                          // shift below, which makes the banner seem to give way.
                          const Colour ink = pressed ? Colour (0xfff2c46a) : cream.withAlpha (0.92f);
                          if (pressed)
                              g.addTransform (juce::AffineTransform::translation (0.0f, 0.5f));

                          // Emblem: a ring with a quill stroke through it.
                          const Point<float> c{ 14.0f, 13.5f };
                          g.setColour (ink);
                          strokeCircle (g, c, 9.0f, 1.3f);
                          juce::Path quill;
                          quill.startNewSubPath (c.x - 5.0f, c.y + 7.5f);
                          quill.cubicTo (c.x - 1.0f, c.y + 1.0f, c.x + 3.0f, c.y - 4.0f, c.x + 9.5f, c.y - 9.5f);
                          quill.cubicTo (c.x + 3.0f, c.y - 6.0f, c.x - 2.0f, c.y - 1.0f, c.x - 5.0f, c.y + 7.5f);
                          quill.closeSubPath();
                          g.fillPath (quill);
                          // A short stroke carries on from the quill's lower end as its nib,
                          // beyond the ring.
                          g.drawLine (c.x - 5.0f, c.y + 7.5f, c.x - 6.5f, c.y + 10.0f, 1.0f);

                          g.setFont (font (14.0f, 0.3f));
                          g.drawText ("QUILLMERE", Rectangle<float> (29.0f, 3.0f, 140.0f, 14.0f),
                                      juce::Justification::centredLeft, false);
                          g.setColour (ink.withMultipliedAlpha (0.75f));
                          g.setFont (font (7.5f, 0.95f));
                          g.drawText ("AUDIO", Rectangle<float> (30.0f, 16.0f, 140.0f, 8.0f),
                                      juce::Justification::centredLeft, false);
                      });
}

juce::Image ArtPainter::drawSettings()
{
    // Two frames of 23 x 27: normal, pressed.
    return drawStrip (23, 27, 2,
                      [&] (juce::Graphics& g, int frame)
                      {
                          const Point<float> c{ 11.5f, 13.5f };
                          auto gear = gearPath (c, 8.5f, 6.2f, 8);
                          gear.addEllipse (Rectangle<float> (6.0f, 6.0f).withCentre (c));
                          // With the even-odd rule the circle added inside the gear becomes a
                          // hole. Under the non-zero rule it could be filled along with the rest.
                          gear.setUsingNonZeroWinding (false);
                          g.setColour (frame == 1 ? Colour (0xfff2c46a) : cream.withAlpha (0.85f));
                          g.fillPath (gear);
                      });
}

std::vector<Sheet> ArtPainter::drawAll()
{
    // The result holds 16 sheets: four fixed pictures, eight knobs, three switches and the needle.
    // New table entries add sheets by themselves.
    std::vector<Sheet> sheets;
    sheets.push_back ({ "banner.png", drawBanner() });
    sheets.push_back ({ "settings.png", drawSettings() });
    sheets.push_back ({ "Background.png", drawBackground() });
    sheets.push_back ({ "About.png", drawAbout() });
    for (const auto& place : knobPlaces)
        sheets.push_back ({ place.fileName, drawKnobStrip (place) });
    for (const auto& place : switchPlaces)
        sheets.push_back ({ place.fileName, drawSwitchStrip (place) });
    sheets.push_back ({ "VUNeedle.png", drawNeedleStrip() });
    return sheets;
}

juce::Image ArtPainter::drawPreview()
{
    // The editor's window at art resolution: panel, controls at sample values, bottom bar.
    juce::Image preview (juce::Image::RGB, juce::roundToInt (panelWidth * pixelsPerUnit),
                         juce::roundToInt ((panelHeight + bottomBarHeight) * pixelsPerUnit), true);
    juce::Graphics g (preview);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (drawBackground(), 0, 0);

    const auto frameOf =
        [] (const juce::Image& strip, int numFrames, int frame, Rectangle<int> panelBounds, juce::Graphics& gr)
    {
        const int fh = strip.getHeight() / numFrames;
        // The panel rectangle is scaled to pixels and rounded, and the frame is stretched to fit
        // it, which also absorbs a rounding difference of a pixel.
        const auto dest = (panelBounds.toFloat() * pixelsPerUnit).toNearestInt();
        gr.drawImage (strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, frame * fh,
                      strip.getWidth(), fh);
    };

    // Matched to knobPlaces by index. The two selectors stand at B and HIGH, Mix at 100, Bass at
    // -6, Mid at 0, Treble at +7.2, Input at -4.5 and Output at +4.5.
    const int knobFrames[] = { 1, 1, 100, 25, 50, 80, 35, 65 };
    for (size_t i = 0; i < std::size (knobPlaces); ++i)
        frameOf (drawKnobStrip (knobPlaces[i]), knobPlaces[i].numFrames, knobFrames[i], knobPlaces[i].bounds, g);
    // Power and Mic/Line are shown lit and Phase unlit, in the order of switchPlaces.
    const int switchFrames[] = { 1, 0, 1 };
    for (size_t i = 0; i < std::size (switchPlaces); ++i)
        frameOf (drawSwitchStrip (switchPlaces[i]), 2, switchFrames[i], switchPlaces[i].bounds, g);
    // Frame 62 is a value of 0.62, which is about -1.2 VU and 9.6 degrees right of centre.
    frameOf (drawNeedleStrip(), 101, 62, needleBounds, g);
    frameOf (drawBanner(), 2, 0, { 2, 352, 171, 27 }, g);
    frameOf (drawSettings(), 2, 0, { 1234, 351, 23, 27 }, g);
    return preview;
}

} // namespace lumora::art
