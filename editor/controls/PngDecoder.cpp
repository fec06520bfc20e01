#include "editor/controls/PngDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <libdeflate.h>

namespace QMA
{

namespace
{
    using juce::uint32;
    using juce::uint8;

    uint32 bigEndian32 (const uint8* p) noexcept
    {
        return uint32 (p[0]) << 24 | uint32 (p[1]) << 16 | uint32 (p[2]) << 8 | uint32 (p[3]);
    }

    /** A chunk type is four ASCII letters; libpng refuses anything else. */
    bool isChunkType (const uint8* type) noexcept
    {
        return std::all_of (type, type + 4, [] (uint8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    }

    bool isChunk (const uint8* type, const char* name) noexcept
    {
        return std::memcmp (type, name, 4) == 0;
    }

    /** Undoes the row's filter in place (PNG filter types 0 to 4); previous is the row above,
        already unfiltered, or null for the first row. False for an unknown filter type. */
    bool unfilter (uint8 filterType, uint8* row, const uint8* previous, size_t length, size_t bytesPerPixel) noexcept
    {
        switch (filterType)
        {
        case 0: // None
            return true;

        case 1: // Sub
            for (size_t i = bytesPerPixel; i < length; ++i)
                row[i] = uint8 (row[i] + row[i - bytesPerPixel]);
            return true;

        case 2: // Up
            if (previous != nullptr)
                for (size_t i = 0; i < length; ++i)
                    row[i] = uint8 (row[i] + previous[i]);
            return true;

        case 3: // Average
            for (size_t i = 0; i < length; ++i)
            {
                const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                const int up = previous != nullptr ? previous[i] : 0;
                row[i] = uint8 (row[i] + ((left + up) >> 1));
            }
            return true;

        case 4: // Paeth
            for (size_t i = 0; i < length; ++i)
            {
                const int a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                const int b = previous != nullptr ? previous[i] : 0;
                const int c = previous != nullptr && i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
                const int p = a + b - c;
                const int pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
                row[i] = uint8 (row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            return true;

        default:
            return false;
        }
    }
} // namespace

PngDecoder::PngDecoder()
    : decompressor (libdeflate_alloc_decompressor())
{
}

PngDecoder::~PngDecoder()
{
    libdeflate_free_decompressor (decompressor);
}

juce::Image PngDecoder::decode (const void* data, size_t size)
{
    bool otherForm = false;
    try
    {
        if (auto image = decodeOwnForm (data, size, otherForm); image.isValid())
            return image;
    }
    catch (const std::bad_alloc&)
    {
        // No memory for this decoder's buffers; the picture is whole, so JUCE's decoder may
        // still manage with its own.
        compressed = {};
        scanlines.reset();
        scanlinesSize = 0;
        otherForm = true;
    }
    return otherForm ? juce::ImageFileFormat::loadFrom (data, size) : juce::Image();
}

juce::Image PngDecoder::decodeOwnForm (const void* data, size_t size)
{
    bool otherForm = false;
    return decodeOwnForm (data, size, otherForm);
}

juce::Image PngDecoder::decodeOwnForm (const void* data, size_t size, bool& otherForm)
{
    static const uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = static_cast<const uint8*> (data);
    otherForm = false;

    if (decompressor == nullptr || bytes == nullptr || size < sizeof (signature) ||
        std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return {};

    // Every chunk up to IEND must be whole, with its CRC, and IHDR first. Ours: the IDATs'
    // contents joined (one run of them), and nothing that libpng would do other than ignore.
    uint32 width = 0, height = 0;
    bool hasAlpha = false, ownForm = true, ended = false;
    enum class Idat
    {
        notYet,
        reading,
        done
    } idat = Idat::notYet;
    compressed.clear();

    for (size_t at = sizeof (signature); !ended;)
    {
        if (size - at < 12)
            return {};
        const uint32 length = bigEndian32 (bytes + at);
        const uint8* type = bytes + at + 4;
        const uint8* body = type + 4;
        if (length > size - at - 12 || !isChunkType (type) ||
            bigEndian32 (body + length) != libdeflate_crc32 (0, type, length + 4))
            return {};

        const bool first = at == sizeof (signature);
        if (first != isChunk (type, "IHDR"))
            return {};

        if (first)
        {
            if (length != 13)
                return {};
            width = bigEndian32 (body);
            height = bigEndian32 (body + 4);
            hasAlpha = body[9] == 6;
            // 8 bits per sample, RGB (2) or RGBA (6), deflate, adaptive filtering, no interlace.
            ownForm = body[8] == 8 && (body[9] == 2 || body[9] == 6) && body[10] == 0 && body[11] == 0 && body[12] == 0;
        }
        else if (isChunk (type, "IDAT"))
        {
            // The image data is one run of IDATs: libpng fails on a second one.
            if (idat == Idat::done)
                return {};
            if (ownForm)
                compressed.insert (compressed.end(), body, body + length);
            idat = Idat::reading;
        }
        else if (isChunk (type, "IEND"))
            ended = true;
        else if (isChunk (type, "tRNS") || (type[0] & 0x20) == 0) // transparency, or any other critical chunk
            ownForm = false;
        else if (idat == Idat::reading)
            idat = Idat::done;

        at += size_t (length) + 12;
    }

    if (!ownForm)
    {
        otherForm = true;
        return {};
    }

    // Far above the editor's largest picture; a larger one is left to JUCE's decoder, and so is
    // one that claims more pixels than its data could hold (deflate packs at most 1032:1).
    constexpr uint32 largestSide = 1u << 16;
    constexpr size_t largestImage = size_t (1) << 28;
    const size_t bytesPerPixel = hasAlpha ? 4 : 3;
    const size_t rowLength = size_t (width) * bytesPerPixel;
    const size_t inflatedSize = (rowLength + 1) * height;
    if (idat == Idat::notYet || width == 0 || height == 0 || width > largestSide || height > largestSide ||
        inflatedSize > largestImage || inflatedSize / 1032 > compressed.size())
        return {};

    if (inflatedSize > scanlinesSize)
    {
        // Not cleared: inflating writes every byte or fails.
        scanlines.reset();
        scanlinesSize = 0;
        scanlines.reset (new uint8[inflatedSize]);
        scanlinesSize = inflatedSize;
    }
    if (libdeflate_zlib_decompress (decompressor, compressed.data(), compressed.size(), scanlines.get(), inflatedSize,
                                    nullptr) != LIBDEFLATE_SUCCESS)
        return {};

    // As JUCE's PNG loader builds it, down to the property it sets.
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, int (width), int (height), false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    const bool toArgb = image.hasAlphaChannel();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    const uint8* previous = nullptr;
    for (uint32 y = 0; y < height; ++y)
    {
        uint8* row = scanlines.get() + size_t (y) * (rowLength + 1);
        uint8* source = row + 1;
        if (!unfilter (row[0], source, previous, rowLength, bytesPerPixel))
            return {};
        previous = source;

        uint8* dest = pixels.getLinePointer (int (y));
        for (uint32 x = 0; x < width; ++x, source += bytesPerPixel, dest += pixels.pixelStride)
        {
            const uint8 alpha = hasAlpha ? source[3] : uint8 (0xff);
            if (toArgb)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                pixel->setARGB (alpha, source[0], source[1], source[2]);
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, source[0], source[1], source[2]);
            }
        }
    }

    return image;
}

} // namespace QMA
