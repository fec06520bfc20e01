#include "standin/StandInDescription.h"
#include "standin/StandInWrapper.h"
#include "standin/StemFormat.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/GestureCounter.h"
#include "tests/support/RecordingGainProcessor.h"

using LumoraTests::RecordingGainProcessor;
using QMA::StandInDescription;
using QMA::StandInWrapper;
using QMA::StemFormat;

namespace
{
// Puts the first character in the highest byte, so code ("juce") is 0x6a756365. The cast through
// juce::uint8 keeps a negative char from spreading its sign bit over the other bytes, and the
// array size of 5 admits four characters and the terminator.
constexpr juce::int32 code (const char (&c)[5])
{
    return (juce::int32) ((juce::uint32) (juce::uint8)c[0] << 24 | (juce::uint32) (juce::uint8)c[1] << 16 |
                          (juce::uint32) (juce::uint8)c[2] << 8 | (juce::uint32) (juce::uint8)c[3]);
}

void expectProductComponents (const StandInDescription& d)
{
    // A fatal failure returns from this helper alone; it keeps the loop below from indexing
    // components that are not there.
    ASSERT_EQ (d.components.size(), 2u);
    struct Expected
    {
        juce::int32 stem;
        juce::int32 nativeId, audioSuiteId;
    };
    // The third letter of an ID follows the input format and the fourth the output format: b for
    // mono, c for stereo.
    const Expected expected[] = { { StemFormat::mono, code ("jcbb"), code ("jybb") },
                                  { StemFormat::stereo, code ("jccc"), code ("jycc") } };

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& c = d.components[i];
        const std::pair<int, juce::int32> properties[] = {
            { StandInDescription::manufacturerId, code ("Qmab") },
            { StandInDescription::productId, code ("Lu20") },
            { StandInDescription::nativePluginId, expected[i].nativeId },
            { StandInDescription::audioSuitePluginId, expected[i].audioSuiteId },
            { StandInDescription::inputStemFormat, expected[i].stem },
            { StandInDescription::outputStemFormat, expected[i].stem },
            { StandInDescription::canBypass, 1 },
            { StandInDescription::usesClientGui, 0 },
            { StandInDescription::multiMonoSupport, 1 },
            { StandInDescription::observesTransportState, 1 },
        };
        for (const auto& [id, value] : properties)
            EXPECT_EQ (c.getProperty (id), value) << "property " << id;
        // Ten properties are listed, so a component that gains an eleventh fails here even when
        // the listed ones still match.
        EXPECT_EQ (c.properties.size(), std::size (properties));
    }
}

/** Host-side buffers: separate input and output arrays, as the host hands them over. */
template <typename FloatType> struct HostBuffers
{
    HostBuffers (int channels, int samples)
        : in (channels, samples)
        , out (channels, samples)
    {
    }

    void fill (std::mt19937& random, int numSamples)
    {
        // Samples are drawn as float even for double buffers. Just the first numSamples of a
        // channel are written, so the count must not exceed the size given to the constructor;
        // anything beyond keeps its earlier content.
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        for (int ch = 0; ch < in.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                in.setSample (ch, i, (FloatType)sample (random));
                out.setSample (ch, i, (FloatType)99); // stale host data that must not survive
            }
    }

    juce::AudioBuffer<FloatType> in, out;
};
} // namespace

TEST (StandInDescription, TheProductOffersMonoAndStereoComponents)
{
    const auto d = StandInDescription::create();
    EXPECT_EQ (d.names, juce::StringArray ("Lumora-20C"));
    EXPECT_EQ (d.maker, "Quillmere Audio");
    EXPECT_EQ (d.category, 65u);
    EXPECT_EQ (d.effectIdentifier, "audio.quillmere.Lumora20C");
    EXPECT_EQ (d.chunkType, code ("juce"));
    EXPECT_FALSE (d.acceptsMidi || d.producesMidi || d.hasOwnBypassParameter);
    EXPECT_TRUE (d.hasEditor);
    EXPECT_EQ (d.numMeters, 0);
    expectProductComponents (d);
}

TEST (StandInDescription, ComponentsFollowTheLayoutCheckAndTheChannelSetList)
{
    // The product's layout rule on a small processor: the components do not depend on the
    // factory, and the IDs come from JUCE's channel-set positions, not the host's format order.
    RecordingGainProcessor processor;
    const auto d = StandInDescription::createFor (processor);
    expectProductComponents (d);

    // The processor's buses stay as they were.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // A code made of printable characters comes back as text; the value 1, whose bytes are control
    // characters, comes back as eight hex digits.
    EXPECT_EQ (StandInDescription::fourCharCode (code ("jcbb")), "jcbb");
    EXPECT_EQ (StandInDescription::fourCharCode (0x00000001), "0x00000001");
}

TEST (StandInDescription, AcceptingProcessorGetsOneComponentPerHostFormatPair)
{
    // A processor that takes every layout: one component per pair of the 13 formats a host
    // without format information offers, input outer, output inner.
    struct AcceptsEverything : RecordingGainProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    } processor;

    const auto d = StandInDescription::createFor (processor);
    ASSERT_EQ (d.components.size(), 13u * 13u);
    // With the input as the outer loop, a pair sits at input position * 13 + output position.
    // Index 1 is therefore mono to stereo; swapped loops would put stereo to mono here.
    EXPECT_EQ (d.components[1].inputStem, StemFormat::mono);
    EXPECT_EQ (d.components[1].outputStem, StemFormat::stereo);
    EXPECT_EQ (d.components[1].getProperty (StandInDescription::nativePluginId), code ("jcbc"));
    // 7.0 DTS is JUCE's plain 7.0: position 10 in JUCE's list, although 12th in the host's.
    EXPECT_EQ (d.components.back().inputStem, StemFormat::surround71Dts);
    EXPECT_EQ (d.components.back().getProperty (StandInDescription::nativePluginId), code ("jcll"));
}

TEST (StandInWrapper, InitialisationPreparesOnceWithAtLeast1024AndReportsLatency)
{
    auto owned = std::make_unique<RecordingGainProcessor>();
    // Taken before the move: ownership passes to the wrapper but the object stays where it is, so
    // p is valid for as long as the wrapper lives.
    auto& p = *owned;
    StandInWrapper wrapper (std::move (owned));

    // Mono to stereo is not a layout this processor takes, and the refusal must come before any
    // preparation.
    EXPECT_FALSE (wrapper.initialise (48000.0, StemFormat::mono, StemFormat::stereo));
    EXPECT_TRUE (p.preparations.empty());

    ASSERT_TRUE (wrapper.initialise (48000.0, StemFormat::mono, StemFormat::mono, 256));
    ASSERT_EQ (p.preparations.size(), 1u);
    EXPECT_EQ (p.preparations[0].sampleRate, 48000.0);
    // The 256 passed to initialise is below the floor of 1024, so the floor wins.
    EXPECT_EQ (p.preparations[0].maximumBlockSize, 1024);
    EXPECT_EQ (p.preparations[0].blockSizeSeen, 1024);
    // The recorder starts with two channels on its main buses, so a count of 1 shows that the mono
    // layout was applied.
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    EXPECT_EQ (wrapper.getReportedLatency(), 32);

    // The same component again changes nothing; another one prepares afresh.
    ASSERT_TRUE (wrapper.initialise (48000.0, StemFormat::mono, StemFormat::mono));
    EXPECT_EQ (p.preparations.size(), 1u);
    ASSERT_TRUE (wrapper.initialise (48000.0, StemFormat::stereo, StemFormat::stereo));
    EXPECT_EQ (p.preparations.size(), 2u);
    // One release, between the two preparations: neither the first initialise nor the repeated one
    // causes any.
    EXPECT_EQ (p.releases, 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // A latency change later on reaches the host.
    p.setLatencySamples (7);
    EXPECT_EQ (wrapper.getReportedLatency(), 7);
}

TEST (StandInWrapper, RandomBlocksReprepareExactlyWhenTheyOutgrowTheMaximum)
{
    auto owned = std::make_unique<RecordingGainProcessor>();
    auto& p = *owned;
    StandInWrapper wrapper (std::move (owned));
    ASSERT_TRUE (wrapper.initialise (44100.0, StemFormat::stereo, StemFormat::stereo));

    std::mt19937 random (20270101);
    std::uniform_int_distribution<int> size (1, 4096), gainStep (0, 10);
    HostBuffers<float> host (2, 4096);

    // The expected maximum never shrinks. Block sizes of 900, 3000, 2000 and 3500 would prepare
    // again at 3000 and at 3500, but not at 2000, which still fits.
    int maximum = 1024;
    size_t expectedPreparations = 1;
    for (int block = 0; block < 300; ++block)
    {
        const int n = size (random);
        const float gain = (float)gainStep (random) / 10.0f;
        ASSERT_TRUE (wrapper.setParameterNormalised (0, gain));
        host.fill (random, n);

        wrapper.process (host.in.getArrayOfReadPointers(), host.out.getArrayOfWritePointers(), n);

        if (n > maximum)
        {
            maximum = n;
            ++expectedPreparations;
            ASSERT_EQ (p.preparations.size(), expectedPreparations) << "block " << block;
            EXPECT_EQ (p.preparations.back().maximumBlockSize, n);
        }
        ASSERT_EQ (p.preparations.size(), expectedPreparations) << "block " << block << ", " << n << " samples";
        EXPECT_EQ (wrapper.getMaximumBlockSize(), maximum);

        const auto& seen = p.blocks.back();
        EXPECT_EQ (seen.numSamples, n);
        EXPECT_EQ (seen.blockSize, n);
        // The expected gain goes through the parameter's own conversion, so the comparison holds
        // whatever range or rounding the parameter applies.
        EXPECT_EQ (seen.gain, p.gain->convertFrom0to1 (gain));
        // Exact equality is right here, because both sides are the same float multiplication. A
        // sample the wrapper failed to write would still hold the 99 from fill.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (host.out.getSample (ch, i), host.in.getSample (ch, i) * seen.gain)
                    << "block " << block << " channel " << ch << " sample " << i;
    }
    // One recorded block per call shows that large blocks are not split.
    EXPECT_EQ (p.blocks.size(), 300u);
    // Guards the test itself: the seed must produce at least two blocks that outgrow the maximum.
    EXPECT_GT (expectedPreparations, 2u);
}

TEST (StandInWrapper, BypassDoublePrecisionAndInPlaceBuffers)
{
    auto owned = std::make_unique<RecordingGainProcessor>();
    auto& p = *owned;
    StandInWrapper wrapper (std::move (owned));
    ASSERT_TRUE (wrapper.initialise (96000.0, StemFormat::mono, StemFormat::mono, 1024, true));
    ASSERT_TRUE (wrapper.setParameterNormalised (0, 0.5));

    std::mt19937 random (7);
    HostBuffers<double> host (1, 64);
    host.fill (random, 64);

    wrapper.setBypass (true);
    EXPECT_EQ (wrapper.getMasterBypassParameter().getName (100), "Master Bypass");
    wrapper.process (host.in.getArrayOfReadPointers(), host.out.getArrayOfWritePointers(), 64);
    ASSERT_EQ (p.blocks.size(), 1u);
    EXPECT_TRUE (p.blocks[0].bypassed);
    EXPECT_TRUE (p.blocks[0].doublePrecision);
    // The gain stands at half, so an output equal to the input can only come from the bypass path.
    EXPECT_EQ (host.out.getSample (0, 10), host.in.getSample (0, 10));

    // The host may hand the same arrays as input and output.
    wrapper.setBypass (false);
    // Kept aside because processing in place overwrites it.
    const double before = host.in.getSample (0, 3);
    wrapper.process (host.in.getArrayOfReadPointers(), host.in.getArrayOfWritePointers(), 64);
    EXPECT_FALSE (p.blocks[1].bypassed);
    EXPECT_EQ (host.in.getSample (0, 3), before * 0.5);

    // A float block on a double-precision instance is silence, never a cast.
    HostBuffers<float> floats (1, 16);
    floats.fill (random, 16);
    wrapper.process (floats.in.getArrayOfReadPointers(), floats.out.getArrayOfWritePointers(), 16);
    // Still two blocks: the float block never reached the processor. The output held 99 before the
    // call, so the zero magnitude below shows that the wrapper wrote the silence itself.
    EXPECT_EQ (p.blocks.size(), 2u);
    EXPECT_EQ (floats.out.getMagnitude (0, 16), 0.0f);
}

TEST (StandInWrapper, AutomationUsesGesturesAndRefusesWhatIsNotAValue)
{
    auto owned = std::make_unique<RecordingGainProcessor>();
    auto& p = *owned;
    StandInWrapper wrapper (std::move (owned));

    LumoraTests::GestureCounter counter (*p.gain);

    EXPECT_TRUE (wrapper.setParameterNormalised (0, 0.25));
    EXPECT_EQ (p.normalisedGain().getValue(), 0.25f);
    EXPECT_EQ (wrapper.getHostValue (0), 0.25f);
    // One accepted change is one value change inside one begin and end pair.
    EXPECT_EQ (counter.valueChanges, 1);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    EXPECT_TRUE (wrapper.setParameterNormalised (0, 0.25)); // unchanged: not passed on
    EXPECT_EQ (counter.valueChanges, 1);

    EXPECT_TRUE (wrapper.setParameterNormalised (0, 7.0)); // clamped
    EXPECT_EQ (p.normalisedGain().getValue(), 1.0f);

    // Infinities are refused, not clamped as the finite 7.0 was, and the value stays at 1.0.
    for (const double bad : { std::nan (""), HUGE_VAL, -HUGE_VAL })
        EXPECT_FALSE (wrapper.setParameterNormalised (0, bad));
    EXPECT_FALSE (wrapper.setParameterNormalised (1, 0.5));
    EXPECT_FALSE (wrapper.setParameterNormalised (-1, 0.5));
    EXPECT_EQ (p.normalisedGain().getValue(), 1.0f);
    // A refused call must not leave a gesture open.
    EXPECT_EQ (counter.begins, counter.ends);

    EXPECT_EQ (wrapper.findParameterIndex ("Gain"), 0);
    // Names are matched exactly, trailing blanks included.
    EXPECT_EQ (wrapper.findParameterIndex ("Gain "), -1);
}

TEST (StandInWrapper, SetChunkReadsEveryValueBackForTheHost)
{
    auto owned = std::make_unique<RecordingGainProcessor>();
    auto& p = *owned;
    StandInWrapper wrapper (std::move (owned));

    // The recorder's state is its gain as text. 0.375 is exact in binary, so it survives the trip
    // through text and can be compared with equality.
    const juce::String chunk ("0.375");
    wrapper.setChunk (chunk.toRawUTF8(), (int)chunk.getNumBytesAsUTF8());
    EXPECT_EQ (p.gain->get(), 0.375f);
    EXPECT_EQ (wrapper.getHostValue (0), 0.375f);

    juce::MemoryBlock saved;
    wrapper.getChunk (saved);
    EXPECT_EQ (saved.toString(), "0.375");

    wrapper.setChunk (nullptr, 10); // nothing to read: ignored
    EXPECT_EQ (p.gain->get(), 0.375f);
}

TEST (StandInWrapper, ProductChunkRoundTripThroughTwoInstances)
{
    StandInWrapper first, second;
    auto& parameters = first.getProcessor().getParameters();
    ASSERT_EQ (parameters.size(), 11);

    std::mt19937 random (11);
    std::uniform_real_distribution<double> value (0.0, 1.0);
    for (int i = 0; i < parameters.size(); ++i)
        ASSERT_TRUE (first.setParameterNormalised (i, value (random)));

    juce::MemoryBlock chunk;
    first.getChunk (chunk);
    // Four bytes of magic, four of length and a closing zero make 9, so anything above that is
    // actual text.
    ASSERT_GT (chunk.getSize(), 9u);
    // Read as little-endian, the bytes 'V', 'C', '2', '!' give this number.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk.getData()), 0x21324356u);

    second.setChunk (chunk.getData(), (int)chunk.getSize());
    auto& restored = second.getProcessor().getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (restored[i]->getValue(), parameters[i]->getValue()) << "parameter " << i;
        // The value kept for the host must follow the restored parameter, not stay at what it was
        // before the chunk.
        EXPECT_EQ (second.getHostValue (i), restored[i]->getValue()) << "parameter " << i;
    }

    juce::MemoryBlock again;
    second.getChunk (again);
    EXPECT_EQ (again, chunk);
}

TEST (StandInWrapper, ProductRunsRandomBlocksReproducibly)
{
    // Two identical runs of the product through random block sizes and parameter moves must
    // give identical, finite output; each is as long as its input.
    auto render = [] (std::vector<float>& output, std::vector<int>& preparations)
    {
        StandInWrapper wrapper;
        EXPECT_TRUE (wrapper.initialise (44100.0, StemFormat::stereo, StemFormat::stereo));
        const int numParameters = wrapper.getProcessor().getParameters().size();

        std::mt19937 random (424242);
        std::uniform_int_distribution<int> size (1, 4096);
        std::uniform_real_distribution<double> value (0.0, 1.0);
        HostBuffers<float> host (2, 4096);

        for (int block = 0; block < 60; ++block)
        {
            const int n = size (random);
            // Parameters move on blocks 0, 3, 6 and so on; with 11 of them, block 12 moves
            // parameter 1.
            if (numParameters > 0 && block % 3 == 0)
                wrapper.setParameterNormalised (block % numParameters, value (random));
            // Sizes, parameter values and samples share one generator, so an added or dropped draw
            // shifts everything after it in both runs alike.
            host.fill (random, n);
            wrapper.process (host.in.getArrayOfReadPointers(), host.out.getArrayOfWritePointers(), n);
            preparations.push_back (wrapper.getNumPreparations());
            // Appends the first n samples of one channel and then of the other; the rest of the
            // buffer is left over from longer blocks.
            for (int ch = 0; ch < 2; ++ch)
                output.insert (output.end(), host.out.getReadPointer (ch), host.out.getReadPointer (ch) + n);
        }
    };

    std::vector<float> a, b;
    std::vector<int> preparationsA, preparationsB;
    render (a, preparationsA);
    render (b, preparationsB);
    ASSERT_EQ (a.size(), b.size());
    EXPECT_EQ (preparationsA, preparationsB);
    // Makes sure the run included at least one preparation caused by a larger block.
    EXPECT_GT (preparationsA.back(), 1);
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Checked separately because two equal infinities would pass the comparison below.
        ASSERT_TRUE (std::isfinite (a[i])) << i;
        ASSERT_EQ (a[i], b[i]) << i;
    }
}
