/*
 * Stateless wrappers: apart from the number comparison, each one forwards its arguments to a
 * single JUCE expression.
 */
#include "compat/JuceCompat.h"

#include <cfloat>
#include <cmath>

namespace QMA::compat
{

bool approximatelyEqual (double a, double b) noexcept
{
    // Without this exit infinity would equal 1, because the infinite difference is not above the
    // infinite tolerance below. A NaN equals nothing, itself included.
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::abs (a), std::abs (b));
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

float getStringWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

void writeAsJsonMultiLine (juce::DynamicObject& object, juce::OutputStream& out, int indentLevel,
                           int maximumDecimalPlaces)
{
    // The false turns off the all-on-one-line form.
    object.writeAsJSON (out, indentLevel, false, maximumDecimalPlaces);
}

void showOkMessageBoxAsync (juce::MessageBoxIconType iconType, const juce::String& title, const juce::String& message,
                            juce::Component* associatedComponent)
{
    juce::NativeMessageBox::showMessageBoxAsync (iconType, title, message, associatedComponent, nullptr);
}

} // namespace QMA::compat
