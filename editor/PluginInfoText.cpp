/*
 * Collects the facts for the information box and lays them out as text in two separate steps.
 * gather() does the asking of JUCE, the product constants and the processor; build() works from
 * the filled-in Facts alone, so the same facts give the same text.
 */
#include "editor/PluginInfoText.h"

#include "ProductInfo.h"
#include "editor/PresetDump.h"
#include "processor/BaseProcessor.h"

namespace QMA
{
PluginInfoText::Facts PluginInfoText::gather (const BaseProcessor& processor)
{
    Facts facts;
    facts.productName = ProductInfo::productName;
    facts.version = ProductInfo::versionString;
    facts.buildNumber = ProductInfo::buildNumber;
    facts.format = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    facts.osName = juce::SystemStats::getOperatingSystemName();
    facts.cpuModel = juce::SystemStats::getCpuModel();
    facts.cpuVendor = juce::SystemStats::getCpuVendor();
    facts.hostDescription = juce::PluginHostType().getHostDescription();
    // Each figure is loaded on its own, so a preparation running meanwhile can leave old and new
    // values side by side.
    facts.numInputChannels = processor.lastNumInputChannels.load();
    facts.numOutputChannels = processor.lastNumOutputChannels.load();
    facts.blockSize = processor.lastBlockSize.load();
    facts.sampleRate = processor.lastSampleRate.load();
    return facts;
}

juce::String PluginInfoText::build (const Facts& facts)
{
    // Two inputs and two outputs read "2-2", and a rate of 44100.0 reads "44100 Hz"; a fraction of
    // a hertz is cut off, not rounded.
    return "Plugin: " + facts.productName                                                    //
           + "\nVersion: " + facts.version + " BUILD " + facts.buildNumber                   //
           + "\nFormat: " + facts.format                                                     //
           + "\n\nOS: " + facts.osName + " (" + facts.cpuModel + " " + facts.cpuVendor + ")" //
           + "\n\nHost: " + facts.hostDescription                                            //
           + "\n\nChannel Config: " + juce::String (facts.numInputChannels) + "-"            //
           + juce::String (facts.numOutputChannels)                                          //
           + "\nBlocksize: " + juce::String (facts.blockSize) + " Samples"                   //
           + "\nSamplerate: " + juce::String (PresetDump::truncateToInt (facts.sampleRate)) + " Hz";
}

} // namespace QMA
