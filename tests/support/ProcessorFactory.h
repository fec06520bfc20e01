#pragma once

// The product processor as the plug-in factory builds it, and what most tests then do with it.

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Lumora20CProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace LumoraTests
{

/** A processor from the plug-in factory; null if the factory made something else. */
inline std::unique_ptr<QMA::Lumora20CProcessor> fromFactory()
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* product = dynamic_cast<QMA::Lumora20CProcessor*> (created.get());

    if (product == nullptr)
        return nullptr;

    created.release();
    return std::unique_ptr<QMA::Lumora20CProcessor> (product);
}

/** Prepares the processor and runs one block, after which program changes are applied. */
inline void processOneBlock (QMA::BaseProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Plain values of every parameter, by index. */
inline std::vector<float> plainValues (const QMA::BaseProcessor& processor)
{
    std::vector<float> values;

    for (int i = 0; i < processor.numParameters; ++i)
        if (const auto* raw = processor.rawParameterValues[i])
            values.push_back (raw->load());

    return values;
}

} // namespace LumoraTests
