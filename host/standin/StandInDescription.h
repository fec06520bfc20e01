#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace QMA
{
/** What the host learns about the plug-in before it inserts it, built the way JUCE's AAX
    wrapper builds it: from the build configuration and from a temporary instance. */
class StandInDescription
{
public:
    /** Component property numbers as the host knows them. */
    enum PropertyId : int
    {
        manufacturerId = 11,
        productId = 12,
        nativePluginId = 13,
        audioSuitePluginId = 14,
        inputStemFormat = 51,
        outputStemFormat = 52,
        canBypass = 60,
        usesClientGui = 151,
        multiMonoSupport = 304,
        observesTransportState = 309
    };

    struct Property
    {
        int id;
        juce::int32 value;
    };

    /** One supported pair of main input and main output formats. */
    struct Component
    {
        juce::int32 inputStem = 0;
        juce::int32 outputStem = 0;
        juce::AudioProcessor::BusesLayout layout;
        std::vector<Property> properties;

        /** The value of a property; fallback when the component does not carry it. */
        juce::int32 getProperty (int id, juce::int32 fallback = -1) const;
        bool hasProperty (int id) const;
    };

    juce::StringArray names; // deduplicated: the configured name first, then the processor's
    juce::String maker;
    juce::String version;
    int versionCode = 0;
    juce::String effectIdentifier;
    juce::String packageName;
    juce::String packageDescription;
    juce::uint32 category = 0;
    juce::int32 manufacturerCode = 0;
    juce::int32 productCode = 0;
    juce::int32 chunkType = 0;
    bool acceptsMidi = false;
    bool producesMidi = false;
    bool hasEditor = false;
    bool hasOwnBypassParameter = false;
    int numMeters = 0; // parameters whose category makes them meters for the host
    std::vector<Component> components;

    /** Builds the description from a temporary instance made by createPluginFilter. */
    static StandInDescription create();

    /** Builds it from a given processor; its bus layout is left as it was. */
    static StandInDescription createFor (juce::AudioProcessor& processor);

    /** The full buses layout for a pair of main formats, or false when the processor refuses
        it, the way the wrapper asks the processor's layout check. */
    static bool fullLayoutFromMainLayout (const juce::AudioProcessor& processor, const juce::AudioChannelSet& mainInput,
                                          const juce::AudioChannelSet& mainOutput,
                                          juce::AudioProcessor::BusesLayout& fullLayout);

    /** Four printable characters for a code such as 'Qmab'; hex when it is not printable. */
    static juce::String fourCharCode (juce::int32 code);

    /** The chunk type under which the host stores the state. */
    static constexpr juce::int32 juceChunkType = 0x6a756365; // 'juce'
};
} // namespace QMA
