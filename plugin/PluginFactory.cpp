#include "dsp/Lumora20CDsp.h"
#include "processor/Lumora20CProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new QMA::Lumora20CProcessor();
    processor->dsp = new QMA::Lumora20CDsp();
    processor->createParameters();
    // The value-tree state requires every parameter before it gets its tree.
    processor->valueTreeState.state = juce::ValueTree ("OK");
    processor->createPrograms();
    return processor;
}
