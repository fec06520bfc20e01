#pragma once

#include <memory>
#include <vector>

#include <juce_graphics/juce_graphics.h>

struct libdeflate_decompressor;

namespace QMA
{

/** Decodes PNGs to exactly the images JUCE's own decoder makes of them (the same format and the
    same premultiplied pixels), about twice as fast for the forms the editor's art is stored in:
    8-bit RGBA or RGB, not interlaced, without palette or transparency chunk. Those it inflates with
    libdeflate, which is much faster than the zlib that libpng uses, into buffers it keeps from one
    picture to the next. Other forms go to JUCE's decoder, but only when every chunk is intact:
    JUCE 7's decoder, built against the system libpng, crashes on the first libpng error. Damaged
    bytes give a null image. One decoder per thread. */
class PngDecoder
{
public:
    PngDecoder();
    ~PngDecoder();

    /** The image in the bytes (any form JUCE reads); a null image when they hold none, or are
        damaged. */
    juce::Image decode (const void* data, size_t size);

    /** The image, when the bytes are a whole, intact PNG of one of this decoder's own forms;
        otherwise a null image. */
    juce::Image decodeOwnForm (const void* data, size_t size);

private:
    /** decodeOwnForm; otherForm tells whether null came from an intact PNG of another form. */
    juce::Image decodeOwnForm (const void* data, size_t size, bool& otherForm);

    libdeflate_decompressor* const decompressor;
    std::vector<juce::uint8> compressed;
    std::unique_ptr<juce::uint8[]> scanlines;
    size_t scanlinesSize = 0;

    JUCE_DECLARE_NON_COPYABLE (PngDecoder)
};

} // namespace QMA
