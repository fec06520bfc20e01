#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
/** The bundle folder (name ending in suffix) that holds the binary folder, or an empty File. */
juce::File findBundle (const char* binaryFolder, const char* suffix)
{
    for (auto f = juce::File (binaryFolder); f != f.getParentDirectory(); f = f.getParentDirectory())
        if (f.getFileName().endsWith (suffix))
            return f;
    return {};
}

struct Format
{
    const char* name;
    const char* binaryFolder;
    const char* suffix;
};

void PrintTo (const Format& format, std::ostream* os)
{
    *os << format.name;
}

const Format formats[] = { { "VST3", LUMORA_VST3_BINARY_DIR, ".vst3" }, { "LV2", LUMORA_LV2_BINARY_DIR, ".lv2" } };

/** One built bundle, loaded as a host loads it: scan, then create instances. */
class PluginLoad : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        manager.addFormat (new juce::VST3PluginFormat());
        manager.addFormat (new juce::LV2PluginFormat());

        const auto bundle = findBundle (GetParam().binaryFolder, GetParam().suffix);
        ASSERT_TRUE (bundle.isDirectory()) << GetParam().binaryFolder;

        juce::AudioPluginFormat* format = nullptr;
        for (auto* f : manager.getFormats())
            if (f->getName() == GetParam().name)
                format = f;
        ASSERT_NE (format, nullptr);

        // An LV2 host finds plug-ins by URI among the bundles on its search path; a VST3 host
        // opens the bundle itself.
        juce::String identifier = bundle.getFullPathName();
        if (juce::String (GetParam().name) == "LV2")
        {
            format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false,
                                           false);
            identifier = LUMORA_LV2_URI;
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        ASSERT_EQ (found.size(), 1) << "in " << bundle.getFullPathName();
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = manager.createPluginInstance (description, 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager manager;
    juce::PluginDescription description;
};

const struct
{
    const char* name;
    const char* defaultText;
} expected[] = {
    { "Power", "On" },       { "Phase", "In" },   { "MicLine", "Line" }, { "Tube", "Tube A" },
    { "Bias", "High" },      { "Mix", "100. %" }, { "Bass", "0.00 dB" }, { "Mid", "0.00 dB" },
    { "Treble", "0.00 dB" }, { "Input", "0.0" },  { "Output  ", "0.0" },
};

/** The product's eleven parameters of a hosted instance, found by their exact names (the host
    may add a bypass parameter of its own and may list them in its own order). */
std::vector<juce::AudioProcessorParameter*> productParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (const auto& e : expected)
    {
        juce::AudioProcessorParameter* match = nullptr;
        for (auto* p : instance.getParameters())
            if (p->getName (100) == e.name)
                match = p;
        result.push_back (match);
    }
    return result;
}

/** Prepares and runs one silent block: some formats hand parameter changes, state and latency
    across only with processing; then lets the message loop deliver what the plug-in announced. */
void runBlock (juce::AudioPluginInstance& instance)
{
    if (instance.getSampleRate() <= 0.0 || instance.getBlockSize() != 512)
    {
        instance.setPlayConfigDetails (2, 2, 44100.0, 512);
        instance.prepareToPlay (44100.0, 512);
    }
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

bool isVst3()
{
    return juce::String (::testing::TestWithParam<Format>::GetParam().name) == "VST3";
}
} // namespace

TEST_P (PluginLoad, NameParametersInOrderAndTheirTexts)
{
    EXPECT_EQ (description.name, "Lumora-20C");
    EXPECT_EQ (description.manufacturerName, "Quillmere Audio");
    EXPECT_FALSE (description.isInstrument);

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Lumora-20C");

    const auto parameters = productParameters (*instance);
    for (size_t i = 0; i < parameters.size(); ++i)
        ASSERT_NE (parameters[i], nullptr) << "no parameter named \"" << expected[i].name << "\"";

    if (isVst3())
    {
        // The plug-in's own order, with any host parameter after it.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ (instance->getParameters()[i], parameters[(size_t)i]) << expected[i].name;
    }
    else
    {
        // JUCE's LV2 host lists parameters by URI; the order the plug-in gives is the bundle's.
        const auto ttl = findBundle (LUMORA_LV2_BINARY_DIR, ".lv2").getChildFile ("dsp.ttl").loadFileAsString();
        int last = -1;
        for (const auto& e : expected)
        {
            const int at = ttl.indexOf ("rdfs:label \"" + juce::String (e.name) + "\" ;");
            EXPECT_GT (at, last) << e.name;
            last = at;
        }
    }

    // The value texts are the plug-in's own; LV2 carries only the choice labels, so its knobs
    // show bare numbers.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (isVst3() || parameters[i]->isDiscrete())
        {
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expected[i].defaultText) << expected[i].name;
        }
    }

    // JUCE 7.0.5's LV2 export gives a three-way choice the range 0..2 but scale points at 0, 0.5
    // and 1, so an LV2 host labels a middle choice wrongly; only the ends are checked there.
    const struct
    {
        size_t index;
        float normalised;
        const char* text;
        bool checkInLv2;
    } moved[] = { { 0, 0.0f, "Off", true },      { 3, 0.0f, "Tube A", true }, { 3, 0.5f, "Tube B", false },
                  { 3, 1.0f, "Tube C", true },   { 4, 0.0f, "Low", true },    { 5, 0.5f, "50.0 %", false },
                  { 6, 0.0f, "-12. dB", false }, { 9, 0.25f, "-7.", false },  { 10, 1.0f, "15.", false } };
    for (const auto& m : moved)
    {
        if (isVst3() || m.checkInLv2)
        {
            EXPECT_EQ (parameters[m.index]->getText (m.normalised, 100), m.text) << expected[m.index].name;
        }
    }
}

// The version and the maker's address as the bundle gives them to a host: the VST3 factory's
// plain address and version; the LV2 description's revision and a mailto: URI (a bare address
// would be read as a file inside the bundle).
TEST_P (PluginLoad, MetadataCarriesTheProjectVersionAndTheMakersAddress)
{
    if (isVst3())
    {
        EXPECT_EQ (description.version, LUMORA_PROJECT_VERSION);
        return;
    }

    const auto ttl = findBundle (LUMORA_LV2_BINARY_DIR, ".lv2").getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (ttl.contains ("\t\tdoap:revision \"" LUMORA_PROJECT_VERSION "\" ;\n")) << ttl;
    const auto version = juce::StringArray::fromTokens (LUMORA_PROJECT_VERSION, ".", "");
    EXPECT_TRUE (ttl.contains ("\tlv2:minorVersion " + version[1] + " ;\n\tlv2:microVersion " + version[2] + " ;\n"));
    EXPECT_TRUE (ttl.contains ("\t\tfoaf:mbox <mailto:" LUMORA_SUPPORT_EMAIL "> ;\n")) << ttl;
}

TEST_P (PluginLoad, ReportsItsLatencyAfterPreparation)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    runBlock (*instance);

    // The plug-in may announce the change through its message thread.
    for (int wait = 0; wait < 100 && instance->getLatencySamples() != 32; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (instance->getLatencySamples(), 32);
    instance->releaseResources();
}

TEST_P (PluginLoad, StateRoundTripsIntoASecondInstance)
{
    auto first = create();
    auto second = create();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    runBlock (*first);
    runBlock (*second);

    const float values[] = { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.3f, 0.1f, 0.9f, 0.25f, 0.6f, 0.75f };
    const auto parameters = productParameters (*first);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        ASSERT_NE (parameters[i], nullptr);
        parameters[i]->setValueNotifyingHost (values[i]);
    }
    runBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int)state.getSize());
    runBlock (*second);

    const auto restored = productParameters (*second);
    for (size_t i = 0; i < restored.size(); ++i)
    {
        ASSERT_NE (restored[i], nullptr);
        EXPECT_NEAR (restored[i]->getValue(), values[i], 1.0e-6f) << expected[i].name;
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), parameters[i]->getCurrentValueAsText()) << expected[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginLoad, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<Format>& bundle)
                          { return std::string (bundle.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
