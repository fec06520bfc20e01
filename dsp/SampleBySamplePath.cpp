// The sample-by-sample path: the model one base sample at a time, in its own order. It is the
// reference that the pipelined path is held to.

#include "dsp/InputStage.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/OutputStage.h"
#include "dsp/PackedValveStages.h"
#include "dsp/ResamplingSums.h"

namespace QMA
{

using namespace engine;

template <int OS, typename Sample>
void Lumora20CDsp::runSampleBySample (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    const int numChannels = getNumProcessedChannels();

    double dry[maxChannels];
    double subIn[maxChannels][OS];
    double subOut[maxChannels][OS];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    for (int n = 0; n < numSamples; ++n)
    {
        // 1. Smoothing.
        advanceSmoothing();

        // 2. Input stage, channel by channel: dry delay, polarity, input transformer, and the
        // interpolation of this base sample's sub-samples.
        const double polarity = current[Smoothed::polarity];
        const double lineBlend = current[Smoothed::lineBlend];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (inputs[c][n]);
            dry[c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);

            // Written at w (both copies) and read newest first; only then does w move on.
            InputState<double> inputState = loadInputState<double> (*this, c);
            const double u = runInputStage (inputState, *this, finiteInput (x), polarity, lineBlend);
            storeInputState (*this, c, inputState);
            double* const h = interpolatorRing.buffers[c];
            int& w = interpolatorRing.writeIndexes[c];
            h[w] = u;
            h[w + interpolationLength] = u;
            interpolate<OS> (h + w + interpolationLength, interpolationTaps, subIn[c]);
            if (++w == interpolationLength)
                w = 0;
        }

        // 3. Valve stages at the raised rate.
        const StageControls<double> stageControls = readStageControls (current);
        const int row = 0;
        runValveStagesOfChannels<OS, OS> (*this, numChannels, &stageControls, &row, OS, subIn, subOut);

        // 4. Output stage, channel by channel: a tube switch on one channel is seen by the next.
        const OutputControls oc = readOutputControls (current);
        const double fade = current[Smoothed::outputFade];
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            // Decimation reads the history before this base sample's sub-samples enter it, so
            // that interpolation and decimation together delay by exactly 32 base samples.
            const double d = decimate<OS> (decimatorRing.buffers[c] + decimatorRing.writeIndexes[c], decimationTable);
            for (int l = 0; l < OS; ++l)
                pushDelayRing (decimatorRing, c, subOut[c][l]);

            double wet = runChannelOutputStage (*this, c, oc, d, dry[c]);
            stepTubeSwitch (c);

            wet = wet * fade; // the switch mute
            takeIntoPeak (peak, wet);
            outputs[c][n] = static_cast<Sample> (blendWithDry (wet, dry[c], oc.power));
        }

        // 5. Meter.
        stepMeter (peak);
        tookOverThisSample = false;
    }
}

template void Lumora20CDsp::runSampleBySample<1, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runSampleBySample<2, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runSampleBySample<4, float> (int, float* const*, float* const*) noexcept;
template void Lumora20CDsp::runSampleBySample<1, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runSampleBySample<2, double> (int, double* const*, double* const*) noexcept;
template void Lumora20CDsp::runSampleBySample<4, double> (int, double* const*, double* const*) noexcept;

} // namespace QMA
