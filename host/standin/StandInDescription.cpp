/*
 * Works out what a host would be told about the plug-in: its identity, taken from the JucePlugin
 * macros, and a component for each pair of main input and output formats that the processor
 * accepts. createFor goes through the pairs, and fullLayoutFromMainLayout decides on each by
 * fitting the main buses and then asking the processor about the result. Layouts are tried on
 * local copies, so the processor's own buses are not switched.
 */
#include "standin/StandInDescription.h"

#include "standin/StemFormat.h"

#include <memory>

// Declared outside QMA because the plug-in defines this function in the global namespace; a
// declaration inside would name a different function and fail to link.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace QMA
{
// The first match wins if an id occurs twice. A stored value can equal fallback, so use
// hasProperty to learn whether the id is there at all.
juce::int32 StandInDescription::Component::getProperty (int id, juce::int32 fallback) const
{
    for (const auto& property : properties)
        if (property.id == id)
            return property.value;
    return fallback;
}

bool StandInDescription::Component::hasProperty (int id) const
{
    for (const auto& property : properties)
        if (property.id == id)
            return true;
    return false;
}

StandInDescription StandInDescription::create()
{
    // The instance is needed only while createFor questions it, and is deleted on return.
    std::unique_ptr<juce::AudioProcessor> temporary (createPluginFilter());
    return createFor (*temporary);
}

namespace
{
    // Starts from the default formats and not the current ones, so the outcome does not depend on
    // how the processor was last set up. Buses that are off by default are included as well.
    juce::AudioProcessor::BusesLayout defaultLayoutWithAllBuses (const juce::AudioProcessor& processor)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const bool isInput : { true, false })
        {
            auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
            for (int i = 0; i < processor.getBusCount (isInput); ++i)
                if (auto* bus = processor.getBus (isInput, i))
                    buses.add (bus->getDefaultLayout());
        }
        return layout;
    }

    bool hostSupports (juce::int32 stemFormat)
    {
        // No host is asked here: a host that says nothing takes the first formats only.
        return StemFormat::indexOf (stemFormat) <= StemFormat::highestIndexWithoutHostInfo;
    }
} // namespace

// isLayoutSupported may change other buses in current to make the asked format fit. Take a
// processor that needs equal input and output, asked for mono in and stereo out: mono fits the
// input, then fitting stereo to the output can turn the input to stereo, and the comparison
// afterwards rejects the pair. The output is fitted last, so it needs no such check. A side
// without buses is not checked.
bool StandInDescription::fullLayoutFromMainLayout (const juce::AudioProcessor& processor,
                                                   const juce::AudioChannelSet& mainInput,
                                                   const juce::AudioChannelSet& mainOutput,
                                                   juce::AudioProcessor::BusesLayout& fullLayout)
{
    auto current = defaultLayoutWithAllBuses (processor);

    if (auto* bus = processor.getBus (true, 0))
        if (!bus->isLayoutSupported (mainInput, &current))
            return false;

    if (auto* bus = processor.getBus (false, 0))
        if (!bus->isLayoutSupported (mainOutput, &current))
            return false;

    // Fitting the output may have moved the input away from the asked format.
    if (processor.getBusCount (true) > 0 && current.inputBuses.getReference (0) != mainInput)
        return false;

    // Only the main buses take part; any further bus is switched off.
    auto onlyMains = current;
    // Starts at 1 to leave the main bus alone. Further buses are disabled and not removed, because
    // a layout must have as many buses as the processor to be supported.
    for (int i = 1; i < onlyMains.inputBuses.size(); ++i)
        onlyMains.inputBuses.getReference (i) = juce::AudioChannelSet::disabled();
    for (int i = 1; i < onlyMains.outputBuses.size(); ++i)
        onlyMains.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    if (!processor.checkBusesLayoutSupported (onlyMains))
        return false;

    // Written only on success; after a false return the caller's layout is untouched.
    fullLayout = onlyMains;
    return true;
}

StandInDescription StandInDescription::createFor (juce::AudioProcessor& processor)
{
    StandInDescription d;

    d.names.add (JucePlugin_Name);
    d.names.addArray (processor.getAlternateDisplayNames());
    // The comparison is case-sensitive and keeps the first of equal names, so JucePlugin_Name
    // stays at the front.
    d.names.removeDuplicates (false);

    d.maker = JucePlugin_Manufacturer;
    d.version = JucePlugin_VersionString;
    d.versionCode = JucePlugin_VersionCode;
    d.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
    d.packageName = JucePlugin_Name;
    d.packageDescription = JucePlugin_Desc;
    d.category = (juce::uint32)JucePlugin_AAXCategory;
    d.manufacturerCode = (juce::int32)JucePlugin_AAXManufacturerCode;
    d.productCode = (juce::int32)JucePlugin_AAXProductId;
    d.chunkType = juceChunkType;
    d.acceptsMidi = processor.acceptsMidi();
    d.producesMidi = processor.producesMidi();
    d.hasEditor = processor.hasEditor();
    d.hasOwnBypassParameter = processor.getBypassParameter() != nullptr;

    // Meter categories have 2 in their upper half.
    for (auto* parameter : processor.getParameters())
        if (((juce::uint32)parameter->getCategory() >> 16) == 2)
            ++d.numMeters;

    const bool hasInputs = processor.getBusCount (true) > 0;
    const bool hasOutputs = processor.getBusCount (false) > 0;
    // A side without buses still needs one entry, or the nested loops would yield no components
    // for a plug-in that has only outputs or only inputs.
    const std::vector<juce::int32> noFormat{ StemFormat::none };
    const auto& inputFormats = hasInputs ? StemFormat::all() : noFormat;
    const auto& outputFormats = hasOutputs ? StemFormat::all() : noFormat;

    for (const auto in : inputFormats)
    {
        for (const auto out : outputFormats)
        {
            if (!hostSupports (in) || !hostSupports (out))
                continue;

            juce::AudioProcessor::BusesLayout layout;
            if (!fullLayoutFromMainLayout (processor, StemFormat::toChannelSet (in), StemFormat::toChannelSet (out),
                                           layout))
                continue;

            const auto inSet = layout.getMainInputChannelSet();
            const auto outSet = layout.getMainOutputChannelSet();

            Component c;
            // The stems are read back from the accepted layout, so they always agree with the
            // layout stored beside them and with the sets used for the plug-in ids below.
            c.inputStem = StemFormat::fromChannelSet (inSet);
            c.outputStem = StemFormat::fromChannelSet (outSet);
            c.layout = layout;
            // The two Disable macros are turned round here, since the properties say what is
            // allowed. usesClientGui is 1 only when the processor has no editor of its own.
            c.properties = {
                { manufacturerId, d.manufacturerCode },
                { productId, d.productCode },
                { canBypass, JucePlugin_AAXDisableBypass ? 0 : 1 },
                { inputStemFormat, c.inputStem },
                { outputStemFormat, c.outputStem },
                { nativePluginId, processor.getAAXPluginIDForMainBusConfig (inSet, outSet, false) },
                { audioSuitePluginId, processor.getAAXPluginIDForMainBusConfig (inSet, outSet, true) },
                { multiMonoSupport, JucePlugin_AAXDisableMultiMono ? 0 : 1 },
                // Newer wrappers state these two themselves; JUCE 7.0.5 leaves them out.
                { observesTransportState, 1 },
                { usesClientGui, processor.hasEditor() ? 0 : 1 },
            };
            d.components.push_back (std::move (c));
        }
    }

    return d;
}

// Reads the code from its highest byte down: 0x4c756d61 gives 4c, 75, 6d, 61 and so "Luma". One
// byte outside printable ASCII turns the whole result into hex, so 0 gives "0x00000000" and never
// a half-readable text.
juce::String StandInDescription::fourCharCode (juce::int32 code)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // The cast to unsigned keeps the shift from copying the sign bit. Bytes from 0x80 up fail
        // the test below whether char is signed or not: they are either negative or above 0x7e.
        const auto c = (char)((juce::uint32)code >> shift & 0xff);
        if (c < 0x20 || c > 0x7e)
            return "0x" + juce::String::toHexString (code).paddedLeft ('0', 8);
        text += juce::String::charToString ((juce::juce_wchar) (juce::uint8)c);
    }
    return text;
}
} // namespace QMA
