#include "editor/JsonDepthGuard.h"

#include <vector>

namespace QMA
{
namespace
{
    using Verdict = JsonDepthGuard::Verdict;

    /** The parser's position and its reading steps, each the same call on the same kind of
        character pointer as in juce_JSON.cpp (readChar, peekChar, matchIf, skipWhitespace). */
    struct Reader
    {
        juce::String::CharPointerType p;

        juce::juce_wchar readChar() { return p.getAndAdvance(); }
        juce::juce_wchar peekChar() const { return *p; }
        bool isEOF() const { return peekChar() == 0; }
        void skipWhitespace() { p = p.findEndOfWhitespace(); }

        bool matchIf (char c)
        {
            if (peekChar() != (juce::juce_wchar)c)
                return false;

            ++p;
            return true;
        }

        bool matchString (const char* t)
        {
            while (*t != 0)
                if (!matchIf (*t++))
                    return false;

            return true;
        }

        /** parseString after its opening quote. nonEmpty tells whether any character was kept. */
        bool skipString (juce::juce_wchar quote, bool& nonEmpty)
        {
            nonEmpty = false;

            for (;;)
            {
                auto c = readChar();

                if (c == quote)
                    return true;

                if (c == '\\')
                {
                    c = readChar();

                    if (c == 'u')
                    {
                        c = 0;

                        for (int i = 4; --i >= 0;)
                        {
                            const auto digit = juce::CharacterFunctions::getHexDigitValue (readChar());

                            if (digit < 0)
                                return false;

                            c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar)digit);
                        }
                    }
                    // Every other escape keeps a character that is zero only when it was the end.
                }

                if (c == 0)
                    return false;

                nonEmpty = true;
            }
        }

        /** parseNumber, from its first character (a digit, or whatever follows a minus). */
        Verdict skipNumber()
        {
            const auto start = p;

            // The parser takes this character without looking at it; at the end of the text
            // its next read would be past the terminating zero.
            if (readChar() == 0)
                return Verdict::readsPastEnd;

            for (;;)
            {
                const auto last = p;
                const auto c = readChar();

                if (c >= '0' && c <= '9')
                    continue;

                if (c == 'e' || c == 'E' || c == '.')
                {
                    p = start;
                    juce::CharacterFunctions::readDoubleValue (p);
                    return Verdict::parses;
                }

                if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
                {
                    p = last;
                    return Verdict::parses;
                }

                return Verdict::fails;
            }
        }
    };

    enum class Step
    {
        member,  // the top of parseObject's loop: '}' or a quoted name, ':' and a value
        element, // the top of parseArray's loop: ']' or a value
        value,   // parseAny
        next     // after a value inside the innermost array or object: ',' or its closing bracket
    };
} // namespace

JsonDepthGuard::Result JsonDepthGuard::scan (const juce::String& text, int maximumDepth)
{
    // Strings read from files are well-formed UTF-8; in any other the parser's character
    // steps can skip the terminating zero.
    const auto raw = text.getCharPointer();

    if (!juce::CharPointer_UTF8::isValidString (raw.getAddress(), (int)raw.sizeInBytes()))
        return { Verdict::readsPastEnd, 0 };

    Reader in{ raw };
    std::vector<bool> open; // per open container, innermost last: true for an object
    int deepest = 0;

    auto enter = [&] (bool isObject)
    {
        open.push_back (isObject);
        deepest = juce::jmax (deepest, (int)open.size());
        return (int)open.size() <= maximumDepth;
    };

    auto result = [&] (Verdict verdict) { return Result{ verdict, deepest }; };

    // parseObjectOrArray: the root, or nothing at all.
    in.skipWhitespace();
    Step step;

    if (in.matchIf ('{'))
        step = Step::member;
    else if (in.matchIf ('['))
        step = Step::element;
    else
        return result (in.isEOF() ? Verdict::parses : Verdict::fails);

    if (!enter (step == Step::member))
        return result (Verdict::tooDeep);

    for (;;)
    {
        switch (step)
        {
        case Step::member:
        {
            in.skipWhitespace();
            const auto c = in.readChar();

            if (c == '}')
            {
                open.pop_back();
                step = Step::next;
                break;
            }

            bool nonEmpty = false;

            if (c != '"' || !in.skipString ('"', nonEmpty) || !nonEmpty)
                return result (Verdict::fails);

            in.skipWhitespace();

            if (in.readChar() != ':')
                return result (Verdict::fails);

            step = Step::value;
            break;
        }

        case Step::element:
            in.skipWhitespace();

            if (in.matchIf (']'))
            {
                open.pop_back();
                step = Step::next;
                break;
            }

            if (in.isEOF())
                return result (Verdict::fails);

            step = Step::value;
            break;

        case Step::value:
        {
            in.skipWhitespace();
            const auto start = in.p;
            const auto c = in.readChar();
            step = Step::next;

            if (c == '{' || c == '[')
            {
                if (!enter (c == '{'))
                    return result (Verdict::tooDeep);

                step = c == '{' ? Step::member : Step::element;
            }
            else if (c == '"' || c == '\'')
            {
                bool nonEmpty = false;

                if (!in.skipString (c, nonEmpty))
                    return result (Verdict::fails);
            }
            else if (c == '-' || (c >= '0' && c <= '9'))
            {
                if (c == '-')
                    in.skipWhitespace();
                else
                    in.p = start;

                const auto number = in.skipNumber();

                if (number != Verdict::parses)
                    return result (number);
            }
            else if (!((c == 't' && in.matchString ("rue")) || (c == 'f' && in.matchString ("alse")) ||
                       (c == 'n' && in.matchString ("ull"))))
            {
                return result (Verdict::fails);
            }

            break;
        }

        case Step::next:
            // The root is complete; the parser ignores whatever follows it.
            if (open.empty())
                return result (Verdict::parses);

            in.skipWhitespace();

            if (in.matchIf (','))
                step = open.back() ? Step::member : Step::element;
            else if (in.matchIf (open.back() ? '}' : ']'))
                open.pop_back();
            else
                return result (Verdict::fails);

            break;
        }
    }
}

bool JsonDepthGuard::isSafeToParse (const juce::String& text, int maximumDepth)
{
    const auto verdict = scan (text, maximumDepth).verdict;
    return verdict == Verdict::parses || verdict == Verdict::fails;
}

} // namespace QMA
