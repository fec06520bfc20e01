// lumora-art: draws the Lumora-20C editor art and writes it as PNGs.
//
//   lumora-art OUTPUT_DIR [PREVIEW_PNG]
//
// Everything is drawn in panel coordinates (the editor's own pixels) and rendered at twice that
// size, the size the editor's art is stored at. Film strips stack their frames vertically,
// frame 0 at the top; each frame is drawn in its own clipped region. The optional preview is
// the panel with every control composed onto it at a few values, for a visual check.

#include "ArtPainter.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace
{

/** Writes the picture as JUCE's PNG writer does (8-bit RGBA or RGB, the same unpremultiplied
    pixels and sBIT chunk), but with no row filter and at zlib's best compression: the editor
    decodes every strip when it first opens, and these files decode a third faster than with
    libpng's adaptive filters, for about the same size. */
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return false;
    }

    const bool alpha = image.hasAlphaChannel();
    const int width = image.getWidth();
    std::vector<png_byte> row (static_cast<size_t> (width) * 4);

    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }

    png_set_write_fn (
        png, &out,
        [] (png_structp p, png_bytep data, png_size_t size)
        { static_cast<juce::OutputStream*> (png_get_io_ptr (p))->write (data, size); },
        [] (png_structp) {});
    png_set_IHDR (png, info, static_cast<png_uint_32> (width), static_cast<png_uint_32> (image.getHeight()), 8,
                  alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                  PNG_FILTER_TYPE_BASE);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level (png, 9);
    png_color_8 significantBits{ 8, 8, 8, 0, 8 };
    png_set_sBIT (png, info, &significantBits);
    png_write_info (png, info);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        auto* dst = row.data();
        const auto* src = pixels.getLinePointer (y);
        for (int x = 0; x < width; ++x, src += pixels.pixelStride)
        {
            if (alpha)
            {
                auto p = *reinterpret_cast<const juce::PixelARGB*> (src);
                p.unpremultiply();
                *dst++ = p.getRed();
                *dst++ = p.getGreen();
                *dst++ = p.getBlue();
                *dst++ = p.getAlpha();
            }
            else
            {
                const auto& p = *reinterpret_cast<const juce::PixelRGB*> (src);
                *dst++ = p.getRed();
                *dst++ = p.getGreen();
                *dst++ = p.getBlue();
            }
        }
        png_write_row (png, row.data());
    }

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out.getStatus().wasOk();
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: lumora-art OUTPUT_DIR [PREVIEW_PNG]\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outDir = cwd.getChildFile (argv[1]);
    if (!outDir.createDirectory())
    {
        std::fprintf (stderr, "lumora-art: cannot create %s\n", outDir.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::MemoryBlock fontData;
    if (!juce::File (LUMORA_ART_FONT).loadFileAsData (fontData))
    {
        std::fprintf (stderr, "lumora-art: cannot read the typeface %s\n", LUMORA_ART_FONT);
        return 1;
    }

    lumora::art::ArtPainter painter (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));

    bool ok = true;
    for (const auto& sheet : painter.drawAll())
    {
        const auto file = outDir.getChildFile (sheet.fileName);
        ok = writePng (sheet.image, file) && ok;
        std::printf ("%s %d x %d\n", sheet.fileName.toRawUTF8(), sheet.image.getWidth(), sheet.image.getHeight());
    }

    if (argc >= 3)
        ok = writePng (painter.drawPreview(), cwd.getChildFile (argv[2])) && ok;

    return ok ? 0 : 1;
}
