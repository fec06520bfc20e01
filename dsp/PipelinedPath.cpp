// The pipelined path: the same model, stage by stage over a run of base samples. Nothing that the
// output stage does reaches the valve stages but a tube switch's take-over (otherwise the switch
// step only counts down), so the stages of a run up to such a base sample go through one
// pipeline: the FIR sums of consecutive sub-samples or base samples share the lanes of a register
// (four wide in the kernels built for AVX2, eight in those for AVX-512), channel pairs share them
// in the stages, a lone channel its independent stages. The take-over's base sample ends its run;
// its output stage runs channel by channel with the switch step between, as in the
// sample-by-sample order. For one or two channels a run's first pass shares its loop with the
// last passes of the run before it. Every value is the one the sample-by-sample order gives.

#include "dsp/DoubleLanes.h"
#include "dsp/InputStage.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/OutputStage.h"
#include "dsp/PackedValveStages.h"
#include "dsp/ResamplingSums.h"

#include <type_traits>

namespace QMA
{

using namespace engine;

namespace
{
    constexpr int maxChannels = Lumora20CDsp::maxChannels;

    /** The interpolation of a run, V::count consecutive sub-samples of one channel in the lanes
        of a V: each channel's previous 32 inputs and the run's, each OS times over, in time order,
        so that the sums of several V run side by side (each phase's sum still adds its taps
        newest first). */
    template <int OS, typename V, int MaxSamples, int Channels>
    void interpolateRuns (DelayRing& ring, int numChannels, int numSamples,
                          const double (&inputs)[Channels][MaxSamples], const double (&taps)[interpolationLength][8],
                          double (&subIn)[Channels][MaxSamples * OS]) noexcept
    {
        constexpr int held = interpolationLength - 1;

        for (int c = 0; c < numChannels; ++c)
        {
            double expanded[(held + MaxSamples) * OS + V::count];
            const double* const h = ring.buffers[c] + ring.writeIndexes[c] + 1;
            for (int i = 0; i < held; ++i)
                for (int l = 0; l < OS; ++l)
                    expanded[i * OS + l] = h[i];
            for (int n = 0; n < numSamples; ++n)
                for (int l = 0; l < OS; ++l)
                    expanded[(held + n) * OS + l] = inputs[c][n];
            for (int k = 0; k < V::count; ++k)
                expanded[(held + numSamples) * OS + k] = 0.0; // read by a last V that runs past the run

            interpolateSubSamples<OS, V> (expanded + held * OS, numSamples * OS, taps, subIn[c]);
            pushDelayRingRun (ring, c, inputs[c], numSamples);
        }
    }

    /** The decimation of a run, V::count consecutive base samples of one channel in the lanes of a
        V. Each base sample's sum reads the history as it was before its own sub-samples entered:
        the ring's sub-samples followed by the run's, in time order, so that the sums of the run
        are independent chains, each still adding its taps in order. */
    template <int OS, typename V, int MaxSubSamples, int Channels>
    void decimateRuns (DelayRing& ring, int numChannels, int numSamples, const double (&table)[129],
                       const double (&subOut)[Channels][MaxSubSamples],
                       double (&decimated)[Channels][MaxSubSamples / OS + V::count]) noexcept
    {
        using Phases = DecimationPhases<OS, MaxSubSamples, V::count>;
        Phases phases[Channels];
        for (int c = 0; c < numChannels; ++c)
            phases[c].fill (ring.buffers[c] + ring.writeIndexes[c], subOut[c], numSamples);

        // Every V of every channel, eight side by side where there are as many.
        constexpr int width = V::count;
        const int perChannel = (numSamples + width - 1) / width;
        const int numGroups = numChannels * perChannel;
        const auto first = [&] (int group) { return phases[group / perChannel].rows + (group % perChannel) * width; };
        const auto store = [&] (int group, V sum)
        { sum.store (&decimated[group / perChannel][(group % perChannel) * width]); };
        // G groups from `group` on, side by side.
        const auto runGroups = [&] (auto size, int group) LUMORA_ALWAYS_INLINE
        {
            constexpr int G = decltype (size)::value;
            const double* firsts[G];
            V sums[G];
            for (int g = 0; g < G; ++g)
                firsts[g] = first (group + g);
            decimateGroups<OS, G, V, Phases> (firsts, table, sums);
            for (int g = 0; g < G; ++g)
                store (group + g, sums[g]);
        };
        int group = 0;
        for (; group + 8 <= numGroups; group += 8)
            runGroups (std::integral_constant<int, 8>{}, group);
        for (; group + 4 <= numGroups; group += 4)
            runGroups (std::integral_constant<int, 4>{}, group);
        for (; group < numGroups; ++group)
            runGroups (std::integral_constant<int, 1>{}, group);

        for (int c = 0; c < numChannels; ++c)
            pushDelayRingRun (ring, c, subOut[c], numSamples * OS);
    }

    /** The output equaliser, the output transformer, Mix and the switch mute of a run for the
        channels in the lanes of T from c on; wet[n][c] takes the result. */
    template <typename T, int MaxSamples, int DecimatedLength>
    void runOutputStages (Lumora20CDsp& e, int c, int numSamples, const OutputControls* controls, const int* rows,
                          const double* fades, const double (&decimated)[maxChannels][DecimatedLength],
                          const double (&dry)[MaxSamples][maxChannels], double (&wet)[MaxSamples][maxChannels]) noexcept
    {
        OutputState<T> state = loadOutputState<T> (e, c);
        for (int n = 0; n < numSamples; ++n)
        {
            const OutputControls& oc = controls[rows[n]];
            const T d = Lanes<T>::load (&dry[n][c], 1);
            T w = runOutputStage (state, e, oc, Lanes<T>::load (&decimated[c][n], DecimatedLength)) *
                  e.transformerOutputGain;
            w = blendWithDry (w, d, oc.mix);
            Lanes<T>::store (&wet[n][c], 1, w * fades[n]);
        }
        storeOutputState (e, c, state);
    }

    /** What the first pass makes of a run's base samples for the passes after it: the rows of
        controls and each base sample's row, the switch mute and the polarity, the run's inputs, its
        dry samples and the input stage's outputs. */
    template <int MaxSamples, int Channels = maxChannels> struct RunFront
    {
        static constexpr int maxSamples = MaxSamples;

        StageControls<double> stageControls[MaxSamples];
        OutputControls outputControls[MaxSamples];
        int stageRow[MaxSamples], outputRow[MaxSamples];
        int lastStageRow = -1, lastOutputRow = -1;
        double fade[MaxSamples], polarity[MaxSamples];
        double input[Channels][MaxSamples];
        double dry[MaxSamples][Channels];
        double interpolatorInput[Channels][MaxSamples];
        int numSamples = 0;
        bool takesOver = false; // at its last base sample
    };

    /** Before a run's first pass, of `count` base samples from `first` on: its inputs and its dry
        samples (the dry ring's samples, then the run's own, 32 base samples back). The dry delay
        goes by whole runs: the ring takes the run's inputs after its first pass (endRunFront). */
    template <typename Front, typename Sample>
    void beginRunFront (Front& front, const DelayRing& dryRing, Sample* const* inputs, int first, int count,
                        int numChannels) noexcept
    {
        front.numSamples = count;
        front.takesOver = false;
        for (int c = 0; c < numChannels; ++c)
        {
            for (int n = 0; n < count; ++n)
                front.input[c][n] = static_cast<double> (inputs[c][first + n]);
            const double* const oldestFirst = dryRing.buffers[c] + dryRing.writeIndexes[c];
            for (int n = 0; n < count; ++n)
                front.dry[n][c] = n < dryRing.length ? oldestFirst[n] : front.input[c][n - dryRing.length];
        }
    }

    /** After a run's first pass: the dry ring takes the inputs of the base samples it ran. */
    template <typename Front> void endRunFront (const Front& front, DelayRing& dryRing, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            pushDelayRingRun (dryRing, c, front.input[c], front.numSamples);
    }
} // namespace

bool Lumora20CDsp::useKernels (Kernels set) noexcept
{
    if (set != Kernels::twoLane)
    {
#if LUMORA_WIDE_KERNELS
        __builtin_cpu_init();
        if (!__builtin_cpu_supports ("avx2") ||
            (set == Kernels::wide512 && !(__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl"))))
            return false;
#else
        return false;
#endif
    }
    kernels = set;
    return true;
}

bool Lumora20CDsp::takesOverAtThisSample (int numChannels) const noexcept
{
    // The condition under which stepTubeSwitch() takes the pending tube and bias over, with this
    // base sample's count.
    for (int c = 0; c < numChannels; ++c)
        if (switchPending[c] && current[Smoothed::switchRamp + c] > 0.05 &&
            static_cast<double> (switchCountdown[c] - 1) <= 0.1 * sampleRate)
            return true;
    return false;
}

template <typename Front> bool Lumora20CDsp::runFrontControls (Front& front, int n, int numChannels) noexcept
{
    // A base sample whose controls' entries did not move shares the previous one's row.
    const std::uint64_t moved = advanceSmoothing();
    const bool takesOver = takesOverAtThisSample (numChannels);
    if (n == 0)
        front.lastStageRow = front.lastOutputRow = -1;
    if (n == 0 || (moved & stageControlEntries) != 0)
        front.stageControls[++front.lastStageRow] = readStageControls (current);
    front.stageRow[n] = front.lastStageRow;
    if (n == 0 || (moved & outputControlEntries) != 0)
        front.outputControls[++front.lastOutputRow] = readOutputControls (current);
    front.outputRow[n] = front.lastOutputRow;
    front.fade[n] = current[Smoothed::outputFade];
    front.polarity[n] = current[Smoothed::polarity];

    // The take-over's switch step waits for its output stage.
    if (!takesOver)
        for (int c = 0; c < numChannels; ++c)
            stepTubeSwitch (c);
    return takesOver;
}

namespace
{
    /** The input stage of base sample n for the channels in the lanes of T from c on, after its
        controls. */
    template <typename T, typename Front>
    LUMORA_ALWAYS_INLINE inline void runFrontInputStage (const Lumora20CDsp& e, Front& front, int n, int c,
                                                         InputState<T>& state) noexcept
    {
        double x[Lanes<T>::count];
        for (int l = 0; l < Lanes<T>::count; ++l)
            x[l] = finiteInput (front.input[c + l][n]);
        const double lineBlend = front.stageControls[front.stageRow[n]].lineBlend;
        const T u = runInputStage (state, e, Lanes<T>::load (x, 1), front.polarity[n], lineBlend);
        Lanes<T>::store (&front.interpolatorInput[c][n], Front::maxSamples, u);
    }
} // namespace

template <int OS, typename Sample>
void Lumora20CDsp::runPipelined (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
#if LUMORA_WIDE_KERNELS
    if (kernels == Kernels::wide512)
        runPipelinedWide512<OS> (numSamples, inputs, outputs);
    else if (kernels == Kernels::wide)
        runPipelinedWide<OS> (numSamples, inputs, outputs);
    else
#endif
        runPipelinedWith<OS, DoublePair> (numSamples, inputs, outputs);
}

#if LUMORA_WIDE_KERNELS
// Everything they call in this file is built into them for their instruction set (no fused
// multiply-add: neither target brings it, and contraction is off besides).
template <int OS, typename Sample>
__attribute__ ((target ("avx2"), flatten)) void Lumora20CDsp::runPipelinedWide (int numSamples, Sample* const* inputs,
                                                                                Sample* const* outputs) noexcept
{
    runPipelinedWith<OS, DoubleQuad> (numSamples, inputs, outputs);
}

// The same stages as the AVX2 set, with twice the registers; only the resampling sums go eight wide.
template <int OS, typename Sample>
__attribute__ ((target ("avx2,avx512f,avx512vl"), flatten)) void
Lumora20CDsp::runPipelinedWide512 (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    runPipelinedWith<OS, DoubleOct> (numSamples, inputs, outputs);
}
#endif

template <int OS, typename V, typename Sample>
void Lumora20CDsp::runPipelinedWith (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int numChannels = getNumProcessedChannels();
    if (numChannels <= 2)
    {
        runPipelinedOverlapped<OS, V> (numSamples, inputs, outputs);
        return;
    }

    constexpr int runLength = pipelinedSubSamples<OS> / OS;
    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int done = 0; done < numSamples;)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        const int n = numSamples - done < runLength ? numSamples - done : runLength;
        done += runPipelinedToTakeOver<OS, V> (n, in, out);
    }
}

/** The base samples up to the first take-over of a tube switch, that one included, or all of
    them, through the pipeline, the resampling sums in the lanes of V; returns how many it ran. */
template <int OS, typename V, typename Sample>
int Lumora20CDsp::runPipelinedToTakeOver (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    constexpr int maxSamples = pipelinedSubSamples<OS> / OS;
    constexpr int maxSubSamples = pipelinedSubSamples<OS>;
    const int numChannels = getNumProcessedChannels();

    RunFront<maxSamples> front;
    double subIn[maxChannels][maxSubSamples];
    double subOut[maxChannels][maxSubSamples];
    double decimated[maxChannels][maxSamples + V::count];
    double wet[maxSamples][maxChannels];

    // Pass 1, base sample by base sample: controls, switch count and input stage, up to a
    // take-over; the dry delay by the run.
    DelayRing& dryRing = *dryDelay;
    beginRunFront (front, dryRing, inputs, 0, numSamples, numChannels);
    for (int n = 0; n < numSamples; ++n)
    {
        front.takesOver = runFrontControls (front, n, numChannels);
        forChannelLanes (numChannels,
                         [&] (auto lanes, int c)
                         {
                             using T = decltype (lanes);
                             InputState<T> state = loadInputState<T> (*this, c);
                             runFrontInputStage (*this, front, n, c, state);
                             storeInputState (*this, c, state);
                         });
        if (front.takesOver)
        {
            front.numSamples = numSamples = n + 1;
            break;
        }
    }
    endRunFront (front, dryRing, numChannels);

    // Pass 2: interpolation. Pass 3: the valve stages of the whole run. Pass 4: decimation.
    interpolateRuns<OS, V> (*interpolatorHistory, numChannels, numSamples, front.interpolatorInput, interpolationTaps,
                            subIn);
    runValveStagesOfChannels<OS, maxSubSamples, true, (V::count > 2)> (*this, numChannels, front.stageControls,
                                                                       front.stageRow, numSamples * OS, subIn, subOut);
    decimateRuns<OS, V> (*decimatorHistory, numChannels, numSamples, decimationTable, subOut, decimated);

    // Pass 5: output equaliser, output transformer, Mix and mute, channel pairs side by side,
    // but for a take-over's base sample: there one channel's switch step is seen by the next
    // channel's output stage. Then base sample by base sample the meter and Power.
    const int beforeTakeOver = front.takesOver ? numSamples - 1 : numSamples;
    forChannelLanes (numChannels,
                     [&] (auto lanes, int c)
                     {
                         runOutputStages<decltype (lanes)> (*this, c, beforeTakeOver, front.outputControls,
                                                            front.outputRow, front.fade, decimated, front.dry, wet);
                     });
    if (front.takesOver)
    {
        const int n = numSamples - 1;
        const OutputControls& oc = front.outputControls[front.outputRow[n]];
        for (int c = 0; c < numChannels; ++c)
        {
            const double w = runChannelOutputStage (*this, c, oc, decimated[c][n], front.dry[n][c]);
            stepTubeSwitch (c);
            wet[n][c] = w * front.fade[n];
        }
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const double power = front.outputControls[front.outputRow[n]].power;
        double peak = 0.0;
        for (int k = 0; k < numChannels; ++k)
        {
            takeIntoPeak (peak, wet[n][k]);
            outputs[k][n] = static_cast<Sample> (blendWithDry (wet[n][k], front.dry[n][k], power));
        }
        stepMeter (peak);
    }
    tookOverThisSample = false;
    return numSamples;
}

/** One or two channels: the runs go through the pipeline as in runPipelinedToTakeOver(), but each
    run's first pass shares a loop with the output stage, the meter and Power of the run before it.
    Those are chains of their own (the transformers', the meter's), which then run side by side. A
    run that takes a switch over ends there, and the first pass of the run after it waits for the
    take-over's switch steps. */
template <int OS, typename V, typename Sample>
void Lumora20CDsp::runPipelinedOverlapped (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    constexpr int maxSamples = pipelinedSubSamples<OS> / OS;
    constexpr int maxSubSamples = pipelinedSubSamples<OS>;
    constexpr int decimatedLength = maxSamples + V::count;
    const int numChannels = getNumProcessedChannels();

    // One or two channels: the arrays hold two.
    using Front = RunFront<maxSamples, 2>;
    Front fronts[2];
    double subIn[2][maxSubSamples];
    double subOut[2][maxSubSamples];
    double decimated[2][decimatedLength];
    DelayRing& dryRing = *dryDelay;

    // fn (lanes) with the lanes of the channels. (The resampling and valve passes stay outside the
    // lambdas below: in the wide kernels they must be compiled in the kernel's own body.)
    const auto inLanes = [&] (auto&& fn) LUMORA_ALWAYS_INLINE
    {
        if (numChannels == 2)
            fn (DoublePair{});
        else
            fn (0.0);
    };
    // Base sample n of a run's first pass; false once the run has ended at a take-over.
    const auto runFront = [&] (Front& front, int n, auto& inputState) LUMORA_ALWAYS_INLINE
    {
        front.takesOver = runFrontControls (front, n, numChannels);
        runFrontInputStage (*this, front, n, 0, inputState);
        if (front.takesOver)
            front.numSamples = n + 1;
        return !front.takesOver;
    };
    const auto beginFront = [&] (Front& front, int first)
    {
        const int count = numSamples - first < maxSamples ? numSamples - first : maxSamples;
        beginRunFront (front, dryRing, inputs, first, count, numChannels);
    };
    // A whole first pass, when nothing is left to share its loop with.
    const auto runWholeFront = [&] (Front& front, int first)
    {
        beginFront (front, first);
        inLanes (
            [&] (auto lanes) LUMORA_ALWAYS_INLINE
            {
                using T = decltype (lanes);
                InputState<T> inputState = loadInputState<T> (*this, 0);
                for (int n = 0; n < front.numSamples && runFront (front, n, inputState); ++n)
                {
                }
                storeInputState (*this, 0, inputState);
            });
        endRunFront (front, dryRing, numChannels);
    };

    runWholeFront (fronts[0], 0);
    for (int done = 0, which = 0; done < numSamples; which ^= 1)
    {
        Front& front = fronts[which];
        Front& next = fronts[which ^ 1];
        const int count = front.numSamples;
        const int nextStart = done + count;

        interpolateRuns<OS, V> (*interpolatorHistory, numChannels, count, front.interpolatorInput, interpolationTaps,
                                subIn);
        runValveStagesOfChannels<OS, maxSubSamples, true, (V::count > 2)> (*this, numChannels, front.stageControls,
                                                                           front.stageRow, count * OS, subIn, subOut);
        decimateRuns<OS, V> (*decimatorHistory, numChannels, count, decimationTable, subOut, decimated);

        Sample* out[maxChannels];
        for (int c = 0; c < numChannels; ++c)
            out[c] = outputs[c] + done;
        // The meter and Power of base sample n, from its processed samples.
        const auto meterAndPower = [&] (int n, const double* wet, const OutputControls& oc) LUMORA_ALWAYS_INLINE
        {
            double peak = 0.0;
            for (int k = 0; k < numChannels; ++k)
            {
                takeIntoPeak (peak, wet[k]);
                out[k][n] = static_cast<Sample> (blendWithDry (wet[k], front.dry[n][k], oc.power));
            }
            stepMeter (peak);
        };
        const int beforeTakeOver = front.takesOver ? count - 1 : count;
        inLanes (
            [&] (auto lanes) LUMORA_ALWAYS_INLINE
            {
                using T = decltype (lanes);
                InputState<T> inputState = loadInputState<T> (*this, 0);
                OutputState<T> outputState = loadOutputState<T> (*this, 0);
                // Output equaliser, output transformer, Mix and mute, then the meter and Power.
                const auto back = [&] (int n) LUMORA_ALWAYS_INLINE
                {
                    const OutputControls& oc = front.outputControls[front.outputRow[n]];
                    const T d = Lanes<T>::load (&front.dry[n][0], 1);
                    T w = runOutputStage (outputState, *this, oc, Lanes<T>::load (&decimated[0][n], decimatedLength)) *
                          transformerOutputGain;
                    w = blendWithDry (w, d, oc.mix);
                    double wet[Lanes<T>::count];
                    Lanes<T>::store (wet, 1, w * front.fade[n]);
                    meterAndPower (n, wet, oc);
                };
                int n = 0;
                if (!front.takesOver && nextStart < numSamples)
                {
                    // The next run is never the longer.
                    beginFront (next, nextStart);
                    for (bool fronting = true; fronting; ++n)
                    {
                        back (n);
                        fronting = runFront (next, n, inputState) && n + 1 < next.numSamples;
                    }
                    endRunFront (next, dryRing, numChannels);
                }
                for (; n < beforeTakeOver; ++n)
                    back (n);
                storeInputState (*this, 0, inputState);
                storeOutputState (*this, 0, outputState);
            });
        if (front.takesOver)
        {
            // Channel by channel with the switch step between, as in the sample-by-sample order.
            const int n = count - 1;
            const OutputControls& oc = front.outputControls[front.outputRow[n]];
            double wet[maxChannels];
            for (int c = 0; c < numChannels; ++c)
            {
                wet[c] = runChannelOutputStage (*this, c, oc, decimated[c][n], front.dry[n][c]) * front.fade[n];
                stepTubeSwitch (c);
            }
            tookOverThisSample = false;
            meterAndPower (n, wet, oc);
            if (nextStart < numSamples)
                runWholeFront (next, nextStart);
        }
        done = nextStart;
    }
}

template void Lumora20CDsp::runPipelined<1, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<2, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<4, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<1, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runPipelined<2, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runPipelined<4, double> (int, double* const*, double* const*) noexcept;

} // namespace QMA
