#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProductResources.h"
#include "editor/controls/DecodedArt.h"

namespace QMA::filmStrip
{

/** The ProductResources picture of that resource name, decoded (once for the process); a null
    image when the table does not hold the name. */
inline juce::Image loadProductImage (const juce::String& resourceName)
{
    int size = 0;
    const char* data = ProductResources::getNamedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return DecodedArt::get (data, size);
}

/** Draws the frame at (sourceX, sourceY) of a strip scaled into (0, 0, width, height).
    Draws nothing for a null image or an empty frame. */
inline void drawFrame (juce::Graphics& g, const juce::Image& strip, int sourceX, int sourceY, int frameWidth,
                       int frameHeight, int width, int height)
{
    if (strip.isValid() && frameWidth > 0 && frameHeight > 0)
        g.drawImage (strip, 0, 0, width, height, sourceX, sourceY, frameWidth, frameHeight);
}

} // namespace QMA::filmStrip
