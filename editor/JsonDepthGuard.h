#pragma once

#include <juce_core/juce_core.h>

namespace QMA
{

/** Tells, before juce::JSON::parse runs, how JUCE 7.0.5's JSON parser would fare on a text.
    That parser recurses once per nested array or object, so a damaged file of a few hundred
    kilobytes of brackets overflows the stack. The guard walks the text step for step as the
    parser does (the same character reads, whitespace, both kinds of quoted string with their
    escapes, numbers through JUCE's own number reader, the literals, trailing commas, and
    nothing after the root), with a stack of its own in place of the recursion. */
class JsonDepthGuard
{
public:
    enum class Verdict
    {
        parses,      // JSON::parse succeeds (an empty text included)
        fails,       // JSON::parse gives an error before it nests too deep
        tooDeep,     // the parser would open more than the allowed arrays and objects at once
        readsPastEnd // the parser would read on past the end of the text (a '-' at the very end)
    };

    struct Result
    {
        Verdict verdict;
        int deepest; // arrays and objects open at once at the deepest point reached
    };

    /** Walks text as JSON::parse would, stopping once more than maximumDepth arrays and objects
        are open at once. */
    static Result scan (const juce::String& text, int maximumDepth);

    /** True when JSON::parse may be given text: it either parses or fails within maximumDepth. */
    static bool isSafeToParse (const juce::String& text, int maximumDepth);

private:
    JsonDepthGuard() = delete;
};

} // namespace QMA
