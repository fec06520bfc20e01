// lumora-art: draws the Lumora-20C editor art and writes it as PNGs.
//
//   lumora-art OUTPUT_DIR [PREVIEW_PNG]
//
// Everything is drawn in panel coordinates (the editor's own pixels) and rendered at twice that
// size, the size the editor's art is stored at. Film strips stack their frames vertically,
// frame 0 at the top; each frame is drawn in its own clipped region. The optional preview is
// the panel with every control composed onto it at a few values, for a visual check.

#include "ArtPainter.h"

namespace
{

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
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
