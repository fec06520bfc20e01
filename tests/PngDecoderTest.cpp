// The editor's own PNG decoder must give exactly the image JUCE's decoder gives, for the art and
// for every other whole PNG, and nothing (rather than a crash) for damaged or cut bytes.

#include "editor/controls/PngDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProductResources.h"
#include "SharedResources.h"

namespace
{
using Bytes = std::vector<juce::uint8>;

// Two null images count as equal here, so a caller that needs a real picture has to check for one
// itself.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // This has to come first, because a null image has no properties or pixel data for the steps
    // below to read.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // The pixels alone would miss a wrong alpha note, so the property JUCE's loader leaves on the
    // image is compared too. -1 is the value used where the property is absent.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds() ||
        a.getProperties()->getWithDefault ("originalImageHadAlpha", -1) !=
            b.getProperties()->getWithDefault ("originalImageHadAlpha", -1))
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    // Rows are compared one at a time over width times pixelStride bytes. The line stride may
    // include padding after the last pixel, whose content means nothing.
    for (int y = 0; y < pa.height; ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), size_t (pa.width * pa.pixelStride)) != 0)
            return false;
    return true;
}

juce::Image decodedByJuce (const Bytes& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}

Bytes resourceBytes (const char* data, int size)
{
    // The bytes are copied into a vector so that a test can cut or change them without touching
    // the built-in resource.
    const auto* p = reinterpret_cast<const juce::uint8*> (data);
    return Bytes (p, p + size);
}

// The CRC-32 that PNG uses, worked out bit by bit without a table. No bytes at all give 0, since
// the start value is simply inverted again.
juce::uint32 crc32 (const juce::uint8* p, size_t n)
{
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes that must already exist: nothing is resized here, so callers make room
// first. The value 3 becomes 0, 0, 0, 3.
void putBigEndian (Bytes& bytes, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t (i)] = juce::uint8 (value >> (24 - 8 * i));
}

juce::uint32 bigEndian (const Bytes& bytes, size_t at)
{
    return juce::uint32 (bytes[at]) << 24 | juce::uint32 (bytes[at + 1]) << 16 | juce::uint32 (bytes[at + 2]) << 8 |
           bytes[at + 3];
}

/** A PNG's chunks, to be changed and written out again with correct CRCs. */
struct Chunk
{
    std::string type;
    Bytes body;
};

// Starts at 8 to pass the PNG signature, and drops the stored CRCs because pngOf works out new
// ones. The length fields are believed as they stand, so the input must be a whole PNG, such as
// smallPng builds.
std::vector<Chunk> chunksOf (const Bytes& png)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const auto length = bigEndian (png, at);
        chunks.push_back ({ std::string (png.begin() + long (at) + 4, png.begin() + long (at) + 8),
                            Bytes (png.begin() + long (at) + 8, png.begin() + long (at + 8 + length)) });
        // 12 is what a chunk takes beyond its body: four bytes each of length, type and CRC.
        at += 12 + length;
    }
    return chunks;
}

// Lengths and CRCs are derived from the chunks as they are now, so an edited body still gives a
// file whose chunks are intact one by one.
Bytes pngOf (const std::vector<Chunk>& chunks)
{
    Bytes png{ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    for (const auto& chunk : chunks)
    {
        const auto at = png.size();
        png.resize (at + 12 + chunk.body.size());
        putBigEndian (png, at, juce::uint32 (chunk.body.size()));
        // Four bytes are copied whatever the string's length, so a type must have at least four
        // characters.
        std::memcpy (png.data() + at + 4, chunk.type.data(), 4);
        if (!chunk.body.empty()) // an empty vector's data() may be null, which memcpy may not take
            std::memcpy (png.data() + at + 8, chunk.body.data(), chunk.body.size());
        // The CRC covers type and body but not the length field, hence the start at at + 4 and the
        // 4 added to the size. An empty IEND is summed over its type alone.
        putBigEndian (png, at + 8 + chunk.body.size(), crc32 (png.data() + at + 4, chunk.body.size() + 4));
    }
    return png;
}
} // namespace

TEST (PngDecoder, DecodesEveryPictureOfTheArtExactlyAsJuceDoes)
{
    // Both resource namespaces offer the same three things, so a row of pointers lets one loop go
    // through either.
    struct Table
    {
        int count;
        const char* const* names;
        const char* (*lookUp) (const char*, int&);
    };
    for (const auto& table : { Table{ ProductResources::namedResourceListSize, ProductResources::namedResourceList,
                                      &ProductResources::getNamedResource },
                               Table{ SharedResources::namedResourceListSize, SharedResources::namedResourceList,
                                      &SharedResources::getNamedResource } })
        for (int i = 0; i < table.count; ++i)
        {
            // The lists hold the resources' identifier names, in which a file's ".png" ending has
            // become "_png".
            if (!juce::String (table.names[i]).endsWith ("_png"))
                continue;
            int size = 0;
            const char* data = table.lookUp (table.names[i], size);
            const auto bytes = resourceBytes (data, size);

            // Its own form, not handed on to JUCE: that is what makes the editor open fast.
            QMA::PngDecoder decoder;
            const auto own = decoder.decodeOwnForm (bytes.data(), bytes.size());
            ASSERT_TRUE (own.isValid()) << table.names[i];
            EXPECT_TRUE (sameImage (own, decodedByJuce (bytes))) << table.names[i];
        }
}

TEST (PngDecoder, DamagedOrCutBytesGiveNothing)
{
    const auto original = resourceBytes (ProductResources::SwitchPower_png, ProductResources::SwitchPower_pngSize);
    // One decoder serves all the calls below, so anything a failed decode left behind could show
    // in a later one.
    QMA::PngDecoder decoder;
    const auto check = [&] (const Bytes& bytes, const std::string& what)
    { EXPECT_TRUE (decoder.decode (bytes.data(), bytes.size()).isNull()) << what; };

    // The step grows with the length: 0, 1, 2 up to 8, then 10, 12 and so on. Cuts in the
    // signature and the first header bytes are tried one by one, and the long remainder is only
    // sampled.
    for (size_t length = 0; length < original.size(); length += 1 + length / 8)
        check (Bytes (original.begin(), original.begin() + long (length)), "cut to " + std::to_string (length));

    // The fixed seed makes each run change the same bytes, so a failure can be repeated.
    juce::Random random (20270101);
    for (int i = 0; i < 300; ++i)
    {
        auto bytes = original;
        const auto at = size_t (random.nextInt (int (bytes.size())));
        // nextInt (255) gives 0 to 254, so the mask is 1 to 255 and never 0. The byte really does
        // change each time.
        bytes[at] = juce::uint8 (bytes[at] ^ (1 + random.nextInt (255)));
        check (bytes, "byte " + std::to_string (at) + " changed");
    }

    // A null pointer is tried with a size that claims data, and a good pointer with a size of
    // nothing.
    EXPECT_TRUE (decoder.decode (nullptr, 100).isNull());
    EXPECT_TRUE (decoder.decode (original.data(), 0).isNull());
}

namespace
{
/** A zlib stream holding bytes in stored (uncompressed) deflate blocks. */
Bytes storedZlib (const Bytes& raw)
{
    Bytes z{ 0x78, 0x01 };
    size_t at = 0;
    // The body runs once even for empty input, because a deflate stream needs a block marked as
    // last.
    do
    {
        // A stored block's length field has 16 bits, so 65535 is the most one block can hold and
        // longer data is split.
        const auto n = std::min<size_t> (raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z.push_back (last ? 1 : 0);
        // The length is followed by its ones' complement, both low byte first. The 26 raw bytes of
        // the 8-bit RGBA picture give 1a 00 e5 ff.
        for (const auto v : { juce::uint32 (n), juce::uint32 (~n & 0xffff) })
        {
            z.push_back (juce::uint8 (v & 0xff));
            z.push_back (juce::uint8 ((v >> 8) & 0xff));
        }
        z.insert (z.end(), raw.begin() + long (at), raw.begin() + long (at + n));
        at += n;
    } while (at < raw.size());

    // This is Adler-32 over the raw bytes, not over the blocks. It is written high byte first,
    // unlike the block lengths.
    juce::uint32 a = 1, b = 0;
    for (const auto c : raw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    z.resize (z.size() + 4);
    putBigEndian (z, z.size() - 4, b << 16 | a);
    return z;
}

/** A 3 x 2 PNG of that bit depth and colour type, with rows of varied bytes, each row's filter
    type taken in turn from 0 to 4 (so every filter is undone somewhere in the table). */
Bytes smallPng (int bitDepth, int colourType, std::vector<Chunk> extra = {})
{
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // A 16-bit RGBA row is 3 * 4 * 16 / 8 = 24 bytes. The division is exact for the 8- and 16-bit
    // depths used here.
    const auto rowBytes = size_t (3 * samples * bitDepth / 8);
    Bytes raw;
    for (int y = 0; y < 2; ++y)
    {
        // For 8-bit RGBA the two rows get filters 14 % 5 = 4 and 17 % 5 = 2.
        raw.push_back (juce::uint8 ((y * 3 + bitDepth + colourType) % 5));
        // The first RGB row of 8 bits has filter 0 and starts 13, 50, 87, which is just the colour
        // the tRNS case below makes transparent, so that chunk affects a real pixel.
        for (size_t i = 0; i < rowBytes; ++i)
            raw.push_back (colourType == 3 ? juce::uint8 ((i + size_t (y)) % 2)
                                           : juce::uint8 (37 * i + 91 * size_t (y) + 13));
    }

    // The last three header bytes stay 0: standard compression and filtering, and no interlacing.
    Bytes header (13, 0);
    putBigEndian (header, 0, 3);
    putBigEndian (header, 4, 2);
    header[8] = juce::uint8 (bitDepth);
    header[9] = juce::uint8 (colourType);
    std::vector<Chunk> chunks{ { "IHDR", header } };
    // The extra chunks go between IHDR and IDAT because PNG wants PLTE and tRNS ahead of the image
    // data.
    chunks.insert (chunks.end(), extra.begin(), extra.end());
    chunks.push_back ({ "IDAT", storedZlib (raw) });
    chunks.push_back ({ "IEND", {} });
    return pngOf (chunks);
}
} // namespace

// Whole PNGs of every kind: the decoder's own forms decoded by itself, the others by JUCE, and
// each the image JUCE makes of it.
TEST (PngDecoder, EveryKindOfWholePngGivesJucesImage)
{
    const Chunk palette{ "PLTE", { 10, 20, 30, 200, 100, 50 } };
    // ownForm is true for 8-bit RGB and RGBA. An ancillary gAMA chunk does not change that, but a
    // tRNS chunk does.
    const struct
    {
        const char* what;
        Bytes png;
        bool ownForm;
    } cases[] = {
        { "RGBA", smallPng (8, 6), true },
        { "RGB", smallPng (8, 2), true },
        { "RGB with an ancillary chunk", smallPng (8, 2, { { "gAMA", { 0, 0, 0xb1, 0x8f } } }), true },
        { "RGB with a transparent colour", smallPng (8, 2, { { "tRNS", { 0, 13, 0, 50, 0, 87 } } }), false },
        { "16-bit RGBA", smallPng (16, 6), false },
        { "grey", smallPng (8, 0), false },
        { "grey with alpha", smallPng (8, 4), false },
        { "palette", smallPng (8, 3, { palette }), false },
    };

    QMA::PngDecoder decoder;
    for (const auto& c : cases)
    {
        const auto expected = decodedByJuce (c.png);
        // Without this stop, a picture that both decoders refused would pass, since sameImage
        // takes two nulls as equal.
        ASSERT_TRUE (expected.isValid()) << c.what;
        EXPECT_TRUE (sameImage (decoder.decode (c.png.data(), c.png.size()), expected)) << c.what;
        // For the other kinds decodeOwnForm must give a null image even though decode has just
        // given a valid one.
        EXPECT_EQ (decoder.decodeOwnForm (c.png.data(), c.png.size()).isValid(), c.ownForm) << c.what;
    }
}

// Intact chunks (correct CRCs) around what does not hold together: a null image, and JUCE's
// decoder, which would crash on them, is never asked.
TEST (PngDecoder, PngsThatDoNotHoldTogetherGiveNothing)
{
    // With no extra chunks the order is IHDR, IDAT, IEND, and the changes below rely on those
    // indexes 0, 1 and 2.
    const auto original = chunksOf (smallPng (8, 6));
    using Change = void (*) (std::vector<Chunk>&);
    // Each row needs 1 + 3 * 4 = 13 raw bytes and the data holds 26. A height of 3 asks for 39 and
    // a height of 1 for only 13, so both must be refused.
    const std::pair<const char*, Change> cases[] = {
        { "no width", [] (std::vector<Chunk>& c) { putBigEndian (c[0].body, 0, 0); } },
        { "two million wide", [] (std::vector<Chunk>& c) { putBigEndian (c[0].body, 0, 2000000); } },
        { "taller than its data", [] (std::vector<Chunk>& c) { putBigEndian (c[0].body, 4, 3); } },
        { "shorter than its data", [] (std::vector<Chunk>& c) { putBigEndian (c[0].body, 4, 1); } },
        { "IHDR too short", [] (std::vector<Chunk>& c) { c[0].body.pop_back(); } },
        { "no image data", [] (std::vector<Chunk>& c) { c.erase (c.begin() + 1); } },
        { "no end", [] (std::vector<Chunk>& c) { c.pop_back(); } },
        { "IHDR not first", [] (std::vector<Chunk>& c) { std::swap (c[0], c[1]); } },
        { "chunk type not letters",
          [] (std::vector<Chunk>& c) {
              // The small first letter would mark an ancillary chunk that a reader may pass over,
              // so the digit is what has to cause the refusal.
              c.insert (c.begin() + 1, { "z1Zz", { 1 } });
          } },
        { "image data split by another chunk",
          [] (std::vector<Chunk>& c)
          {
              auto& idat = c[1].body;
              // The second half is copied out before the resize below drops it. The insert comes
              // last because it may move the chunks and leave the idat reference dangling.
              Chunk second{ "IDAT", Bytes (idat.begin() + long (idat.size() / 2), idat.end()) };
              idat.resize (idat.size() / 2);
              c.insert (c.begin() + 2, { { "tEXt", { 'a', 0, 'b' } }, second });
          } },
        { "image data damaged inside", [] (std::vector<Chunk>& c) { c[1].body[c[1].body.size() - 6] ^= 0x55; } },
    };

    QMA::PngDecoder decoder;
    for (const auto& [what, change] : cases)
    {
        auto chunks = original;
        change (chunks);
        // The CRCs are worked out after the change, so they match even the damaged image data.
        // That case flips a byte just ahead of the four Adler-32 bytes, which leaves the zlib
        // checksum to give it away.
        const auto png = pngOf (chunks);
        EXPECT_TRUE (decoder.decode (png.data(), png.size()).isNull()) << what;
    }
}
