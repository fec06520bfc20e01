/*
 * Checks the conversion between parameter values and their texts, first on the bare functions and
 * then through the parameters of a real processor. The two directions use different scales: a
 * value of 0.5 is shown in display units, such as "50.0 %", while typed text is read as a plain
 * number on the 0..1 scale. The functions therefore aren't inverses of each other.
 */
#include <gtest/gtest.h>

#include "processor/ParameterText.h"
#include "tests/support/ProcessorFactory.h"

namespace
{
using TextFunction = juce::String (*) (float, int);

struct TextCase
{
    const char* function;
    TextFunction toText;
    float x;
    const char* text;
};

// Takes the function's name and its pointer from one argument, so the name in a failure trace
// can't differ from the function that ran.
#define TEXT_CASE(fn, x, text)                                                                                         \
    TextCase                                                                                                           \
    {                                                                                                                  \
#fn, QMA::fn, x, text                                                                                          \
    }

// Texts are cut to a fixed width, not rounded. EQ values follow -12 + 24x with four characters:
// 0.48 gives -0.48, shown as "-0.4". Gain follows -15 + 30x with three: 0.25 gives -7.5, shown as
// "-7.". A tiny negative such as 0.4999 (-0.0024 dB) loses its sign.
const TextCase textCases[] = {
    TEXT_CASE (mixValueToText, 0.0f, "0.00 %"),    TEXT_CASE (mixValueToText, 0.001f, "0.10 %"),
    TEXT_CASE (mixValueToText, 0.05f, "5.00 %"),   TEXT_CASE (mixValueToText, 0.123f, "12.3 %"),
    TEXT_CASE (mixValueToText, 0.5f, "50.0 %"),    TEXT_CASE (mixValueToText, 0.999f, "99.9 %"),
    TEXT_CASE (mixValueToText, 1.0f, "100. %"),    TEXT_CASE (eqValueToText, 0.0f, "-12. dB"),
    TEXT_CASE (eqValueToText, 0.25f, "-6.0 dB"),   TEXT_CASE (eqValueToText, 0.48f, "-0.4 dB"),
    TEXT_CASE (eqValueToText, 0.4999f, "0.00 dB"), TEXT_CASE (eqValueToText, 0.5f, "0.00 dB"),
    TEXT_CASE (eqValueToText, 0.52f, "0.48 dB"),   TEXT_CASE (eqValueToText, 0.75f, "6.00 dB"),
    TEXT_CASE (eqValueToText, 1.0f, "12.0 dB"),    TEXT_CASE (gainValueToText, 0.0f, "-15"),
    TEXT_CASE (gainValueToText, 0.01f, "-14"),     TEXT_CASE (gainValueToText, 0.25f, "-7."),
    TEXT_CASE (gainValueToText, 0.4f, "-3."),      TEXT_CASE (gainValueToText, 0.5f, "0.0"),
    TEXT_CASE (gainValueToText, 0.6f, "3.0"),      TEXT_CASE (gainValueToText, 0.75f, "7.5"),
    TEXT_CASE (gainValueToText, 0.99f, "14."),     TEXT_CASE (gainValueToText, 1.0f, "15."),
};

#undef TEXT_CASE
} // namespace

TEST (ParameterText, WorkedExamples)
{
    for (const auto& c : textCases)
    {
        SCOPED_TRACE (juce::String (c.function) + " " + juce::String (c.x));

        // The host's maximum length changes nothing.
        for (const int maximumLength : { 0, 3, 100 })
            EXPECT_EQ (c.toText (c.x, maximumLength), c.text);
    }
}

TEST (ParameterText, ValueFromText)
{
    // Reading stops at the first character that can't continue the number, so "1,5" gives 1 and
    // units are ignored. No number, NaN and infinity all give 0; "1e999" overflows even a double
    // and counts as infinity, unlike "1e300" below.
    const std::pair<const char*, float> cases[] = {
        { "0.5", 0.5f },  { "  0.25 dB", 0.25f }, { "50", 50.0f },  { "-3.5 dB", -3.5f },
        { "1,5", 1.0f },  { "", 0.0f },           { "abc", 0.0f },  { "nan", 0.0f },
        { "-nan", 0.0f }, { "inf", 0.0f },        { "-inf", 0.0f }, { "1e999", 0.0f },
    };

    for (const auto& [text, value] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (QMA::valueFromText (text), value);
    }

    // Beyond the float range: the far end, not infinity.
    EXPECT_EQ (QMA::valueFromText ("1e300"), FLT_MAX);
    EXPECT_EQ (QMA::valueFromText ("-1e300"), -FLT_MAX);
}

TEST (ParameterText, ParametersUseTheTextFunctions)
{
    auto processor = LumoraTests::fromFactory();
    auto& mix = *processor->valueTreeState.getParameter ("Mix");
    auto& bass = *processor->valueTreeState.getParameter ("Bass");
    // The two trailing spaces are part of the id; getParameter finds only an exact match and
    // returns null otherwise.
    auto& output = *processor->valueTreeState.getParameter ("Output  ");

    EXPECT_EQ (mix.getCurrentValueAsText(), "100. %");
    // The limit of 3 characters is passed on but not applied: the text has seven.
    EXPECT_EQ (bass.getText (0.0f, 3), "-12. dB");
    EXPECT_EQ (output.getText (0.25f, 8), "-7.");

    // Typed texts are plain values on the 0..1 scale, limited to the range; none gives NaN.
    const std::pair<const char*, float> typed[] = {
        { "0.5", 0.5f }, { "50", 1.0f },  { "-3.5 dB", 0.0f }, { "", 0.0f },
        { "nan", 0.0f }, { "inf", 0.0f }, { "1e300", 1.0f },
    };

    for (const auto& [text, normalised] : typed)
    {
        SCOPED_TRACE (text);
        // "50" is read as 50 and limited to 1.0, not taken as 50 percent.
        EXPECT_EQ (mix.getValueForText (text), normalised);
    }

    mix.setValueNotifyingHost (mix.getValueForText ("0.5"));
    EXPECT_EQ (mix.getCurrentValueAsText(), "50.0 %");
}
