#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace QMA
{
class BaseProcessor;

/** The text of the plug-in information box: product, version and format, the system and the
    host, and the audio format of the processor's last preparation. */
class PluginInfoText
{
public:
    struct Facts
    {
        juce::String productName, version, buildNumber, format;
        juce::String osName, cpuModel, cpuVendor, hostDescription;
        int numInputChannels = 0;
        int numOutputChannels = 0;
        int blockSize = 0;
        double sampleRate = 0.0;
    };

    /** The product constants, JUCE's descriptions of the wrapper, system and host, and the
        processor's last-preparation values as they are now. */
    static Facts gather (const BaseProcessor& processor);

    /** The box's text: lines joined by line feeds, three of them empty, no final line end. */
    static juce::String build (const Facts& facts);

private:
    PluginInfoText() = delete;
};

} // namespace QMA
