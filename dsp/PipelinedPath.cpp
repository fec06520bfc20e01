// The pipelined path: the same model, stage by stage over a run of base samples. Nothing that the
// output stage does reaches the valve stages but a tube switch's take-over (otherwise the switch
// step only counts down), so the stages of a run up to such a base sample go through one
// pipeline, the FIR sums of several base samples run side by side and channel pairs share the
// lanes of one register; the take-over's base sample itself goes through the sample-by-sample
// path. Every value is the one the sample-by-sample order gives.

#include "dsp/InputStage.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/OutputStage.h"
#include "dsp/ResamplingSums.h"
#include "dsp/ValveStages.h"

namespace QMA
{

using namespace engine;

namespace
{
    constexpr int maxChannels = Lumora20CDsp::maxChannels;

    /** Pushes a run of values into one channel of a ring, oldest first. */
    void pushRun (DelayRing& ring, int c, const double* values, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            pushDelayRing (ring, c, values[i]);
    }

    /** The interpolation of a run: each channel's previous 32 inputs followed by the run's, in
        time order, so that the FIRs of several base samples run side by side (each phase's sum
        still adds its taps newest first). Channel pairs share the lanes of one register; a lone
        channel puts two base samples in them instead, lane 1 one input later, with an odd last
        sample on its own. */
    template <int OS, int MaxSamples>
    void interpolateRuns (DelayRing& ring, int numChannels, int numSamples,
                          const double (&inputs)[maxChannels][MaxSamples],
                          const double (&table)[4][interpolationLength],
                          double (&subIn)[maxChannels][MaxSamples * OS]) noexcept
    {
        constexpr int held = interpolationLength - 1;
        alignas (16) double taps[interpolationLength][OS];
        transposeInterpolationTable<OS> (table, taps);
        DoublePair pairTaps[interpolationLength][OS]; // the same taps in both lanes
        for (int j = 0; j < interpolationLength; ++j)
            for (int l = 0; l < OS; ++l)
                pairTaps[j][l] = DoublePair::broadcast (taps[j][l]);

        int c = 0;
        for (; c + 2 <= numChannels; c += 2)
        {
            DoublePair timeline[held + MaxSamples];
            const double* const h0 = ring.buffers[c] + ring.writeIndexes[c] + 1;
            const double* const h1 = ring.buffers[c + 1] + ring.writeIndexes[c + 1] + 1;
            for (int i = 0; i < held; ++i)
                timeline[i] = DoublePair{ h0[i], h1[i] };
            for (int n = 0; n < numSamples; ++n)
                timeline[held + n] = DoublePair{ inputs[c][n], inputs[c + 1][n] };

            interpolateRun<OS, 1> (timeline + held, numSamples, pairTaps,
                                   [&] (int m, DoublePair x)
                                   {
                                       subIn[c][m] = x[0];
                                       subIn[c + 1][m] = x[1];
                                   });
            pushRun (ring, c, inputs[c], numSamples);
            pushRun (ring, c + 1, inputs[c + 1], numSamples);
        }
        for (; c < numChannels; ++c)
        {
            double timeline[held + MaxSamples];
            const double* const h = ring.buffers[c] + ring.writeIndexes[c] + 1;
            for (int i = 0; i < held; ++i)
                timeline[i] = h[i];
            for (int n = 0; n < numSamples; ++n)
                timeline[held + n] = inputs[c][n];

            DoublePair staggered[held + MaxSamples];
            for (int i = 0; i + 1 < held + numSamples; ++i)
                staggered[i] = DoublePair{ timeline[i], timeline[i + 1] };
            const int numEven = numSamples & ~1;
            interpolateRun<OS, 2> (staggered + held, numEven, pairTaps,
                                   [&] (int m, DoublePair x)
                                   {
                                       subIn[c][m] = x[0];
                                       subIn[c][m + OS] = x[1];
                                   });
            if (numEven < numSamples)
                interpolateRun<OS, 1> (timeline + held + numEven, 1, taps,
                                       [&] (int m, double x) { subIn[c][numEven * OS + m] = x; });
            pushRun (ring, c, inputs[c], numSamples);
        }
    }

    /** The decimation of a run. Each base sample's sum reads the history as it was before its own
        sub-samples entered: the ring's sub-samples followed by the run's, in time order, so that
        the sums of the run are independent chains, each still adding its taps in order. Channel
        pairs share the lanes of one register; a lone channel puts two base samples in them, lane 1
        reading OS sub-samples later, with an odd last sample on its own. */
    template <int OS, int MaxSubSamples>
    void decimateRuns (DelayRing& ring, int numChannels, int numSamples, const double (&table)[129],
                       const double (&subOut)[maxChannels][MaxSubSamples],
                       double (&decimated)[MaxSubSamples / OS][maxChannels]) noexcept
    {
        constexpr int length = decimationOrder<OS> + 1;
        const int numSubSamples = numSamples * OS;
        DoublePair pairTable[length];
        for (int j = 0; j < length; ++j)
            pairTable[j] = DoublePair::broadcast (table[j]);

        int c = 0;
        for (; c + 2 <= numChannels; c += 2)
        {
            DoublePair timeline[length + MaxSubSamples];
            const double* const oldest0 = ring.buffers[c] + ring.writeIndexes[c];
            const double* const oldest1 = ring.buffers[c + 1] + ring.writeIndexes[c + 1];
            for (int i = 0; i < length; ++i)
                timeline[i] = DoublePair{ oldest0[i], oldest1[i] };
            for (int m = 0; m < numSubSamples; ++m)
                timeline[length + m] = DoublePair{ subOut[c][m], subOut[c + 1][m] };

            decimateRun<OS, 1> (timeline, numSamples, pairTable,
                                [&] (int n, DoublePair d)
                                {
                                    decimated[n][c] = d[0];
                                    decimated[n][c + 1] = d[1];
                                });
            for (int m = 0; m < numSubSamples; ++m)
            {
                pushDelayRing (ring, c, subOut[c][m]);
                pushDelayRing (ring, c + 1, subOut[c + 1][m]);
            }
        }
        for (; c < numChannels; ++c)
        {
            double timeline[length + MaxSubSamples];
            const double* const oldestFirst = ring.buffers[c] + ring.writeIndexes[c];
            for (int i = 0; i < length; ++i)
                timeline[i] = oldestFirst[i];
            for (int m = 0; m < numSubSamples; ++m)
                timeline[length + m] = subOut[c][m];

            DoublePair staggered[length + MaxSubSamples];
            for (int m = 0; m + OS < length + numSubSamples; ++m)
                staggered[m] = DoublePair{ timeline[m], timeline[m + OS] };
            const int numEven = numSamples & ~1;
            decimateRun<OS, 2> (staggered, numEven, pairTable,
                                [&] (int n, DoublePair d)
                                {
                                    decimated[n][c] = d[0];
                                    decimated[n + 1][c] = d[1];
                                });
            if (numEven < numSamples)
                decimateRun<OS, 1> (timeline + numEven * OS, 1, table,
                                    [&] (int, double d) { decimated[numEven][c] = d; });
            pushRun (ring, c, subOut[c], numSubSamples);
        }
    }

    /** The output equaliser, the output transformer, Mix and the switch mute of a run for the
        channels in the lanes of T from c on; wet[n][c] takes the result. */
    template <typename T, int MaxSamples>
    void runOutputStages (Lumora20CDsp& e, int c, int numSamples, const OutputControls* controls, const int* rows,
                          const double (&decimated)[MaxSamples][maxChannels],
                          const double (&dry)[MaxSamples][maxChannels], double (&wet)[MaxSamples][maxChannels]) noexcept
    {
        OutputState<T> state = loadOutputState<T> (e, c);
        for (int n = 0; n < numSamples; ++n)
        {
            const OutputControls& oc = controls[rows[n]];
            const T d = Lanes<T>::load (&dry[n][c], 1);
            T w = runOutputStage (state, e, oc, Lanes<T>::load (&decimated[n][c], 1)) * e.transformerOutputGain;
            w = blendWithDry (w, d, oc.mix);
            Lanes<T>::store (&wet[n][c], 1, w * oc.fade);
        }
        storeOutputState (e, c, state);
    }
} // namespace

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

template <int OS, typename Sample>
void Lumora20CDsp::runPipelined (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int numChannels = getNumProcessedChannels();
    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int done = 0; done < numSamples;)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            in[c] = inputs[c] + done;
            out[c] = outputs[c] + done;
        }
        const int ran = runPipelinedToTakeOver<OS> (numSamples - done, in, out);
        done += ran;
        if (done < numSamples)
        {
            // The take-over's base sample, whose smoothing step the pipeline has taken.
            for (int c = 0; c < numChannels; ++c)
            {
                in[c] += ran;
                out[c] += ran;
            }
            runSampleBySample<OS> (1, in, out, true);
            ++done;
        }
    }
}

/** The base samples before the first take-over of a tube switch, or all of them, through the
    pipeline; returns how many it ran. At a take-over it has taken that base sample's smoothing
    step. */
template <int OS, typename Sample>
int Lumora20CDsp::runPipelinedToTakeOver (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    constexpr int maxSamples = pipelinedSubSamples / OS;
    constexpr int maxSubSamples = pipelinedSubSamples;
    const int numChannels = getNumProcessedChannels();

    StageControls<double> stageControls[maxSamples];
    OutputControls outputControls[maxSamples];
    int stageRow[maxSamples], outputRow[maxSamples];
    int lastStageRow = -1, lastOutputRow = -1;
    double dry[maxSamples][maxChannels];
    double interpolatorInput[maxChannels][maxSamples];
    double subIn[maxChannels][maxSubSamples];
    double subOut[maxChannels][maxSubSamples];
    double decimated[maxSamples][maxChannels];
    double wet[maxSamples][maxChannels];

    DelayRing& dryRing = *dryDelay;

    // Pass 1, base sample by base sample: controls, switch count, dry delay and input stage, up
    // to a take-over.
    for (int n = 0; n < numSamples; ++n)
    {
        // A base sample whose controls' entries did not move shares the previous one's row.
        const std::uint64_t moved = advanceSmoothing();
        if (takesOverAtThisSample (numChannels))
        {
            numSamples = n;
            break;
        }
        if (n == 0 || (moved & stageControlEntries) != 0)
            stageControls[++lastStageRow] = readStageControls (current);
        stageRow[n] = lastStageRow;
        if (n == 0 || (moved & outputControlEntries) != 0)
            outputControls[++lastOutputRow] = readOutputControls (current);
        outputRow[n] = lastOutputRow;

        for (int c = 0; c < numChannels; ++c)
            stepTubeSwitch (c);

        const double polarity = current[Smoothed::polarity];
        const double lineBlend = stageControls[stageRow[n]].lineBlend;
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (inputs[c][n]);
            dry[n][c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);
            interpolatorInput[c][n] = runInputStage (*this, c, x, polarity, lineBlend);
        }
    }

    if (numSamples == 0)
        return 0;

    // Pass 2: interpolation. Pass 3: the valve stages of the whole run. Pass 4: decimation.
    interpolateRuns<OS> (*interpolatorHistory, numChannels, numSamples, interpolatorInput, interpolationTable, subIn);
    runValveStagesOfChannels<OS, maxSubSamples> (*this, numChannels, stageControls, stageRow, numSamples * OS, subIn,
                                                 subOut);
    decimateRuns<OS> (*decimatorHistory, numChannels, numSamples, decimationTable, subOut, decimated);

    // Pass 5: output equaliser, output transformer, Mix and mute, channel pairs side by side;
    // then base sample by base sample the meter and Power.
    forChannelLanes (
        numChannels, [&] (auto lanes, int c)
        { runOutputStages<decltype (lanes)> (*this, c, numSamples, outputControls, outputRow, decimated, dry, wet); });

    for (int n = 0; n < numSamples; ++n)
    {
        const double power = outputControls[outputRow[n]].power;
        double peak = 0.0;
        for (int k = 0; k < numChannels; ++k)
        {
            takeIntoPeak (peak, wet[n][k]);
            outputs[k][n] = static_cast<Sample> (blendWithDry (wet[n][k], dry[n][k], power));
        }
        stepMeter (peak);
    }
    return numSamples;
}

template void Lumora20CDsp::runPipelined<1, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<2, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<4, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runPipelined<1, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runPipelined<2, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runPipelined<4, double> (int, double* const*, double* const*) noexcept;

} // namespace QMA
