/*
 * Gives the base processor this product's parameters and factory programs, and opens its editor.
 * Construction adds nothing: createParameters and createPrograms are separate steps, and the
 * Input/Output link is made in the first of them, once both parameters exist. Parameter indices
 * tie the parts together, since a program row stores its values in index order.
 */
#include "processor/Lumora20CProcessor.h"

#include "editor/Lumora20CEditor.h"

#include "processor/ParameterText.h"

namespace QMA
{

namespace
{
    // Covers indices 0 to 10 without a gap. A program row with more values than this does not
    // compile, but a shorter one does, and its last parameters become 0.
    constexpr int numProductParameters = 11;
    constexpr int inputIndex = 9;
    constexpr int outputIndex = 10;

    struct FactoryProgram
    {
        const char* name;
        // A choice spreads its entries evenly over 0..1: for the three tubes, 0, 0.5 and 1 mean
        // Tube A, Tube B and Tube C.
        float values[numProductParameters]; // normalised, by parameter index
    };

    // Power, Phase, MicLine, Tube, Bias, Mix, Bass, Mid, Treble, Input, "Output  "
    constexpr FactoryProgram factoryPrograms[] = {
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

Lumora20CProcessor::Lumora20CProcessor() = default;

Lumora20CProcessor::~Lumora20CProcessor()
{
    // The link listens to the value-tree state, so it goes before anything it refers to.
    delete parameterLink;
    parameterLink = nullptr;

    // Deleting null does nothing, so a processor that never received a DSP object is destroyed the
    // same way.
    delete dsp;
    dsp = nullptr;
}

juce::AudioProcessorEditor* Lumora20CProcessor::createEditor()
{
    return new Lumora20CEditor (*this);
}

void Lumora20CProcessor::createParameters()
{
    addChoiceParameter (0, "Power", { "Off", "On" }, 1);
    addChoiceParameter (1, "Phase", { "Out", "In" }, 1);
    addChoiceParameter (2, "MicLine", { "Mic", "Line" }, 1);
    addChoiceParameter (3, "Tube", { "Tube A", "Tube B", "Tube C" }, 0);
    addChoiceParameter (4, "Bias", { "Low", "High" }, 1);
    addFloatParameter (5, "Mix", 1.0f, mixValueToText, valueFromText, false);
    // The middle of the scale is no boost or cut: 0.5 * 24 - 12 = 0, shown as "0.00 dB".
    addFloatParameter (6, "Bass", 0.5f, eqValueToText, valueFromText, false);
    addFloatParameter (7, "Mid", 0.5f, eqValueToText, valueFromText, false);
    addFloatParameter (8, "Treble", 0.5f, eqValueToText, valueFromText, false);
    addFloatParameter (inputIndex, "Input", 0.5f, gainValueToText, valueFromText, true);
    // The two trailing spaces belong to the id; a lookup without them does not find this
    // parameter.
    addFloatParameter (outputIndex, "Output  ", 0.5f, gainValueToText, valueFromText, true);

    // Comes after both parameters because the link reads their current values when it is built.
    // While it is enabled in its initial mode, Input going from 0.5 to 0.7 takes Output from 0.5
    // to 0.3.
    parameterLink = new ParameterLink (valueTreeState, parameterIds[inputIndex], parameterIds[outputIndex]);
}

void Lumora20CProcessor::createPrograms()
{
    for (const auto& factoryProgram : factoryPrograms)
    {
        // Rows are appended to what the table already holds, and those that no longer fit are
        // dropped.
        if (numPrograms >= maxPrograms)
            break;

        auto& program = programs[numPrograms];
        program.number = numPrograms;
        program.name = factoryProgram.name;
        program.numValues = numProductParameters;

        for (int i = 0; i < numProductParameters; ++i)
            program.normalisedValues[i] = factoryProgram.values[i];

        ++numPrograms;
    }
}

} // namespace QMA
