// How long the editor takes to open, as the user waits for it: building it the way a host opens
// the plug-in window, then painting it once. Cold: the first editor of a fresh process. Warm: a
// reopening after it was closed, at once or after JUCE's image cache has let go of what nobody
// held (which it does 5 s after the window closed).

#include "bench/EditorOpenBench.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{

/** Points HOME at an empty folder while it lives, so that the user's own editor settings do
    not enter the figures. */
class EmptyHome
{
public:
    EmptyHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("lumora-bench-home-" + juce::Uuid().toString()))
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~EmptyHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    juce::File folder;
    juce::String previous;
};

struct OpenTimes
{
    double buildSeconds = 0.0;
    double paintSeconds = 0.0;
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Opens the editor as a host does and paints all of it once, as its window first shows it. */
OpenTimes openEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor*& editor)
{
    OpenTimes times;
    auto start = std::chrono::steady_clock::now();
    editor = processor.createEditorIfNeeded();
    times.buildSeconds = secondsSince (start);

    start = std::chrono::steady_clock::now();
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    benchmark::DoNotOptimize (picture.getPixelAt (0, 0));
    times.paintSeconds = secondsSince (start);
    return times;
}

void closeEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor*& editor)
{
    processor.editorBeingDeleted (editor);
    delete editor;
    editor = nullptr;
}

void reportTimes (benchmark::State& state, const OpenTimes& total)
{
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["build_ms"] = benchmark::Counter (total.buildSeconds * 1e3, perIteration);
    state.counters["paint_ms"] = benchmark::Counter (total.paintSeconds * 1e3, perIteration);
}

/** Each iteration starts a fresh copy of this program, which opens the first editor of its
    process and reports the time; starting and ending that process are not counted. */
void editorColdOpen (benchmark::State& state)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    OpenTimes total;

    for (auto _ : state)
    {
        juce::ChildProcess child;
        if (!child.start (juce::StringArray{ self, LumoraBench::openEditorOnceArgument },
                          juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the fresh process did not start");
            break;
        }

        const auto words = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), false);
        if (!child.waitForProcessToFinish (60000) || child.getExitCode() != 0 || words.size() != 2)
        {
            state.SkipWithError ("the fresh process did not report its open");
            break;
        }

        const OpenTimes times{ words[0].getDoubleValue(), words[1].getDoubleValue() };
        total.buildSeconds += times.buildSeconds;
        total.paintSeconds += times.paintSeconds;
        state.SetIterationTime (times.buildSeconds + times.paintSeconds);
    }

    reportTimes (state, total);
}

/** Argument: 0 reopens at once, 1 after JUCE's image cache has let go of the unused images. */
void editorWarmOpen (benchmark::State& state)
{
    const bool afterCacheTimeout = state.range (0) != 0;
    EmptyHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessorEditor* editor = nullptr;

    openEditor (*processor, editor);
    closeEditor (*processor, editor);

    OpenTimes total;
    for (auto _ : state)
    {
        if (afterCacheTimeout)
            juce::ImageCache::releaseUnusedImages();

        const auto times = openEditor (*processor, editor);
        closeEditor (*processor, editor);
        total.buildSeconds += times.buildSeconds;
        total.paintSeconds += times.paintSeconds;
        state.SetIterationTime (times.buildSeconds + times.paintSeconds);
    }

    reportTimes (state, total);
}

} // namespace

int LumoraBench::openEditorOnce()
{
    EmptyHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    // A host has made the instance before it opens the window.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessorEditor* editor = nullptr;

    const auto times = openEditor (*processor, editor);
    closeEditor (*processor, editor);
    std::printf ("%.9f %.9f\n", times.buildSeconds, times.paintSeconds);
    return 0;
}

BENCHMARK (editorColdOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (editorWarmOpen)
    ->ArgName ("afterCacheTimeout")
    ->Arg (0)
    ->Arg (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
