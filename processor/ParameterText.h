#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{

/** Mix as 0..100 % in hundredths, cut to four characters: 0.5 -> "50.0 %", 1 -> "100. %". */
juce::String mixValueToText (float value, int maximumLength);

/** A band as -12..+12 dB in hundredths, cut to four characters: 0 -> "-12. dB". */
juce::String eqValueToText (float value, int maximumLength);

/** Input/Output as -15..+15 in tenths, cut to three characters: 0.25 -> "-7.". */
juce::String gainValueToText (float value, int maximumLength);

/** The leading decimal number of a typed text, taken as the plain 0..1 value; 0 when the text
    does not begin with a finite number. */
float valueFromText (const juce::String& text);

} // namespace QMA
