#pragma once

#include "processor/BaseProcessor.h"
#include "processor/ParameterLink.h"

namespace QMA
{

/** The product processor: eleven parameters, thirteen factory programs and the Input/Output
    link. The factory (createPluginFilter) attaches the DSP object and completes it. */
class Lumora20CProcessor : public BaseProcessor
{
public:
    Lumora20CProcessor();
    ~Lumora20CProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    void createParameters() override;
    void createPrograms() override;

    ParameterLink* parameterLink = nullptr; // owned; joins "Input" and "Output  "

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lumora20CProcessor)
};

} // namespace QMA
