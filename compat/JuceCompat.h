#pragma once

// The few JUCE 8 behaviours the product relies on, built on JUCE 7.0.5 in this one place.

#include <juce_gui_basics/juce_gui_basics.h>

namespace QMA::compat
{

/** JUCE 8's approximatelyEqual at its default tolerance: equal when the difference is at most
    the smallest normal double, or at most DBL_EPSILON times the larger magnitude; exact when
    either value is not finite. (7.0.5 uses the signed maximum and has no non-finite case.) */
bool approximatelyEqual (double a, double b) noexcept;

/** JUCE 8's Font (FontOptions (typeface).withHeight (height)). */
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);

/** JUCE 8's GlyphArrangement::getStringWidth (font, text). */
float getStringWidth (const juce::Font& font, const juce::String& text);

/** JUCE 8's DynamicObject::writeAsJSON with JSON::FormatOptions: multi-line spacing, the given
    indent level and decimal places. Lines end with the stream's new-line string. */
void writeAsJsonMultiLine (juce::DynamicObject& object, juce::OutputStream& out, int indentLevel,
                           int maximumDecimalPlaces);

/** JUCE 8's NativeMessageBox::showAsync (MessageBoxOptions::makeOptionsOk (...)) without a
    callback: one "OK" button, shown asynchronously. */
void showOkMessageBoxAsync (juce::MessageBoxIconType iconType, const juce::String& title, const juce::String& message,
                            juce::Component* associatedComponent);

} // namespace QMA::compat
