#include "processor/ParameterText.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace QMA
{

namespace
{
    struct TextFormat
    {
        double scale;
        double offset;
        double factor;
        int minDigits;
        int decimals;
        int width;
        const char* unit;
    };

    constexpr TextFormat mixFormat{ 100.0, 0.0, 100.0, 3, 2, 4, " %" };
    constexpr TextFormat eqFormat{ 24.0, -12.0, 100.0, 3, 2, 4, " dB" };
    constexpr TextFormat gainFormat{ 30.0, -15.0, 10.0, 2, 1, 3, "" };

    /** Fixed-point text of a scaled value: rounded to an integer count of the smallest step, zero
        padded, the point put in, then cut to a fixed width (which may drop digits and leave a
        trailing point). */
    juce::String formatValue (float value, const TextFormat& format)
    {
        const double scaled = static_cast<double> (value) * format.scale;
        const double shifted = scaled + format.offset;
        const double d = shifted * format.factor;
        const auto rounded = std::round (d);

        // Nothing this far outside the range (or NaN) comes from JUCE; show it without overflowing n.
        if (!(std::abs (rounded) < 2147483647.0))
            return juce::String (d / format.factor) + format.unit;

        const auto n = static_cast<int> (rounded);
        auto digits = juce::String (std::abs (n));

        if (digits.length() < format.minDigits)
            digits = juce::String::repeatedString ("0", format.minDigits - digits.length()) + digits;

        auto text =
            digits.substring (0, digits.length() - format.decimals) + "." + digits.getLastCharacters (format.decimals);

        if (n < 0)
            text = "-" + text;

        return text.substring (0, format.width) + format.unit;
    }
} // namespace

juce::String mixValueToText (float value, int)
{
    return formatValue (value, mixFormat);
}

juce::String eqValueToText (float value, int)
{
    return formatValue (value, eqFormat);
}

juce::String gainValueToText (float value, int)
{
    return formatValue (value, gainFormat);
}

float valueFromText (const juce::String& text)
{
    // getDoubleValue also reads "nan" and "inf"; a typed text must never make a value NaN.
    const auto number = text.getDoubleValue();

    if (!std::isfinite (number))
        return 0.0f;

    // Beyond the float range is simply beyond either end of the parameter range.
    return static_cast<float> (juce::jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), number));
}

} // namespace QMA
