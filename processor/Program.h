#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{

/** One factory program: normalised values (0..1) by parameter index. */
struct Program
{
    static constexpr int maxValues = 64;

    int number = 0;    // slot index
    juce::String name; // empty for an unused slot
    float normalisedValues[maxValues]{};
    int numValues = 0; // entries set, from index 0 on
};

} // namespace QMA
