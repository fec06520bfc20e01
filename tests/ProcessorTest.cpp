/*
 * Tests the processor between the host and its DSP: construction, parameters, sending changes to
 * the DSP, processing, bypass, bus layouts and destruction. Many tests use a Recorded, whose DSP
 * logs its calls in order, while others use a processor from the factory. A typical test prepares
 * the processor, moves a parameter, runs a block and then reads what was sent. The order matters,
 * because parameter moves reach the DSP when a normal block runs, and a new format makes the next
 * block send the full set again.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "dsp/Lumora20CDsp.h"
#include "tests/support/GestureCounter.h"
#include "tests/support/ProcessorFactory.h"
#include "tests/support/RecordingProcessor.h"

using namespace LumoraTests;

namespace
{
// The position in this table is the parameter index used throughout the file, so 6 is Bass. The
// two spaces at the end of "Output  " belong to the ID.
const char* const parameterNames[] = { "Power", "Phase", "MicLine", "Tube",  "Bias",    "Mix",
                                       "Bass",  "Mid",   "Treble",  "Input", "Output  " };
// In the same order as the names above, and in plain units rather than the 0 to 1 range a host
// uses.
const float defaultPlainValues[] = { 1, 1, 1, 0, 1, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };

struct LatencyCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // A processor reports other changes through this callback too, so the flag is checked
        // before counting.
        if (details.latencyChanged)
            ++latencyNotifications;
    }
    int latencyNotifications = 0;
};
} // namespace

TEST (Processor, FactoryBuildsTheCompleteProduct)
{
    auto processor = fromFactory();
    ASSERT_NE (processor, nullptr);

    // The cast checks the real type of the object, which a test for a non-null pointer would not.
    EXPECT_NE (dynamic_cast<QMA::Lumora20CDsp*> (processor->dsp), nullptr);
    EXPECT_NE (processor->parameterLink, nullptr);
    EXPECT_EQ (processor->valueTreeState.state.getType().toString(), "OK");
    EXPECT_EQ (processor->valueTreeState.state.getNumChildren(), 11);
    EXPECT_EQ (processor->getNumPrograms(), 13);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    EXPECT_EQ (processor->getName(), "Lumora-20C");
    EXPECT_TRUE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getBypassParameter(), nullptr);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST (Processor, ParametersInIndexOrderWithDefaults)
{
    auto processor = fromFactory();
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 11);
    ASSERT_EQ (processor->numParameters, 11);

    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (parameterNames[i]);
        // ASSERT_NE below ends the test if the cast fails, since the later lines use the pointer.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), parameterNames[i]);
        EXPECT_EQ (parameter->getName (100), parameterNames[i]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        // Input and Output, at 9 and 10, are the two marked as meta parameters.
        EXPECT_EQ (parameter->isMetaParameter(), i >= 9);
        EXPECT_EQ (processor->parameterIds[i], parameterNames[i]);
        // Pointers are compared here, not values: the cached entry must be the tree's own atomic,
        // or later changes would not be seen through it.
        EXPECT_EQ (processor->rawParameterValues[i],
                   processor->valueTreeState.getRawParameterValue (parameterNames[i]));
        EXPECT_EQ (processor->rawParameterValues[i]->load(), defaultPlainValues[i]);
        // The last sent values start out equal to the defaults, which is why a first block with
        // untouched parameters has nothing to send.
        EXPECT_EQ (processor->lastSentValues[i], defaultPlainValues[i]);
    }

    // The name without its two trailing spaces finds no parameter, so the ID must be used exactly
    // as listed.
    EXPECT_EQ (processor->valueTreeState.getParameter ("Output"), nullptr);
}

TEST (Processor, ChoiceParametersShowTheirChoiceTexts)
{
    auto processor = fromFactory();
    auto& tube = *processor->valueTreeState.getParameter ("Tube");

    // The setter takes a value from 0 to 1, so the choice index 1 is converted first.
    tube.setValueNotifyingHost (tube.convertTo0to1 (1.0f));
    EXPECT_EQ (tube.getCurrentValueAsText(), "Tube B");
    EXPECT_EQ (processor->rawParameterValues[3]->load(), 1.0f);

    // A typed choice text selects it; anything else the first choice.
    EXPECT_EQ (tube.convertFrom0to1 (tube.getValueForText ("Tube C")), 2.0f);
    // The match is case-sensitive: "tube c" fits no choice and falls back to index 0.
    EXPECT_EQ (tube.convertFrom0to1 (tube.getValueForText ("tube c")), 0.0f);
}

TEST (Processor, FirstPreparationReportsLatencyOnceAndSendsNothing)
{
    Recorded r;
    LatencyCounter counter;
    r.processor->addListener (&counter);

    // The latency of 32 samples appears with the first preparation and is 0 until then.
    EXPECT_EQ (r.processor->getLatencySamples(), 0);
    r.processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (r.processor->getLatencySamples(), 32);
    EXPECT_EQ (counter.latencyNotifications, 1);
    EXPECT_EQ (r.dsp->sampleRate, 44100.0);
    EXPECT_EQ (r.dsp->blockSize, 512);
    EXPECT_EQ (r.dsp->numInputChannels, 2);
    EXPECT_EQ (r.dsp->numOutputChannels, 2);
    EXPECT_EQ (r.processor->lastSampleRate.load(), 44100.0);
    EXPECT_EQ (r.processor->lastBlockSize.load(), 512);

    r.processor->prepareToPlay (44100.0, 512);
    // A second preparation with the same format leaves the latency at 32, so the listener must not
    // be told again.
    EXPECT_EQ (counter.latencyNotifications, 1);

    r.processOneBlock();
    EXPECT_TRUE (r.sent().empty());

    // The counter is declared after r and so is destroyed first. Without this line the processor
    // would outlive a listener it still points to.
    r.processor->removeListener (&counter);
}

TEST (Processor, SendsAMoveOnceItReachesTheThreshold)
{
    Recorded r;
    r.processor->prepareToPlay (48000.0, 256);
    auto& bass = r.parameter ("Bass");

    // A move of about 0.00009 from the default 0.5 stays below the threshold of 0.0001.
    bass.setValueNotifyingHost (0.50009f);
    r.processOneBlock();
    EXPECT_TRUE (r.sent().empty());

    bass.setValueNotifyingHost (0.50011f);
    r.processOneBlock();
    ASSERT_EQ (r.sent().size(), 1u);
    EXPECT_EQ (r.sent()[0], std::make_pair (6, 0.50011f));
    EXPECT_EQ (r.processor->lastSentValues[6], 0.50011f);

    // Measured from the value last sent, not from the previous block's value.
    bass.setValueNotifyingHost (0.50016f);
    r.processOneBlock();
    bass.setValueNotifyingHost (0.50020f);
    r.processOneBlock();
    EXPECT_EQ (r.sent().size(), 1u);
    // Against the last sent 0.50011 the moves are about 0.00005, 0.00009 and now 0.00011, so this
    // one goes out. Against the previous block's 0.50020 it would be a move of only 0.00002.
    bass.setValueNotifyingHost (0.50022f);
    r.processOneBlock();
    ASSERT_EQ (r.sent().size(), 2u);
    EXPECT_EQ (r.sent()[1], std::make_pair (6, 0.50022f));
}

TEST (Processor, AMoveOfExactlyTheThresholdIsSent)
{
    // 0, 0.0001f and 0.0002f lie exactly 0.0001f apart in single precision, so each step
    // below is a move of the threshold itself or one ulp short of it.
    Recorded r;
    r.processor->prepareToPlay (48000.0, 256);
    auto& bass = r.parameter ("Bass");
    // Moving Bass to 0 first sets the last sent value to 0, so the first step below is measured
    // from exactly zero.
    bass.setValueNotifyingHost (0.0f);
    r.processOneBlock();
    ASSERT_EQ (r.processor->lastSentValues[6], 0.0f);

    // The middle step lies one float below 0.0002f and must not be sent, so the last sent value
    // stays 0.0001f. The next step then reaches the threshold exactly.
    const struct
    {
        float value;
        float lastSentAfter;
    } steps[] = {
        { 0.0001f, 0.0001f },
        { std::nextafter (0.0002f, 0.0f), 0.0001f },
        { 0.0002f, 0.0002f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.value);
        const auto sentBefore = r.sent().size();
        bass.setValueNotifyingHost (step.value);
        // One ulp decides the outcome here, so the test stops if the parameter did not store the
        // value bit for bit.
        ASSERT_EQ (r.processor->rawParameterValues[6]->load(), step.value);
        r.processOneBlock();
        EXPECT_EQ (r.processor->lastSentValues[6], step.lastSentAfter);
        // The two are equal only in steps that are sent, so the count must grow by one there and
        // stay the same otherwise.
        EXPECT_EQ (r.sent().size(), sentBefore + (step.lastSentAfter == step.value ? 1u : 0u));
    }
}

TEST (Processor, FormatChangeResendsEveryParameterInIndexOrder)
{
    struct Case
    {
        const char* what;
        double rate;
        int block;
        bool mono;
        bool resend;
    };

    // The third row's rate is the next double above 48000, and it still expects a resend, so even
    // the smallest difference in rate counts as a new format.
    const Case cases[] = {
        { "same format", 48000.0, 512, false, false },
        { "rate", 44100.0, 512, false, true },
        { "rate within the tolerance", 48000.0 * (1.0 + DBL_EPSILON), 512, false, true },
        { "block size", 48000.0, 256, false, true },
        { "channel counts", 48000.0, 512, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new recorder for each case keeps the last sent values of one case out of the next.
        Recorded r;
        r.processor->prepareToPlay (48000.0, 512);
        // Mid is moved and sent beforehand, so the resend must carry its current 0.7 and not the
        // default 0.5.
        r.parameter ("Mid").setValueNotifyingHost (0.7f);
        r.processOneBlock();

        if (c.mono)
        {
            // The layout changes before the second preparation, which is where the new channel
            // counts are picked up.
            ASSERT_TRUE (
                r.processor->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        }

        // The log is emptied just before the second preparation, so that call must come first in
        // it.
        r.calls.clear();
        r.processor->prepareToPlay (c.rate, c.block);
        r.processOneBlock();

        if (!c.resend)
        {
            EXPECT_TRUE (r.sent().empty());
            continue;
        }

        // prepare, then setParameter / parameterPushed pairs for 0..10, then the block.
        ASSERT_EQ (r.calls.size(), 1u + 22u + 1u);
        EXPECT_EQ (r.calls.front().kind, DspCall::prepare);
        EXPECT_EQ (r.calls.back().kind, DspCall::process);

        for (int i = 0; i < 11; ++i)
        {
            // Entry 0 is the prepare call, so parameter i takes entries 1 + 2i and 2 + 2i. Mid, at
            // 7, is found at 15 and 16.
            const auto& sentCall = r.calls[(size_t)(1 + 2 * i)];
            const auto& pushedCall = r.calls[(size_t)(2 + 2 * i)];
            const float expected = i == 7 ? 0.7f : defaultPlainValues[i];
            EXPECT_EQ (sentCall.kind, DspCall::setParameter);
            EXPECT_EQ (sentCall.index, i);
            EXPECT_EQ (sentCall.value, expected);
            EXPECT_EQ (pushedCall.kind, DspCall::parameterPushed);
            EXPECT_EQ (pushedCall.index, i);
            EXPECT_EQ (pushedCall.value, expected);
        }

        // The resend must happen once: another block in the same format has nothing left to send.
        r.calls.clear();
        r.processOneBlock();
        EXPECT_TRUE (r.sent().empty());
    }
}

TEST (Processor, NaNValueIsSentOnlyByAForcedResend)
{
    Recorded r;
    r.processor->prepareToPlay (48000.0, 512);
    // The NaN is stored straight into the raw value of Mix, past the parameter object. Comparisons
    // with NaN are false, so the difference never counts as reaching the threshold.
    r.processor->rawParameterValues[5]->store (std::nanf (""));
    r.processOneBlock();
    EXPECT_TRUE (r.sent().empty());

    // The new rate forces a full resend, which does not depend on how far a value has moved.
    r.processor->prepareToPlay (96000.0, 512);
    r.processOneBlock();
    ASSERT_EQ (r.sent().size(), 11u);
    // NaN is not equal even to itself, so an equality check could not confirm it.
    EXPECT_TRUE (std::isnan (r.sent()[5].second));
}

TEST (Processor, BlocksRunTheDspInPlaceWithDenormalsOff)
{
    Recorded r;
    r.processor->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> floats (2, 100);
    r.processor->processBlock (floats, midi);
    EXPECT_EQ (r.calls.back().kind, DspCall::process);
    EXPECT_EQ (r.calls.back().numSamples, 100);
    // Inputs and outputs must both be the buffer's own channel pointers, which shows that the
    // block is processed in place without a copy.
    EXPECT_EQ (r.dsp->lastInputs, floats.getArrayOfWritePointers());
    EXPECT_EQ (r.dsp->lastOutputs, floats.getArrayOfWritePointers());
    EXPECT_TRUE (r.dsp->denormalsWereDisabled);

    // The double path gets a different length, so a count left over from the float block cannot
    // pass for the right one.
    juce::AudioBuffer<double> doubles (2, 33);
    r.processor->processBlock (doubles, midi);
    EXPECT_EQ (r.calls.back().kind, DspCall::process);
    EXPECT_EQ (r.calls.back().numSamples, 33);
    EXPECT_EQ (r.dsp->lastInputs, doubles.getArrayOfWritePointers());
    EXPECT_TRUE (r.dsp->denormalsWereDisabled);

    r.processor->processBlockBypassed (doubles, midi);
    EXPECT_EQ (r.calls.back().kind, DspCall::processBypassed);
    EXPECT_EQ (r.dsp->lastOutputs, doubles.getArrayOfWritePointers());
}

TEST (Processor, BypassedBlocksSendNothingAndKeepTheProgramFlag)
{
    Recorded r;
    r.processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // Treble moves before Mix, and both do so while blocks are bypassed, so the two moves have to
    // wait.
    r.parameter ("Treble").setValueNotifyingHost (0.25f);
    r.processor->processBlockBypassed (buffer, midi);
    r.parameter ("Mix").setValueNotifyingHost (0.75f);
    r.processor->processBlockBypassed (buffer, midi);

    EXPECT_TRUE (r.sent().empty());
    EXPECT_EQ (r.calls.back().kind, DspCall::processBypassed);
    EXPECT_EQ (r.calls.back().numSamples, 64);
    // The bypassed blocks leave this flag set. The first normal block clears it, as the end of the
    // test shows.
    EXPECT_TRUE (r.processor->ignoreNextProgramChange.load());

    r.processOneBlock();
    // The waiting moves go out in index order, Mix at 5 before Treble at 8, not in the order they
    // were made.
    const std::vector<std::pair<int, float>> expected{ { 5, 0.75f }, { 8, 0.25f } };
    EXPECT_EQ (r.sent(), expected);
    EXPECT_FALSE (r.processor->ignoreNextProgramChange.load());
}

TEST (Processor, BypassBeforeThePreparationUsesTheDefaultPath)
{
    Recorded r;
    juce::AudioBuffer<float> buffer (2, 16);

    // The channels get different levels, 0.25 and 0.5, so swapped or mixed channels would show.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 16; ++i)
            buffer.setSample (ch, i, 0.25f * (float)(ch + 1));

    juce::MidiBuffer midi;
    r.processor->processBlockBypassed (buffer, midi);

    // Without a preparation the DSP must not be called at all, and the audio has to stay as it
    // was.
    EXPECT_TRUE (r.calls.empty());
    EXPECT_EQ (buffer.getSample (0, 15), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.5f);
}

TEST (Processor, SetParameterValueIsOneGesture)
{
    auto processor = fromFactory();
    GestureCounter log (*processor->valueTreeState.getParameter ("Bass"));
    processor->setParameterValue (6, 0.25f);
    // Index 40 is past the 11 parameters and must be ignored. The log is read after both calls, so
    // its single gesture covers this one too.
    processor->setParameterValue (40, 0.75f); // no parameter there

    EXPECT_EQ (log.events.joinIntoString (","), "begin,value 0.250,end");
    EXPECT_EQ (processor->rawParameterValues[6]->load(), 0.25f);
}

TEST (Processor, DestructorDeletesTheLinkBeforeTheDsp)
{
    // A DSP that notes, at the moment it is destroyed, whether the processor's link pointer was
    // already null.
    struct WatchingDsp : QMA::Lumora20CDsp
    {
        ~WatchingDsp() override { linkWasGone = processor->parameterLink == nullptr; }
        QMA::Lumora20CProcessor* processor = nullptr;
        // The flag lives in the test, because the DSP itself is gone by the time the result is
        // checked.
        bool& linkWasGone;
        explicit WatchingDsp (bool& flag)
            : linkWasGone (flag)
        {
        }
    };

    bool linkWasGone = false;
    // The processor is put together by hand rather than by the factory, so that the watching DSP
    // can be its engine.
    auto processor = std::make_unique<QMA::Lumora20CProcessor>();
    auto* dsp = new WatchingDsp (linkWasGone);
    dsp->processor = processor.get();
    // From here on the processor owns the DSP and deletes it in its destructor. If it did not, the
    // flag would stay false and the test would fail.
    processor->dsp = dsp;
    processor->createParameters();
    processor->valueTreeState.state = juce::ValueTree ("OK");
    processor.reset();

    EXPECT_TRUE (linkWasGone);
}

TEST (Processor, BusLayoutRule)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set input;
        Set output;
        bool supported;
    };

    // The two sides must be the same set and have one or two channels. Stereo against two discrete
    // channels has matching counts but different sets, so it is refused. Two disabled sides match
    // but have no channels.
    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "LCR", Set::createLCR(), Set::createLCR(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "two discrete to two discrete", Set::discreteChannels (2), Set::discreteChannels (2), true },
        { "stereo to two discrete", Set::stereo(), Set::discreteChannels (2), false },
    };

    auto processor = fromFactory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.supported);
    }

    // This differs from a disabled bus: the list has no entry at all, so the check must not read a
    // first bus before knowing there is one.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor->isBusesLayoutSupported (noInputBus));

    juce::AudioProcessor::BusesLayout noOutputBus;
    noOutputBus.inputBuses.add (Set::stereo());
    EXPECT_FALSE (processor->isBusesLayoutSupported (noOutputBus));
}

TEST (Processor, BufferWithFewerChannelsThanPreparedIsLeftAlone)
{
    // A layout change without a new preparation: the engine still expects two channels.
    auto processor = fromFactory();
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    // One sample that is not zero marks the buffer, so both clearing and processing would show.
    mono.setSample (0, 5, 0.5f);
    juce::MidiBuffer midi;

    // Both the normal and the bypassed path must leave a one-channel buffer alone after a
    // preparation for two.
    processor->processBlock (mono, midi);
    processor->processBlockBypassed (mono, midi);
    EXPECT_EQ (mono.getSample (0, 5), 0.5f);

    // A buffer with no channels holds no samples to compare, so the test here is that the call
    // returns. It also takes the double path.
    juce::AudioBuffer<double> empty (0, 64);
    processor->processBlock (empty, midi);
}
