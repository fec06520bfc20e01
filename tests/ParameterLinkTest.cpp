#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "tests/support/GestureCounter.h"
#include "tests/support/ProcessorFactory.h"

#if defined(__SANITIZE_THREAD__)
// The link takes the other parameter's listener locks while JUCE holds the changed one's, in
// either direction, which ThreadSanitizer's lock-order graph reports as a potential deadlock.
// It cannot happen: only the thread that claims `busy` takes the second lock, and a thread that
// fails the claim returns without waiting. Data races are not suppressed.
extern "C" const char* __tsan_default_suppressions()
{
    return "deadlock:ParameterLink::parameterChanged\n";
}
#endif

namespace
{
/** One product processor with the Input and Output parameters at hand. */
struct LinkFixture
{
    LinkFixture()
        : processor (LumoraTests::fromFactory())
        , link (*processor->parameterLink)
        , input (*processor->valueTreeState.getParameter ("Input"))
        , output (*processor->valueTreeState.getParameter ("Output  "))
    {
    }

    static ParameterLink& linkOf (QMA::Lumora20CProcessor& p)
    {
        if (p.parameterLink == nullptr)
            throw std::logic_error ("no parameter link");
        return *p.parameterLink;
    }

    /** Moves a parameter as a host would: value, then the notification. */
    static void move (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.setValue (normalised);
        parameter.sendValueChangedMessageToListeners (normalised);
    }

    std::unique_ptr<QMA::Lumora20CProcessor> processor;
    ParameterLink& link;
    juce::RangedAudioParameter& input;
    juce::RangedAudioParameter& output;
};

} // namespace

TEST (ParameterLink, SetUpBetweenInputAndOutput)
{
    LinkFixture f;
    EXPECT_EQ (f.link.firstId, "Input");
    EXPECT_EQ (f.link.secondId, "Output  ");
    EXPECT_EQ (f.link.mode, 2);
    EXPECT_FALSE (f.link.enabled.load());
    EXPECT_FALSE (f.link.busy.load());
    EXPECT_EQ (f.link.lastNormalised[0].load(), 0.5f);
    EXPECT_EQ (f.link.lastNormalised[1].load(), 0.5f);
}

TEST (ParameterLink, OffMovesOnlyTheChangedParameter)
{
    LinkFixture f;
    f.move (f.input, 0.6f);
    EXPECT_EQ (f.output.getValue(), 0.5f);
    EXPECT_EQ (f.link.lastNormalised[0].load(), 0.6f);
}

TEST (ParameterLink, OnMovesTheOtherTheOppositeWayInOneGesture)
{
    LinkFixture f;
    {
        LumoraTests::GestureCounter outputLog (f.output);
        f.link.enabled = true;

        f.move (f.input, 0.6f);
        EXPECT_NEAR (f.output.getValue(), 0.4f, 1e-6f);
        EXPECT_EQ (outputLog.events.joinIntoString (","), "begin,value 0.400,end");
    }

    f.move (f.output, 0.3f);
    EXPECT_NEAR (f.input.getValue(), 0.7f, 1e-6f);
    EXPECT_FALSE (f.link.busy.load());

    // The nested report recorded the moved parameter without moving the first one back.
    EXPECT_NEAR (f.link.lastNormalised[0].load(), 0.7f, 1e-6f);
    EXPECT_NEAR (f.output.getValue(), 0.3f, 1e-6f);
}

TEST (ParameterLink, RangeEndLosesTheSum)
{
    LinkFixture f;
    f.move (f.output, 0.9f);
    f.link.enabled = true;

    f.move (f.input, 0.3f); // asks for 1.1
    EXPECT_EQ (f.output.getValue(), 1.0f);
    EXPECT_EQ (f.processor->rawParameterValues[10]->load(), 1.0f);

    f.move (f.input, 0.5f);
    EXPECT_NEAR (f.output.getValue(), 0.8f, 1e-6f);
}

TEST (ParameterLink, AutomationWhileOffOnlyUpdatesTheRecord)
{
    LinkFixture f;
    f.move (f.input, 0.2f); // automation, link off
    f.link.enabled = true;
    f.move (f.input, 0.3f); // the drag's own amount: +0.1
    EXPECT_NEAR (f.output.getValue(), 0.4f, 1e-6f);
}

TEST (ParameterLink, NoListenerLeftAfterDestruction)
{
    LinkFixture f;

    // A second link in storage that is wiped after destruction: a listener entry left behind
    // would call through a zeroed object and crash.
    alignas (ParameterLink) unsigned char storage[sizeof (ParameterLink)];
    auto* extra = new (storage) ParameterLink (f.processor->valueTreeState, "Input", "Output  ");
    extra->~ParameterLink();
    std::memset (storage, 0, sizeof (storage));

    f.move (f.input, 0.1f);
    f.move (f.output, 0.9f);
    EXPECT_EQ (f.input.getValue(), 0.1f);
}

TEST (ParameterLink, AutomationOnAnotherThreadWhileTheLinkMoves)
{
    LinkFixture f;
    f.link.enabled = true;
    constexpr int moves = 3000;

    // The host automates Output on its thread while the user drags Input with the link on.
    // Neither thread may wait for the other while holding its parameter's listener locks.
    std::atomic<int> ready{ 0 };
    const auto run = [&ready] (juce::RangedAudioParameter& parameter, int stride)
    {
        for (++ready; ready.load() < 2;)
            std::this_thread::yield();

        for (int i = 0; i < moves; ++i)
            LinkFixture::move (parameter, (float)((i * stride) % 100) / 100.0f);
    };

    auto automation = std::async (std::launch::async, run, std::ref (f.output), 1);
    auto drag = std::async (std::launch::async, run, std::ref (f.input), 7);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    if (automation.wait_until (deadline) != std::future_status::ready ||
        drag.wait_until (deadline) != std::future_status::ready)
    {
        ADD_FAILURE() << "the link deadlocked";
        std::abort(); // the threads cannot be joined
    }

    EXPECT_FALSE (f.link.busy.load());

    for (const int index : { 9, 10 })
    {
        const auto value = f.processor->rawParameterValues[index]->load();
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
    }
}
