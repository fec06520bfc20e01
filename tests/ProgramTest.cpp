/*
 * Compares the processor's program table, and the calls a host uses to pick from it, with a second
 * copy of the values kept here. Tests that need a change to take effect at once run a block first,
 * because a fresh processor drops the first program change it gets before any block. The last test
 * leaves that block out to cover the dropping itself, then shows that a later preparation does not
 * bring it back.
 */
#include <gtest/gtest.h>

#include "tests/support/GestureCounter.h"
#include "tests/support/ProcessorFactory.h"
#include "tests/support/RecordingProcessor.h"

using namespace LumoraTests;

namespace
{
// Values stand in the order of the processor's parameter list: values[i] is compared with
// getParameters()[i], so a reordered parameter needs its column moved too.
struct ProgramRow
{
    const char* name;
    float values[11];
};

// Power, Phase, MicLine, Tube, Bias, Mix, Bass, Mid, Treble, Input, "Output  " (normalised)
const ProgramRow programRows[] = {
    { "Default", { 1, 0, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
    { "Dense Vocals", { 1, 1, 0, 0, 0, 1, 0.67168f, 0.509063f, 0.675234f, 0.171016f, 0.839516f } },
    { "VintageVocals", { 1, 1, 0, 0.5f, 0, 1, 0.337715f, 0.821289f, 0.164473f, 1, 0.501997f } },
    { "Harsh Vocals", { 1, 1, 0, 0, 1, 1, 0.343164f, 0.340879f, 0.675234f, 0.687187f, 0.324829f } },
    { "Brass On Top", { 1, 1, 0, 0.5f, 1, 1, 0.16102f, 0.664863f, 0.670859f, 0.832813f, 0.164941f } },
    { "Smooth Organ", { 1, 1, 1, 1, 1, 1, 0.340996f, 0.358906f, 0.670859f, 0.832129f, 0.33582f } },
    { "Screamy Rhodes", { 1, 1, 0, 0, 1, 1, 0.5f, 0.358906f, 0.5f, 0.832129f, 0.33582f } },
    { "Fresh Drums", { 1, 1, 0, 0.5f, 0, 1, 0.67168f, 0.509063f, 0.838105f, 0.837637f, 0.324165f } },
    { "Crushed Drums", { 1, 1, 1, 1, 1, 1, 0.501465f, 0.341172f, 0.354824f, 0.174766f, 0.834629f } },
    { "Grumpy Bass", { 1, 1, 0, 0.5f, 1, 1, 0.672428f, 0.357022f, 0.66564f, 0.83482f, 0.169673f } },
    { "Hitville Bass", { 1, 1, 1, 1, 1, 1, 0.664121f, 0.674054f, 0.174038f, 0.500328f, 0.502759f } },
    { "Buss Heating", { 1, 1, 1, 1, 1, 1, 0.410566f, 0.418691f, 0.753789f, 0.346504f, 0.666465f } },
    { "Buss Revival", { 1, 1, 1, 0.5f, 1, 1, 0.68416f, 0.34543f, 0.66582f, 0.830918f, 0.164824f } },
};

} // namespace

// Walks the table twice over: the stored rows, and the parameters after each row has been
// selected.
TEST (Program, TableAndApplication)
{
    Recorded r;
    ASSERT_EQ (r.processor->getNumPrograms(), 13);
    r.processOneBlock(); // clears the flag that drops the first program change

    // Made before the first change, so it listens through all thirteen.
    GestureCounter counter (r.processor->getParameters());

    // The table has more slots than programs: slots 0 to 12 are filled, and 13 to 31 must keep an
    // empty name.
    for (int slot = 0; slot < 32; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& program = r.processor->programs[slot];

        if (slot >= 13)
        {
            EXPECT_EQ (program.name, "");
            continue;
        }

        const auto& row = programRows[slot];
        EXPECT_EQ (program.number, slot);
        EXPECT_EQ (program.name, row.name);
        EXPECT_EQ (r.processor->getProgramName (slot), row.name);
        // Stops here on a wrong count, since the inner loop reads eleven values.
        ASSERT_EQ (program.numValues, 11);

        r.processor->setCurrentProgram (slot);
        EXPECT_EQ (r.processor->getCurrentProgram(), slot);

        for (int i = 0; i < 11; ++i)
        {
            SCOPED_TRACE (i);
            // Compared exactly: a value must come back from the parameter as the very float stored
            // in the table, with no rounding on the way.
            EXPECT_EQ (program.normalisedValues[i], row.values[i]);
            EXPECT_EQ (r.processor->getParameters()[i]->getValue(), row.values[i]);
        }
    }

    // Loading a program must set values without opening or closing a change gesture.
    EXPECT_EQ (counter.begins + counter.ends, 0);
}

// Follows slot 5 from normalised values to what the next block sends. Tube is stored as 1 and
// arrives as 2.0, the last of its positions, while the knobs arrive unchanged. Only parameters
// whose value differs from what was last sent appear.
TEST (Program, SmoothOrganReachesTheDspAsPlainValues)
{
    Recorded r;
    r.processor->prepareToPlay (48000.0, 512);
    r.processOneBlock();
    r.processor->setCurrentProgram (5);

    EXPECT_EQ (r.parameter ("Tube").getCurrentValueAsText(), "Tube C");
    EXPECT_EQ (r.parameter ("MicLine").getCurrentValueAsText(), "Line");

    // Cleared after the program change, so the list holds just what the following block sends.
    r.calls.clear();
    r.processOneBlock();
    // Power, Phase, MicLine and Bias are already at their defaults; Mix too.
    const std::vector<std::pair<int, float>> expected{
        { 3, 2.0f }, { 6, 0.340996f }, { 7, 0.358906f }, { 8, 0.670859f }, { 9, 0.832129f }, { 10, 0.33582f },
    };
    EXPECT_EQ (r.sent(), expected);
}

// Indexes outside 0 to 12 go to the nearest end: 99 reads slot 12 and -4 reads slot 0.
TEST (Program, IndexesAreClamped)
{
    Recorded r;
    r.processOneBlock();

    const std::pair<int, const char*> names[] = {
        { 0, "Default" }, { 12, "Buss Revival" }, { 99, "Buss Revival" }, { -4, "Default" }
    };
    for (const auto& [index, name] : names)
        EXPECT_EQ (r.processor->getProgramName (index), name);

    // 20 becomes 12, and the Output value of the last row shows that the row was applied, not just
    // the index stored.
    r.processor->setCurrentProgram (20);
    EXPECT_EQ (r.processor->getCurrentProgram(), 12);
    EXPECT_FLOAT_EQ (r.parameter ("Output  ").getValue(), 0.164824f);

    // The last row has Phase at 1, so "Out" can only come from applying slot 0.
    r.processor->setCurrentProgram (-1);
    EXPECT_EQ (r.processor->getCurrentProgram(), 0);
    EXPECT_EQ (r.parameter ("Phase").getCurrentValueAsText(), "Out");
}

// With no programs there is no slot to clamp to. The block comes first so that the change is not
// simply dropped by the flag, which would hide this case.
TEST (Program, EmptyTableChangesNothing)
{
    Recorded r;
    r.processor->numPrograms = 0;
    r.processOneBlock();
    r.processor->setCurrentProgram (3);
    EXPECT_EQ (r.processor->getCurrentProgram(), 0);
    EXPECT_EQ (r.processor->getProgramName (0), "");
}

// Dropping a change uses up the flag: the same request made again, with no block between, is
// applied.
TEST (Program, FirstChangeBeforeAnyBlockIsDropped)
{
    struct When
    {
        const char* what;
        bool prepare;
    };

    for (const auto& when : { When{ "after construction", false }, When{ "after the first preparation", true } })
    {
        SCOPED_TRACE (when.what);
        Recorded r;

        if (when.prepare)
            r.processor->prepareToPlay (44100.0, 256);

        ASSERT_TRUE (r.processor->ignoreNextProgramChange.load());
        EXPECT_EQ (r.processor->getProgramName (2), "VintageVocals"); // answers while the flag is set

        r.processor->setCurrentProgram (2);
        EXPECT_EQ (r.processor->getCurrentProgram(), 0);
        // Still the starting value; slot 2 would have set Input to 1.
        EXPECT_EQ (r.parameter ("Input").getValue(), 0.5f);
        EXPECT_FALSE (r.processor->ignoreNextProgramChange.load());

        r.processor->setCurrentProgram (2);
        EXPECT_EQ (r.processor->getCurrentProgram(), 2);
        EXPECT_EQ (r.parameter ("Input").getValue(), 1.0f);
        EXPECT_FLOAT_EQ (r.parameter ("Output  ").getValue(), 0.501997f);
    }

    // A later preparation does not set the flag again.
    Recorded r;
    // The block clears the flag, so slot 4 is applied straight after the second preparation, even
    // at a new sample rate.
    r.processor->prepareToPlay (44100.0, 256);
    r.processOneBlock();
    r.processor->prepareToPlay (48000.0, 256);
    r.processor->setCurrentProgram (4);
    EXPECT_EQ (r.processor->getCurrentProgram(), 4);
}
