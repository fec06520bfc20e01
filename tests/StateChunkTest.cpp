/*
 * Checks how a processor saves its parameters to a binary chunk and takes them back, from clean,
 * partial, odd and damaged input. Small helpers wrap XML text in the chunk framing or strip it off
 * again, while stateOf and restore move chunks out of and into a processor. Tests mostly shift a
 * processor off its defaults, restore a crafted chunk and compare the plain values, and often the
 * next saved state, with what should remain. Literal indices follow the processor's parameter
 * order, which differs from the ID order of the saved XML.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/support/ProcessorFactory.h"

using LumoraTests::fromFactory;
using LumoraTests::plainValues;

namespace
{
// Compared character for character with a new instance's state, so a changed default, ID, child
// order or number format fails the test. The two trailing spaces in "Output  " belong to the ID,
// and the children stand in ID order.
const char* const freshXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK>"
                             "<PARAM id=\"Bass\" value=\"0.5\"/><PARAM id=\"Bias\" value=\"1.0\"/>"
                             "<PARAM id=\"Input\" value=\"0.5\"/><PARAM id=\"MicLine\" value=\"1.0\"/>"
                             "<PARAM id=\"Mid\" value=\"0.5\"/><PARAM id=\"Mix\" value=\"1.0\"/>"
                             "<PARAM id=\"Output  \" value=\"0.5\"/><PARAM id=\"Phase\" value=\"1.0\"/>"
                             "<PARAM id=\"Power\" value=\"1.0\"/><PARAM id=\"Treble\" value=\"0.5\"/>"
                             "<PARAM id=\"Tube\" value=\"0.0\"/></OK>";

/** A chunk around raw bytes: magic, their length, the bytes, a zero byte. */
juce::MemoryBlock chunkOfBytes (const void* data, size_t size)
{
    // writeInt stores the low byte first, so the magic lands in memory as 56 43 32 21, which reads
    // "VC2!". The framing costs 9 bytes in all: 4 magic, 4 length and the closing zero.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int)size);
    out.write (data, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The length field counts UTF-8 bytes, not characters. Text with an embedded zero or broken UTF-8
// has to go through chunkOfBytes instead, since a juce::String can't carry it unchanged.
juce::MemoryBlock chunkOf (const juce::String& text)
{
    return chunkOfBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Keeps the text intact and overwrites only bytes 4 to 7, low byte first, so the length can
// disagree with the data. For -5 the cast gives 0xFFFFFFFB, stored as FB FF FF FF.
juce::MemoryBlock chunkWithLength (const juce::String& text, int lengthField)
{
    auto block = chunkOf (text);
    auto* bytes = static_cast<char*> (block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (char)((juce::uint32)lengthField >> (8 * i));
    return block;
}

// Skips the 8 header bytes and drops the closing zero, hence 9 less than the chunk size. The chunk
// must hold at least 9 bytes, or the count goes negative.
juce::String xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int)chunk.getSize() - 9);
}

juce::MemoryBlock stateOf (QMA::BaseProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (QMA::BaseProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
}

/** Moves every parameter away from its default. */
void moveEverything (QMA::BaseProcessor& processor)
{
    // Indexed by parameter order: 3 is "Tube", 6 is "Bass", 9 is "Input" and 10 is "Output  ".
    // These are normalised values, so the 1 for "Tube" becomes plain value 2, while "Bass" and
    // "Input" read 0.1 and 0.4. Later tests repeat those plain numbers as literals, so a change
    // here must be carried over to them.
    const float normalised[] = { 0, 0, 0, 1, 0, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f };
    for (int i = 0; i < 11; ++i)
        processor.getParameters()[i]->setValueNotifyingHost (normalised[i]);
}
} // namespace

TEST (StateChunk, FreshInstanceBytes)
{
    auto processor = fromFactory();
    const auto chunk = stateOf (*processor);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());

    // Must come first and must stop the test: the checks below read the header and subtract 9 from
    // an unsigned size, which would wrap on a shorter block.
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*)bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32)chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    EXPECT_EQ (xmlOf (chunk), freshXml);

    // Writing replaces what the block held.
    juce::MemoryBlock reused (5000, true);
    processor->getStateInformation (reused);
    EXPECT_EQ (reused, chunk);
}

// Comparing the chunks as well as the values shows that saving after a restore reproduces the same
// bytes, so repeated save and load cycles don't drift.
TEST (StateChunk, RoundTripIntoASecondInstance)
{
    auto source = fromFactory();
    moveEverything (*source);
    const auto chunk = stateOf (*source);

    auto target = fromFactory();
    restore (*target, chunk);
    EXPECT_EQ (plainValues (*target), plainValues (*source));
    EXPECT_EQ (stateOf (*target), chunk);
}

TEST (StateChunk, RejectedChunksChangeNothing)
{
    const auto valid = stateOf (*fromFactory());
    auto otherMagic = valid;
    static_cast<char*> (otherMagic.getData())[3] = '?';

    // The truncated case keeps its full length field, yet a length that is too large is accepted
    // elsewhere, so it is the cut-off XML that makes it unusable. The explicit sizes 6 and 40
    // count the literal's bytes without its terminator; with a leading zero byte, a string length
    // would come out as 0.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "other magic", otherMagic },
        { "length 0", chunkWithLength (freshXml, 0) },
        { "negative length", chunkWithLength (freshXml, -5) },
        { "truncated text", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "not XML", chunkOf ("hello") },
        { "zero byte first", chunkOfBytes ("\0<OK/>", 6) },
        { "other root", chunkOf ("<STATE><PARAM id=\"Bass\" value=\"0.1\"/></STATE>") },
        { "random bytes", chunkOf ("\x13\x37garbage<<>>&&") },
        // A lead byte whose sequence the text ends before: readers would step past the end.
        { "malformed UTF-8", chunkOfBytes ("<OK><PARAM id=\"Bass\" value=\"0.2\xF0\"/></OK>", 40) },
        { "stray continuation byte", chunkOfBytes ("<OK><PARAM id=\"Bass\" value=\"0.2\x80\"/></OK>", 40) },
    };

    for (const auto& [what, chunk] : cases)
    {
        SCOPED_TRACE (what);
        // A new processor for each case keeps one failure from spilling into the next. Moving it
        // off its defaults first means that a reset to defaults would also count as a change.
        auto processor = fromFactory();
        moveEverything (*processor);
        const auto before = plainValues (*processor);
        // The saved state can hold more than the parameter values, such as children with unknown
        // IDs, so it is compared separately.
        const auto stateBefore = stateOf (*processor);

        restore (*processor, chunk);
        EXPECT_EQ (plainValues (*processor), before);
        EXPECT_EQ (stateOf (*processor), stateBefore);
    }

    // A null pointer with a positive size and a real pointer with a negative size. Nothing is
    // compared afterwards; the calls only have to return.
    auto processor = fromFactory();
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (valid.getData(), -1);
}

// The length field is set to its largest positive value, stored as FF FF FF 7F, while the block
// keeps its real size. The restore has to limit itself to the bytes it was given and still apply
// all of them.
TEST (StateChunk, LengthBeyondTheDataIsReadFromTheBytesPresent)
{
    auto source = fromFactory();
    moveEverything (*source);
    auto chunk = stateOf (*source);
    auto* bytes = static_cast<char*> (chunk.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (char)(0x7fffffff >> (8 * i));

    auto target = fromFactory();
    restore (*target, chunk);
    EXPECT_EQ (plainValues (*target), plainValues (*source));
}

TEST (StateChunk, RootNameIgnoresCase)
{
    for (const char* root : { "ok", "oK", "Ok" })
    {
        SCOPED_TRACE (root);
        auto processor = fromFactory();
        restore (*processor,
                 chunkOf (juce::String ("<") + root + "><PARAM id=\"Bass\" value=\"0.125\"/></" + root + ">"));
        // 0.125 is exact in binary, so the text converts to the same float and plain equality
        // holds.
        EXPECT_EQ (processor->rawParameterValues[6]->load(), 0.125f);
    }
}

// "Output" without the two trailing spaces matches no parameter. The real one at index 10
// therefore keeps 0.75, while the foreign child survives in the next state, ahead of the children
// added for parameters that the chunk left out.
TEST (StateChunk, UnknownOutputChildIsKeptAndWrittenBack)
{
    auto processor = fromFactory();
    processor->getParameters()[10]->setValueNotifyingHost (0.75f);
    restore (*processor, chunkOf ("<OK><PARAM id=\"Output\" value=\"0.1\"/></OK>"));

    EXPECT_EQ (processor->rawParameterValues[10]->load(), 0.75f);
    const auto xml = xmlOf (stateOf (*processor));
    EXPECT_TRUE (xml.contains ("<OK><PARAM id=\"Output\" value=\"0.1\"/><PARAM id=\"Bass\" value=\"0.5\"/>")) << xml;
    EXPECT_TRUE (xml.contains ("<PARAM id=\"Output  \" value=\"0.75\"/>")) << xml;
}

TEST (StateChunk, PartialChunkKeepsTheOthersAndTheNextStateHoldsEveryValue)
{
    auto processor = fromFactory();
    moveEverything (*processor);
    const auto before = plainValues (*processor);

    restore (*processor, chunkOf ("<OK><PARAM id=\"Bass\" value=\"0.625\"/></OK>"));
    auto expected = before;
    // Only "Bass", at index 6, was in the chunk, so the other ten entries keep what moveEverything
    // gave them.
    expected[6] = 0.625f;
    EXPECT_EQ (plainValues (*processor), expected);

    // Bass first, the others after it in ID order, each with its current value.
    const auto written = stateOf (*processor);
    auto xml = juce::parseXML (xmlOf (written));
    ASSERT_NE (xml, nullptr);
    const char* const order[] = { "Bass",     "Bias",  "Input", "MicLine", "Mid", "Mix",
                                  "Output  ", "Phase", "Power", "Treble",  "Tube" };
    ASSERT_EQ (xml->getNumChildElements(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto* child = xml->getChildElement (i);
        SCOPED_TRACE (order[i]);
        EXPECT_EQ (child->getStringAttribute ("id"), order[i]);
        ASSERT_TRUE (child->hasAttribute ("value"));
        // The loop counter follows ID order while expected follows parameter order, so the index
        // is looked up by ID. "Bass", for example, is child 0 but entry 6.
        const auto index = processor->valueTreeState.getParameter (order[i])->getParameterIndex();
        EXPECT_EQ ((float)child->getDoubleAttribute ("value"), expected[(size_t)index]);
    }

    // Restored into a fresh instance, that state sets all eleven.
    auto other = fromFactory();
    restore (*other, written);
    EXPECT_EQ (plainValues (*other), expected);
}

// A child that names a parameter but has no value resets it: "Bass" goes from 0.1 to its default
// 0.5 and "Tube" from 2 to 0. This differs from a parameter with no child at all, which keeps its
// current value.
TEST (StateChunk, ChildWithoutValueTakesTheDefaultAndIsSavedWithIt)
{
    auto processor = fromFactory();
    moveEverything (*processor);
    restore (*processor, chunkOf ("<OK><PARAM id=\"Bass\"/><PARAM id=\"Tube\"/></OK>"));
    EXPECT_EQ (processor->rawParameterValues[6]->load(), 0.5f);
    EXPECT_EQ (processor->rawParameterValues[3]->load(), 0.0f);

    const auto xml = xmlOf (stateOf (*processor));
    EXPECT_TRUE (xml.contains ("<OK><PARAM id=\"Bass\" value=\"0.5\"/><PARAM id=\"Tube\" value=\"0.0\"/>")) << xml;
}

TEST (StateChunk, RepeatedAttributesRestoreWhatTheNextStateSaves)
{
    struct Case
    {
        const char* xml;
        float input, bass; // expected plain values of "Input" and "Bass" (current 0.4 and 0.1)
    };

    // Among repeated attributes the first one counts: value 0.25 beats 0.75, and a child whose
    // first id is "Bass" sets "Bass" and leaves "Input" at 0.4. Among repeated children the last
    // one counts, so the final case ends at 0.75. The prefixed attribute doesn't displace the
    // plain value.
    const Case cases[] = {
        { R"(<OK><PARAM id="Input" value="0.25" value="0.75"/></OK>)", 0.25f, 0.1f },
        { R"(<OK><PARAM id="Input" id="Bass" value="0.25"/></OK>)", 0.25f, 0.1f },
        { R"(<OK><PARAM id="Bass" value="0.25" id="Input" value="0.75"/></OK>)", 0.4f, 0.25f },
        { R"(<OK><PARAM id="Input" value="0.25" base64:value="MC43NQ=="/></OK>)", 0.25f, 0.1f },
        { R"(<OK a="1" a="2"><PARAM id="Input" value="0.25"/><PARAM id="Input" value="0.75"/></OK>)", 0.75f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        auto processor = fromFactory();
        moveEverything (*processor);
        auto expected = plainValues (*processor);
        // Index 9 is "Input" and 6 is "Bass"; all other entries must stay as moveEverything left
        // them.
        expected[9] = c.input;
        expected[6] = c.bass;

        restore (*processor, chunkOf (c.xml));
        EXPECT_EQ (plainValues (*processor), expected);

        // Saving and reopening keeps the sound: the saved state restores the same values and
        // saves itself again unchanged.
        const auto saved = stateOf (*processor);
        auto reopened = fromFactory();
        restore (*reopened, saved);
        EXPECT_EQ (plainValues (*reopened), expected) << xmlOf (saved);
        EXPECT_EQ (stateOf (*reopened), saved);
    }
}

TEST (StateChunk, UnreadableValuesNeverLeaveTheRange)
{
    struct Case
    {
        const char* value;
        float bass; // expected plain value of "Bass" (current 0.1)
        float tube; // expected plain value of "Tube" (current 2)
    };

    // Three outcomes are told apart. Non-finite input keeps the current value, and 1e39 belongs
    // here because it exceeds the float maximum of about 3.4e38. Text without a number, such as
    // "abc", reads as 0 rather than as the default 0.5. Finite numbers are clamped to each
    // parameter's own range, so 7 gives 1 for "Bass" but 2 for "Tube", and -3 gives 0 for both.
    const Case cases[] = {
        { "nan", 0.1f, 2.0f },
        { "-nan", 0.1f, 2.0f },
        { "inf", 0.1f, 2.0f },
        { "-inf", 0.1f, 2.0f },
        { "1e39", 0.1f, 2.0f },
        { "abc", 0.0f, 0.0f },
        { "7", 1.0f, 2.0f },
        { "-3", 0.0f, 0.0f },
        // "0.8" as a choice index rounds to 1.
        { "0.8", 0.8f, 1.0f },
        { "", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        auto processor = fromFactory();
        moveEverything (*processor);
        const auto xmlText = juce::String ("<OK><PARAM id=\"Bass\" value=\"") + c.value +
                             "\"/><PARAM id=\"Tube\" value=\"" + c.value + "\"/></OK>";
        restore (*processor, chunkOf (xmlText));

        EXPECT_EQ (processor->rawParameterValues[6]->load(), c.bass);
        EXPECT_EQ (processor->rawParameterValues[3]->load(), c.tube);

        // Keeping the parameter in range isn't enough: the rejected text must not linger in the
        // saved state either. No parameter ID contains these letters, so a match can only come
        // from a value.
        const auto xml = xmlOf (stateOf (*processor));
        EXPECT_FALSE (xml.containsIgnoreCase ("nan")) << xml;
        EXPECT_FALSE (xml.containsIgnoreCase ("inf")) << xml;
    }
}

TEST (StateChunk, DeepOrHugeDocumentsAreRefused)
{
    auto processor = fromFactory();
    moveEverything (*processor);
    const auto before = plainValues (*processor);

    // Both documents carry 0.9 for "Bass", which is at 0.1, so applying even part of one would
    // show in the comparison at the end. The first has 200000 unclosed levels, enough to exhaust
    // the stack of a reader that recurses without a limit; the second is flat but has 302 tags.
    const auto deep = "<OK><PARAM id=\"Bass\" value=\"0.9\"/>" + juce::String::repeatedString ("<a>", 200000);
    restore (*processor, chunkOf (deep));

    const auto many = "<OK>" + juce::String::repeatedString ("<PARAM id=\"Bass\" value=\"0.9\"/>", 300) + "</OK>";
    restore (*processor, chunkOf (many));

    // Entities come only from a DTD, which would also let a document grow without bound.
    restore (*processor, chunkOf ("<!DOCTYPE OK [<!ENTITY a \"&a;&a;\">]><OK><PARAM id=\"Bass\" value=\"&a;\"/></OK>"));

    EXPECT_EQ (plainValues (*processor), before);
}

// One processor lives through all rounds, so each restore meets the state left by earlier ones.
// After every round the values must be in range and the state must still save as readable XML that
// agrees with them.
TEST (StateChunk, MutatedChunksNeverCrashOrLeaveTheRange)
{
    auto source = fromFactory();
    moveEverything (*source);
    const auto valid = stateOf (*source);
    const std::string fragments[] = { "nan", "inf",   "-",      "1e39", "<", "/>", "\"", "&", std::string (1, '\0'),
                                      "OK",  "PARAM", "value=", "id=" };
    const char* const values[] = { "nan", "-nan", "inf", "-1e39", "1e-45", "abc", "", "0x10", "2", "-0", "0.5" };

    // The fixed seed repeats the same sequence on each run, so the round number in a failure
    // message is enough to find the input again. Adding or removing a call to random() changes
    // everything after it.
    std::mt19937 random (20270101);
    auto processor = fromFactory();
    int restorable = 0;

    for (int round = 0; round < 3000; ++round)
    {
        // A valid document with some values replaced, then some bytes mutated.
        auto text = xmlOf (valid);
        for (int v = (int)(random() % 4); --v >= 0;)
        {
            // The search starts at a random position, so it finds nothing when no value attribute
            // follows; that pass then changes nothing.
            const auto start = text.indexOf ((int)(random() % (unsigned)text.length()), "value=\"");
            if (start >= 0)
            {
                // value=" is 7 characters long, so start + 7 is the first character of the value
                // and end its closing quote. Only the text between them is replaced, and since no
                // replacement contains a quote, the document stays well formed.
                const auto end = text.indexOfChar (start + 7, '"');
                text = text.substring (0, start + 7) + values[random() % std::size (values)] + text.substring (end);
            }
        }

        // Framed after the text edits, so the length field fits at this point. The mutations below
        // don't update it, which also exercises lengths that are too long or too short.
        auto chunk = chunkOf (text);
        auto* bytes = static_cast<char*> (chunk.getData());

        for (int m = (int)(random() % 4); --m >= 0;)
        {
            const auto at = (size_t)(random() % chunk.getSize());

            switch (random() % 4)
            {
            case 0:
                bytes[at] = (char)(random() % 256);
                break;
            case 1:
                // At least one byte has to remain, because the next mutation takes a random number
                // modulo the size. Resizing and inserting may move the storage, so bytes is
                // fetched again after both.
                chunk.setSize (std::max<size_t> (1, at));
                bytes = static_cast<char*> (chunk.getData());
                break;
            default:
            {
                const auto& fragment = fragments[random() % std::size (fragments)];
                // Insertion starts at offset 8 at the earliest, which keeps the header in place so
                // that more chunks get as far as the XML. Damage to the header comes from the
                // single-byte case.
                chunk.insert (fragment.data(), fragment.size(), std::max<size_t> (at, 8));
                bytes = static_cast<char*> (chunk.getData());
                break;
            }
            }
        }

        // Reads the same chunk with JUCE's own reader, only to count how many rounds still hold a
        // document with the expected root. It has no influence on the restore below.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()))
            restorable += xml->hasTagName ("OK") ? 1 : 0;

        processor->setStateInformation (chunk.getData(), (int)chunk.getSize());

        for (int i = 0; i < processor->numParameters; ++i)
        {
            const auto& range =
                processor->valueTreeState.getParameter (processor->parameterIds[i])->getNormalisableRange();
            const auto value = processor->rawParameterValues[i]->load();
            ASSERT_FALSE (std::isnan (value)) << "round " << round;
            ASSERT_GE (value, range.start) << "round " << round;
            ASSERT_LE (value, range.end) << "round " << round;
        }

        juce::MemoryBlock written;
        processor->getStateInformation (written);
        ASSERT_GT (written.getSize(), 9u);

        // Every child of a parameter carries its current value.
        const auto writtenXml = juce::parseXML (xmlOf (written));
        ASSERT_NE (writtenXml, nullptr) << "round " << round;
        for (const auto* child : writtenXml->getChildIterator())
        {
            if (auto* parameter = processor->valueTreeState.getParameter (child->getStringAttribute ("id")))
            {
                // The fallback of -1 keeps a missing value attribute from passing as a current
                // value of 0. Children with unknown IDs were skipped above, since they have no
                // parameter to compare with.
                ASSERT_EQ ((float)child->getDoubleAttribute ("value", -1.0),
                           processor->rawParameterValues[parameter->getParameterIndex()]->load())
                    << "round " << round << " " << xmlOf (written);
            }
        }
    }

    // Enough of them reach the restore for the loop to mean something.
    EXPECT_GT (restorable, 600);
}

TEST (StateChunk, DeepestAcceptedDocumentFitsASmallThreadStack)
{
    // Just under the tag limit (opening and closing tags count), all nested: read, converted, restored and written
    // again on a thread with a quarter of a megabyte of stack, less than hosts give their threads. AddressSanitizer's
    // red zones make every frame several times larger, so its build gives the thread a megabyte.
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t stackBytes = 1024 * 1024;
#else
    constexpr size_t stackBytes = 256 * 1024;
#endif
    // The results are plain members written by run() and read by the test only after the thread
    // has exited, so they need no lock. The checks stay on the test's own thread.
    struct Restorer : juce::Thread
    {
        Restorer()
            : juce::Thread ("restore", stackBytes)
        {
        }
        void run() override
        {
            auto processor = fromFactory();
            // Counts 253 tags: the root's two, one for "Bass", and 125 opening plus 125 closing
            // ones. Adding levels may push it over the limit, and the restore would then be
            // refused instead of testing the stack.
            const auto text = "<OK><PARAM id=\"Bass\" value=\"0.25\"/>" + juce::String::repeatedString ("<a>", 125) +
                              juce::String::repeatedString ("</a>", 125) + "</OK>";
            restore (*processor, chunkOf (text));
            bass = processor->rawParameterValues[6]->load();
            written = stateOf (*processor).getSize();
        }
        float bass = 0;
        size_t written = 0;
    } restorer;

    ASSERT_TRUE (restorer.startThread());
    ASSERT_TRUE (restorer.waitForThreadToExit (20000));
    EXPECT_EQ (restorer.bass, 0.25f);
    // Each nested level takes about 7 characters, <a> plus </a>. A state with only the eleven
    // parameters is roughly half of 875 bytes, so passing this shows that the nested elements were
    // kept and written back.
    EXPECT_GT (restorer.written, 125u * 7u);
}
