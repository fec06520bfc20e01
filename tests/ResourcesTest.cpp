// The two embedded tables: lookups by resource name, the bytes against the files they were
// made from, and the art's pixel sizes and frame layout.

#include <cstring>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ProductResources.h"
#include "SharedResources.h"

namespace
{

using Lookup = const char* (*)(const char*, int&);

// One expected resource. The name is the lookup key, the file its original filename, and shared
// tells which table holds it. Height covers the whole strip, so one frame is height / frames:
// KnobMix has 17372 / 101 = 172 pixels. Zero frames marks a resource that is not a picture.
struct Entry
{
    const char* name;
    const char* file;
    bool shared;
    int width, height, frames;
};

// Every resource of the two tables; width and height in pixels (art at twice the shown size).
const Entry entries[] = {
    { "banner_png", "banner.png", true, 342, 108, 2 },
    { "settings_png", "settings.png", true, 46, 108, 2 },
    { "source_sans_pro_otf", "source_sans_pro.otf", true, 0, 0, 0 },
    { "Background_png", "Background.png", false, 2560, 700, 1 },
    { "About_png", "About.png", false, 2560, 700, 1 },
    { "KnobTubeType_png", "KnobTubeType.png", false, 172, 516, 3 },
    { "KnobBias_png", "KnobBias.png", false, 172, 344, 2 },
    { "KnobMix_png", "KnobMix.png", false, 172, 17372, 101 },
    { "KnobBass_png", "KnobBass.png", false, 172, 17372, 101 },
    { "KnobMid_png", "KnobMid.png", false, 172, 17372, 101 },
    { "KnobTreble_png", "KnobTreble.png", false, 172, 17372, 101 },
    { "KnobInput_png", "KnobInput.png", false, 142, 14342, 101 },
    { "KnobOutput_png", "KnobOutput.png", false, 142, 14342, 101 },
    { "SwitchPower_png", "SwitchPower.png", false, 88, 176, 2 },
    { "SwitchInOut_png", "SwitchInOut.png", false, 88, 176, 2 },
    { "SwitchLineMic_png", "SwitchLineMic.png", false, 88, 176, 2 },
    { "VUNeedle_png", "VUNeedle.png", false, 246, 15756, 101 },
};

// The font is read from the build folder, everything else from the resource folder. The result is
// what the embedded bytes are compared with, so it must be the same file that was embedded.
juce::File sourceFileOf (const Entry& entry)
{
    if (std::strcmp (entry.file, "source_sans_pro.otf") == 0)
        return juce::File (LUMORA_FONT_BUILD_DIR).getChildFile (entry.file);
    return juce::File (LUMORA_RESOURCE_DIR).getChildFile (entry.file);
}

// Looks in the product table alone: a shared name such as banner_png gives a null image, so
// callers must keep to unshared entries.
juce::Image decode (const char* name)
{
    int size = 0;
    const char* data = ProductResources::getNamedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageCache::getFromMemory (data, size);
}

} // namespace

// A name must be found in one table and missed in the other, so a resource embedded twice or in
// the wrong table fails here.
TEST (Resources, EachNameIsFoundInItsOwnTableOnlyWithTheFilesBytes)
{
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.name);
        const Lookup own = entry.shared ? &SharedResources::getNamedResource : &ProductResources::getNamedResource;
        const Lookup other = entry.shared ? &ProductResources::getNamedResource : &SharedResources::getNamedResource;

        juce::MemoryBlock fileBytes;
        // Ends the test when the source file can't be read, as there would be nothing to compare.
        ASSERT_TRUE (sourceFileOf (entry).loadFileAsData (fileBytes));

        int size = -1;
        const char* data = own (entry.name, size);
        ASSERT_NE (data, nullptr);
        // Sizes must agree before the bytes are compared, because memcmp reads the file's length
        // from both sides.
        ASSERT_EQ (size, static_cast<int> (fileBytes.getSize()));
        EXPECT_EQ (std::memcmp (data, fileBytes.getData(), fileBytes.getSize()), 0);
        EXPECT_EQ (data[size], 0); // a terminating zero the size does not count

        // Set to -1 so that the 0 expected below proves that a miss writes the size, too, and
        // doesn't leave the caller's old value.
        size = -1;
        EXPECT_EQ (other (entry.name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

// Lookup is by the exact resource name. The misses differ from a real name by the dot, the case of
// letters or a trailing space, or are empty or null, and both tables must answer each with null
// and size 0.
TEST (Resources, FileNamesNullAndEmptyNamesAreNotFound)
{
    const char* const misses[] = { "KnobBass.png", "", "knobbass_png", "KnobBass_png ", nullptr };
    for (const Lookup lookup : { &ProductResources::getNamedResource, &SharedResources::getNamedResource })
        for (const char* name : misses)
        {
            SCOPED_TRACE (name == nullptr ? "(null)" : name);
            int size = -1;
            EXPECT_EQ (lookup (name, size), nullptr);
            EXPECT_EQ (size, 0);
        }
}

// Checks the way back from resource name to filename. One check below takes entries[3] as the
// Background row, so a row added before it would break that check.
TEST (Resources, NameListsPairEveryResourceWithItsFile)
{
    // Names in the list are distinct and each is found in its table, so equal counts mean that
    // neither table holds a resource missing from the list. A new resource needs a row here.
    EXPECT_EQ (SharedResources::namedResourceListSize + ProductResources::namedResourceListSize,
               static_cast<int> (std::size (entries)));
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.name);
        const auto* original = entry.shared ? SharedResources::getNamedResourceOriginalFilename (entry.name)
                                            : ProductResources::getNamedResourceOriginalFilename (entry.name);
        ASSERT_NE (original, nullptr);
        EXPECT_STREQ (original, entry.file);
    }
    // A name from the other table, a filename in place of a resource name, and null all give null.
    EXPECT_EQ (ProductResources::getNamedResourceOriginalFilename ("banner_png"), nullptr);
    EXPECT_EQ (ProductResources::getNamedResourceOriginalFilename ("Background.png"), nullptr);
    EXPECT_EQ (ProductResources::getNamedResourceOriginalFilename (nullptr), nullptr);

    // The constants the editor reaches directly.
    EXPECT_EQ (ProductResources::Background_pngSize, static_cast<int> (sourceFileOf (entries[3]).getSize()));
    EXPECT_NE (ProductResources::About_png, nullptr);
    EXPECT_NE (SharedResources::source_sans_pro_otf, nullptr);
}

// Files with the same bytes are stored once, so that one decoded picture serves all their names
// (JUCE's image cache knows a picture by the address of its bytes); files that differ keep their own.
TEST (Resources, IdenticalFilesAreStoredOnce)
{
    for (const auto& a : entries)
        for (const auto& b : entries)
        {
            // Comparing addresses within the array takes each pair once and skips an entry paired
            // with itself. Pairs across the two tables are left out, as sharing is only expected
            // inside one table.
            if (&a >= &b || a.shared != b.shared)
                continue;
            SCOPED_TRACE (juce::String (a.name) + " and " + b.name);
            juce::MemoryBlock bytesA, bytesB;
            ASSERT_TRUE (sourceFileOf (a).loadFileAsData (bytesA));
            ASSERT_TRUE (sourceFileOf (b).loadFileAsData (bytesB));
            const Lookup lookup = a.shared ? &SharedResources::getNamedResource : &ProductResources::getNamedResource;
            int sizeA = 0, sizeB = 0;
            // Works in both directions: equal bytes must have one address, and different bytes
            // must have two.
            EXPECT_EQ (lookup (a.name, sizeA) == lookup (b.name, sizeB), bytesA == bytesB);
        }

    // The strips that are the same picture.
    EXPECT_EQ (ProductResources::KnobBass_png, ProductResources::KnobMix_png);
    // Together with the line above, this makes Mix, Bass, Mid and Treble one strip. Giving one of
    // them its own art means changing these lines.
    EXPECT_EQ (ProductResources::KnobMid_png, ProductResources::KnobMix_png);
    EXPECT_EQ (ProductResources::KnobTreble_png, ProductResources::KnobMix_png);
    EXPECT_EQ (ProductResources::KnobOutput_png, ProductResources::KnobInput_png);
}

// Decodes art from both tables and holds it to the listed size.
TEST (Resources, ArtHasItsPixelSizeAndWholeFrames)
{
    for (const auto& entry : entries)
    {
        // The font has no frames; going on would also divide by zero in the remainder below.
        if (entry.frames == 0)
            continue;
        SCOPED_TRACE (entry.name);
        int size = 0;
        const char* data = (entry.shared ? &SharedResources::getNamedResource
                                         : &ProductResources::getNamedResource) (entry.name, size);
        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.width);
        EXPECT_EQ (image.getHeight(), entry.height);
        // A remainder would make every later frame start a little off. 17372 % 101 is 0, while a
        // strip one row taller would leave 1.
        EXPECT_EQ (image.getHeight() % entry.frames, 0);
    }
}

TEST (Resources, TypefaceIsSourceSansProRegularWithCffOutlines)
{
    const auto* data = SharedResources::source_sans_pro_otf;
    const auto size = static_cast<size_t> (SharedResources::source_sans_pro_otfSize);
    // The tag check reads four bytes, so the data must be longer than that.
    ASSERT_GT (size, 4u);
    // "OTTO" is the tag that opens an OpenType font with CFF outlines; one with TrueType outlines
    // starts differently.
    EXPECT_EQ (std::memcmp (data, "OTTO", 4), 0);

    const auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Source Sans Pro");
    EXPECT_EQ (typeface->getStyle(), "Regular");
    // The licence text must lie beside the font in the build folder.
    EXPECT_TRUE (juce::File (LUMORA_FONT_BUILD_DIR).getChildFile ("source_sans_pro.LICENSE.md").existsAsFile());
}

// Frames of a strip must not bleed into each other when scaled, nor show a cut-off shadow:
// each frame keeps a fully transparent row at its top and (but for the needle, which runs on
// under the meter's pivot cover) at its bottom.
TEST (Resources, StripFramesAreSeparatedByTransparentRows)
{
    for (const auto& entry : entries)
    {
        // Single pictures have no neighbouring frame to bleed into, and decode() can't find shared
        // art.
        if (entry.shared || entry.frames < 2)
            continue;
        SCOPED_TRACE (entry.name);
        const auto strip = decode (entry.name);
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        const int frameHeight = entry.height / entry.frames;
        // Counts pixels with alpha above 8 of 255, so an almost invisible trace in an edge row
        // still passes.
        int opaqueEdgePixels = 0;
        for (int frame = 0; frame < entry.frames; ++frame)
        {
            // For SwitchPower, 176 / 2 gives frames of 88 rows: frame 1 is checked at rows 88 and
            // 175.
            const int top = frame * frameHeight;
            // For the needle, bottom is the same as top, so its top row is looked at twice and its
            // bottom row not at all. The total is only compared with 0, so counting twice does no
            // harm.
            const int bottom = std::strcmp (entry.name, "VUNeedle_png") == 0 ? top : top + frameHeight - 1;
            for (const int y : { top, bottom })
                for (int x = 0; x < entry.width; ++x)
                    opaqueEdgePixels += pixels.getPixelColour (x, y).getAlpha() > 8 ? 1 : 0;
        }
        EXPECT_EQ (opaqueEdgePixels, 0);
    }
}

// The knob turns at an even pace: neighbouring frames of a continuous knob differ, and by
// about as much anywhere along its travel (a jump would show as one large step).
TEST (Resources, KnobStripsTurnEvenly)
{
    // Mix and Bass are the same bytes; Input is the smaller knob.
    for (const char* name : { "KnobMix_png", "KnobBass_png", "KnobInput_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = decode (name);
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        const int width = strip.getWidth();
        const int frameHeight = strip.getHeight() / 101;

        std::vector<double> steps;
        // 101 frames give 100 steps, the last from frame 99 to frame 100.
        for (int frame = 0; frame < 100; ++frame)
        {
            double difference = 0.0;
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto a = pixels.getPixelColour (x, frame * frameHeight + y);
                    const auto b = pixels.getPixelColour (x, (frame + 1) * frameHeight + y);
                    // Adds up the change in brightness over all pixels, so a step's size grows
                    // with how much of the picture moved.
                    difference += static_cast<double> (std::abs (a.getBrightness() - b.getBrightness()));
                }
            steps.push_back (difference);
        }
        const auto [smallest, largest] = std::minmax_element (steps.begin(), steps.end());
        // A zero here means that two neighbouring frames look alike, so the knob would stand still
        // for a step.
        EXPECT_GT (*smallest, 0.0);
        // The limit is relative, so it holds for knobs of any size: if the smallest step is 100,
        // the largest must stay below 160.
        EXPECT_LT (*largest, 1.6 * *smallest);
    }
}
