#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "editor/JsonDepthGuard.h"

using QMA::JsonDepthGuard;
using Verdict = JsonDepthGuard::Verdict;

namespace
{
/** Arrays and objects open at once at the deepest point of a parsed value. */
int depthOf (const juce::var& value)
{
    int inner = 0;

    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            inner = juce::jmax (inner, depthOf (element));
    else if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            inner = juce::jmax (inner, depthOf (property.value));
    else
        return 0;

    return inner + 1;
}
} // namespace

TEST (JsonDepthGuard, HostileTexts)
{
    const auto brackets = juce::String::repeatedString ("[", 1000);

    const std::pair<juce::String, Verdict> cases[] = {
        { "['\"'," + brackets, Verdict::tooDeep },
        { "[-\"," + brackets, Verdict::tooDeep },
        { "{\"a\": '\\'\"', \"b\": " + brackets, Verdict::tooDeep },
        { "[\"\\\"\"," + brackets, Verdict::tooDeep },
        { "[\"" + brackets, Verdict::fails },
        { "['" + brackets, Verdict::fails },
        { "[\"\\u00\"" + brackets, Verdict::fails },
        { "[-", Verdict::readsPastEnd },
        { "{\"a\": - \t", Verdict::readsPastEnd },
        { "", Verdict::parses },
        { "[1,]", Verdict::parses },
        { "{\"a\": 1,}", Verdict::parses },
        { "{\"\": 1}", Verdict::fails },        // an empty name is no identifier
        { "[1] " + brackets, Verdict::parses }, // nothing after the root is read
    };

    for (const auto& [text, verdict] : cases)
        EXPECT_EQ (JsonDepthGuard::scan (text, 64).verdict, verdict) << text.substring (0, 40);

    EXPECT_EQ (JsonDepthGuard::scan ("[[[]]]", 3).verdict, Verdict::parses);
    EXPECT_EQ (JsonDepthGuard::scan ("[[[[]]]]", 3).verdict, Verdict::tooDeep);

    // Malformed UTF-8 (files never read as such) would let the parser step over the text's end.
    EXPECT_EQ (JsonDepthGuard::scan (juce::String (juce::CharPointer_UTF8 ("[1, \xC9")), 64).verdict,
               Verdict::readsPastEnd);
}

TEST (JsonDepthGuard, AgreesWithJucesParserOnRandomTexts)
{
    // Random JSON in JUCE's loose dialect (both quotes, trailing commas, odd blanks), often
    // damaged by a piece inserted, a character removed or the end cut off: wherever the guard
    // says a text parses, JSON::parse succeeds with the same nesting, and wherever it says the
    // parse fails, JSON::parse fails.
    const char* const pieces[] = {
        "{", "}", "[", "]", ",",   ":", "\"", "'",  "\\", "\\\"",     "\\'",          "\\u",
        "-", "1", ".", "e", "tru", " ", "\t", "\n", "x",  "\xC2\xA0", "\xE3\x80\x80", "\xC3\xA9"
    };
    const char* const scalars[] = {
        "0",        "-1",          "- 7",     "2.5e3", "-0.5",      "7E-2",   "12345678901234",
        "1.",       "-.5",         "\"a\"",   "'b'",   "\"\\\"[\"", "'\\'{'", "'\"'",
        "\"\\\\\"", "\"\\u0041\"", "\"\\n\"", "true",  "false",     "null",   "\"\xC3\xA9\""
    };
    const char* const blanks[] = { "", "", " ", "\t", "\r\n" };
    std::mt19937 random (20240611);
    auto pick = [&random] (const auto& list)
    { return juce::String (juce::CharPointer_UTF8 (list[random() % std::size (list)])); };

    std::function<juce::String (int)> value = [&] (int depth) -> juce::String
    {
        const auto kind = depth == 0 ? 1 + random() % 4 : depth >= 6 ? 0 : random() % 5;

        if (kind == 0)
            return pick (scalars);

        const bool isObject = kind >= 3;
        juce::String text (isObject ? "{" : "[");

        for (auto n = random() % 4; n > 0; --n)
        {
            text << pick (blanks) << (isObject ? "\"k" + juce::String (n) + "\"" + pick (blanks) + ":" : juce::String())
                 << pick (blanks) << value (depth + 1) << pick (blanks);
            if (n > 1 || random() % 4 == 0)
                text << ",";
        }

        return text + pick (blanks) + (isObject ? "}" : "]");
    };

    int parsed = 0, failed = 0, nested = 0;

    for (int round = 0; round < 40000; ++round)
    {
        auto text = pick (blanks) + (random() % 8 == 0 ? pick (scalars) : value (0)) + pick (blanks);

        for (auto damage = random() % 3; damage > 0; --damage)
        {
            const auto at = (int)(random() % (unsigned)(text.length() + 1));
            switch (random() % 3)
            {
            case 0:
                text = text.substring (0, at) + pick (pieces) + text.substring (at);
                break;
            case 1:
                text = text.substring (0, at) + text.substring (at + 1);
                break;
            default:
                text = text.substring (0, at);
                break;
            }
        }

        const auto guard = JsonDepthGuard::scan (text, 1000);
        ASSERT_NE (guard.verdict, Verdict::tooDeep);

        if (guard.verdict == Verdict::readsPastEnd)
            continue; // not for the parser

        juce::var parsedValue;
        const auto ok = juce::JSON::parse (text, parsedValue).wasOk();
        ASSERT_EQ (ok, guard.verdict == Verdict::parses) << text;

        if (ok)
        {
            ASSERT_EQ (depthOf (parsedValue), guard.deepest) << text;
            ++parsed;
            nested += guard.deepest > 2 ? 1 : 0;
        }
        else
        {
            ++failed;
        }
    }

    // Enough of each kind for the comparison to mean something.
    EXPECT_GT (parsed, 10000);
    EXPECT_GT (nested, 4000);
    EXPECT_GT (failed, 10000);
}
