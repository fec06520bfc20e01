// The per-sample signal path of Lumora20CDsp.

#include "dsp/Lumora20CDsp.h"

#include "dsp/ValveTables.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace QMA
{

namespace
{
    constexpr double resamplingScale = 8.70142984443495; // level at which the valve stages see the input
    constexpr double plus6dB = 1.9952623149688795;
    constexpr double micNetworkFeed = 0.06823386941416697; // -23.32 dB
    constexpr double minus8dB = 0.3981071705534972;
    constexpr double plus4dB = 1.5848931924611136;
    constexpr double meterPeakGain = 5.3088444423098835; // +14.5 dB
    constexpr double stage4OutputScale = 0.3;

    /** Inline twin of lookUpCurve() for the sub-sample loop; a NaN reads position 0. */
    inline double lookUp (const TubeCurve& curve, double x) noexcept
    {
        constexpr double last = TubeCurve::numSamples - 1;
        const double r = x * curve.scale + 0.5;
        // r above 1 gives r * last at or above last, r below 0 a negative product, so the clamp
        // of the product equals the clamp of r; std::max puts a NaN at 0.
        const double position = std::max (0.0, std::min (r * last, last));
        const int k = static_cast<int> (position);
        const int j = k < TubeCurve::numSamples - 2 ? k : TubeCurve::numSamples - 2;
        const double f = position - static_cast<double> (k);
        return curve.samples[k] + (curve.samples[j + 1] - curve.samples[k]) * f;
    }

    /** One 50 ms step of every smoothed value towards its target. */
    inline void advanceSmoothing (double* __restrict current, const double* __restrict target, std::uint64_t count,
                                  double coefficient) noexcept
    {
        for (std::uint64_t i = 0; i < count; ++i)
            current[i] = (target[i] - current[i]) * coefficient + current[i];
    }

    /** Transposed direct form II on (b0, b1, a1, b2, a2). */
    inline double runSection (const double* k, double* s, double x) noexcept
    {
        const double y = k[0] * x + s[0];
        s[0] = k[1] * x - k[2] * y + s[1];
        s[1] = k[3] * x - k[4] * y;
        return y;
    }

    /** First-order section on a single state (b2 = a2 = 0). */
    inline double runFirstOrder (const BiquadCoefficients& k, double& s, double x) noexcept
    {
        const double y = k.b0 * x + s;
        s = k.b1 * x - k.a1 * y;
        return y;
    }

    /** Transformer: a flux that saturates the core (1 - m^8) ahead of a high-pass, at the base rate. */
    inline double runTransformer (const BiquadCoefficients& hp, double& flux, double& state, double x,
                                  double inverseRate, double drive, double leak) noexcept
    {
        const double m = flux;
        const double m2 = m * m;
        const double m4 = m2 * m2;
        const double m8 = m4 * m4;
        const double v = (1.0 - m8) * x;
        const double o = hp.b0 * v + state;
        state = hp.b1 * v - hp.a1 * o;
        const double t = (inverseRate * o) * drive - leak * m + m;
        flux = t > 1.0 ? 1.0 : (t < -1.0 ? -1.0 : t);
        return o;
    }

    /** One state-variable filter step; returns the weighted sum of its three outputs. */
    inline double runNetwork (double* s, double in, double g, double twoR, double d, double hpMix, double bpMix,
                              double lpMix) noexcept
    {
        const double hp = (in - (g + twoR) * s[0] - s[1]) / d;
        const double bp = g * hp + s[0];
        const double lp = g * bp + s[1];
        s[0] = s[0] + (2.0 * g) * hp;
        s[1] = s[1] + (2.0 * g) * bp;
        return hpMix * hp + bpMix * bp + lpMix * lp;
    }
} // namespace

template <int OS, typename Sample>
void Lumora20CDsp::processBlock (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    constexpr int order = 32 * OS;
    constexpr int decimatorLength = order + 1;
    constexpr int interpolatorLength = 33;
    const int numChannels = getNumProcessedChannels();

    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        in[c] = inputs[c];
        out[c] = outputs[c];
    }

    double dry[maxChannels];
    double subIn[maxChannels][OS];
    double subOut[maxChannels][OS];
    double decimated[maxChannels];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    // Fixed for the whole block (only prepare() changes them); held in locals so that the
    // compiler need not reload them after every state store.
    const BiquadCoefficients hp1 = couplingHighPass1, hp2 = couplingHighPass2, hp3 = couplingHighPass3,
                             hp4 = couplingHighPass4, transformerHp = transformerHighPass;
    const double bias1Coefficient = stage1BiasCoefficient, bias1Ratio = stage1BiasRatio;
    const double bias3Ratio = stage3BiasRatio;
    const double bias4Coefficient = stage4BiasCoefficient, bias4Ratio = stage4BiasRatio;
    const double inverseRate = inverseSampleRate, leak = transformerLeak;

    // The interpolation taps tap-major, so that the OS phases of one tap are adjacent.
    alignas (16) double interpolationTaps[interpolatorLength][OS];
    for (int j = 0; j < interpolatorLength; ++j)
        for (int l = 0; l < OS; ++l)
            interpolationTaps[j][l] = interpolationTable[l][j];

    // Interpolation of channels c0 .. c0 + G - 1 side by side: G x OS independent sums, each
    // adding its taps newest first.
    const auto interpolateGroup = [&] (auto groupSize, int c0)
    {
        constexpr int G = decltype (groupSize)::value;
        const double* newest[G];
        for (int k = 0; k < G; ++k)
            newest[k] = interpolatorRing.buffers[c0 + k] + interpolatorRing.writeIndexes[c0 + k] + interpolatorLength;

        double sum[G][OS]{};
        for (int j = 0; j < interpolatorLength; ++j)
            for (int k = 0; k < G; ++k)
                for (int l = 0; l < OS; ++l)
                    sum[k][l] += interpolationTaps[j][l] * newest[k][-j];

        for (int k = 0; k < G; ++k)
            for (int l = 0; l < OS; ++l)
                subIn[c0 + k][l] = sum[k][l];
    };

    for (int n = 0; n < numSamples; ++n)
    {
        // 1. Smoothing
        const double smoothing = smoothingCoefficient;
        advanceSmoothing (current, target, numSmoothed, smoothing);

        // 3. Input stage: dry delay, polarity, input transformer, then interpolation.
        const double polarity = current[Smoothed::polarity];
        const double lineBlend = current[Smoothed::lineBlend];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (*in[c]++);
            dry[c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);

            const double p = (x + x) * polarity - x;
            double o = runTransformer (transformerHp, inputTransformerFlux[c], inputTransformerState[c], p, inverseRate,
                                       transformerInputDrive, leak);
            o = o * transformerInputGain;
            const double u = ((p - o) * lineBlend + o) * resamplingScale;

            double* const h = interpolatorRing.buffers[c];
            const int w = interpolatorRing.writeIndexes[c];
            h[w] = u;
            h[w + interpolatorLength] = u;
        }

        int c0 = 0;
        for (; c0 + 2 <= numChannels; c0 += 2)
            interpolateGroup (std::integral_constant<int, 2>(), c0);
        if (c0 < numChannels)
            interpolateGroup (std::integral_constant<int, 1>(), c0);

        for (int c = 0; c < numChannels; ++c)
        {
            int& w = interpolatorRing.writeIndexes[c];
            if (++w == interpolatorLength)
                w = 0;
        }

        // 4. Valve stages at the raised rate, channels side by side. Each channel's decimation
        // sum (over the history before this sample's sub-samples enter it) runs in the same loop,
        // its terms still added in tap order, so that its long chain of additions overlaps the
        // stages' work.
        const double g = current[Smoothed::networkG];
        const double twoR = 2.0 * current[Smoothed::networkR];
        const double networkD = twoR * g + (g * g + 1.0);
        const double hpMix = current[Smoothed::networkHighPassMix];
        const double bpMix = current[Smoothed::networkBandPassMix];
        const double lpMix = current[Smoothed::networkLowPassMix];
        double bassK[5], midK[5], trebleK[5];
        for (int i = 0; i < 5; ++i)
        {
            bassK[i] = current[Smoothed::bassCoefficients + i];
            midK[i] = current[Smoothed::midCoefficients + i];
            trebleK[i] = current[Smoothed::trebleCoefficients + i];
        }
        const double interstage = current[Smoothed::interstageGain];
        const double level = current[Smoothed::outputLevel];
        const double tubeG = target[Smoothed::tubeGain];
        const int curveIndex = activeTubeSlot + activeBias;
        const TubeCurve& t1 = stage1Curves[curveIndex];
        const TubeCurve& t2 = stage2Curves[curveIndex];
        const TubeCurve& t3 = stage3Curves[curveIndex];
        const TubeCurve& t4 = stage4Curve;
        const double t2Zero = t2.samples[1023] + (t2.samples[1024] - t2.samples[1023]) * 0.5;
        const double supply1 = stage1Supply[activeBias];
        const double supply3 = stage3Supply[activeBias];

        const auto runValveGroup = [&] (auto groupSize, int first)
        {
            constexpr int G = decltype (groupSize)::value;
            double bias1[G], bias3[G], bias4[G], line[G][2], mic[G][2], hp1s[G], bassS[G][2], midS[G][2], trebleS[G][2],
                hp2s[G], hp3s[G], hp4s[G], decimation[G];
            const double* history[G];

            for (int k = 0; k < G; ++k)
            {
                const int c = first + k;
                bias1[k] = stage1Bias[c];
                bias3[k] = stage3Bias[c];
                bias4[k] = stage4Bias[c];
                hp1s[k] = couplingHighPass1State[c][0];
                hp2s[k] = couplingHighPass2State[c][0];
                hp3s[k] = couplingHighPass3State[c][0];
                hp4s[k] = couplingHighPass4State[c][0];
                for (int i = 0; i < 2; ++i)
                {
                    line[k][i] = lineNetworkState[c][i];
                    mic[k][i] = micNetworkState[c][i];
                    bassS[k][i] = bassState[c][i];
                    midS[k][i] = midState[c][i];
                    trebleS[k][i] = trebleState[c][i];
                }
                history[k] = decimatorRing.buffers[c] + decimatorRing.writeIndexes[c] + decimatorLength;
                decimation[k] = 0.0;
            }

            // Stage by stage over the sub-samples: each stage's state still advances sub-sample by
            // sub-sample, but the next stage can start on the first sub-sample while this one works
            // on the later ones.
            const auto decimate = [&] (int fromTap, int toTap)
            {
                for (int j = fromTap; j < toTap; ++j)
                    for (int k = 0; k < G; ++k)
                        decimation[k] += decimationTable[j] * history[k][-j];
            };
            constexpr int chunk = (order + 1) / 4;

            double y1[G][OS], v[G][OS], z[G][OS];
            for (int l = 0; l < OS; ++l)
            {
                for (int k = 0; k < G; ++k)
                {
                    y1[k][l] = lookUp (t1, subIn[first + k][l] - bias1[k]) * tubeG;
                    bias1[k] = ((supply1 - y1[k][l]) * bias1Ratio - bias1[k]) * bias1Coefficient + bias1[k];
                }
            }

            for (int l = 0; l < OS; ++l)
            {
                for (int k = 0; k < G; ++k)
                {
                    const double lineOut =
                        runNetwork (line[k], subIn[first + k][l] * -plus6dB, g, twoR, networkD, hpMix, bpMix, lpMix);
                    const double micOut = runNetwork (mic[k], (y1[k][l] * micNetworkFeed) * plus6dB, g, twoR, networkD,
                                                      hpMix, bpMix, lpMix);
                    v[k][l] = micOut + (lineOut - micOut) * lineBlend;
                }
            }
            decimate (0, chunk);

            for (int l = 0; l < OS; ++l)
                for (int k = 0; k < G; ++k)
                    z[k][l] = (lookUp (t2, v[k][l]) - t2Zero) * tubeG * minus8dB;

            for (int l = 0; l < OS; ++l)
            {
                for (int k = 0; k < G; ++k)
                {
                    double x = runFirstOrder (hp1, hp1s[k], z[k][l]);
                    x = runSection (bassK, bassS[k], x);
                    x = runSection (midK, midS[k], x);
                    x = runSection (trebleK, trebleS[k], x);
                    x = x * interstage;
                    z[k][l] = runFirstOrder (hp2, hp2s[k], x);
                }
            }
            decimate (chunk, 2 * chunk);

            for (int l = 0; l < OS; ++l)
            {
                for (int k = 0; k < G; ++k)
                {
                    const double y3 = lookUp (t3, z[k][l] - bias3[k]) * tubeG;
                    bias3[k] = (supply3 - y3) * bias3Ratio;
                    z[k][l] = runFirstOrder (hp3, hp3s[k], y3);
                }
            }
            decimate (2 * chunk, 3 * chunk);

            for (int l = 0; l < OS; ++l)
            {
                for (int k = 0; k < G; ++k)
                {
                    const double y4 = lookUp (t4, z[k][l] - bias4[k]) * tubeG;
                    bias4[k] = ((stage4Supply - y4) * bias4Ratio - bias4[k]) * bias4Coefficient + bias4[k];
                    subOut[first + k][l] = runFirstOrder (hp4, hp4s[k], y4 * stage4OutputScale) * level;
                }
            }
            decimate (3 * chunk, order + 1);

            for (int k = 0; k < G; ++k)
            {
                const int c = first + k;
                decimated[c] = decimation[k];
                stage1Bias[c] = bias1[k];
                stage3Bias[c] = bias3[k];
                stage4Bias[c] = bias4[k];
                couplingHighPass1State[c][0] = hp1s[k];
                couplingHighPass2State[c][0] = hp2s[k];
                couplingHighPass3State[c][0] = hp3s[k];
                couplingHighPass4State[c][0] = hp4s[k];
                for (int i = 0; i < 2; ++i)
                {
                    lineNetworkState[c][i] = line[k][i];
                    micNetworkState[c][i] = mic[k][i];
                    bassState[c][i] = bassS[k][i];
                    midState[c][i] = midS[k][i];
                    trebleState[c][i] = trebleS[k][i];
                }
            }
        };

        c0 = 0;
        for (; c0 + 2 <= numChannels; c0 += 2)
            runValveGroup (std::integral_constant<int, 2>(), c0);
        if (c0 < numChannels)
            runValveGroup (std::integral_constant<int, 1>(), c0);

        // 5. Output stage, channel by channel: a tube switch on one channel is seen by the next.
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            for (int l = 0; l < OS; ++l)
                pushDelayRing (decimatorRing, c, subOut[c][l]);

            const double d = decimated[c] / resamplingScale;

            const double a = runSection (current + Smoothed::outputEq700Coefficients, outputEq700State[c], d);
            const double pMid = runSection (current + Smoothed::outputEq150Coefficients, outputEq150State[c], d);
            const double b = runSection (current + Smoothed::outputEq26kCoefficients, outputEq26kState[c], pMid);
            const double y = minus8dB * b + (plus4dB * a - minus8dB * b) * current[Smoothed::lineBlend];

            double wet = runTransformer (transformerHp, outputTransformerFlux[c], outputTransformerState[c], y,
                                         inverseRate, transformerOutputDrive, leak);
            wet = wet * transformerOutputGain;
            wet = (wet - dry[c]) * current[Smoothed::mix] + dry[c];

            stepTubeSwitch (c);

            wet = wet * current[Smoothed::outputFade];

            const double q = wet * meterPeakGain;
            if (!(std::fabs (q) < std::fabs (peak)))
                peak = q;

            *out[c]++ = static_cast<Sample> ((wet - dry[c]) * current[Smoothed::powerMix] + dry[c]);
        }

        // 6. Meter
        stepMeter (peak);
    }
}

template <int OS, typename Sample>
void Lumora20CDsp::processQuiet (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Without a pending tube switch nothing that the output stage does can reach the valve
    // stages: the switch step only counts down. The valve stages of several base samples then
    // run as one software pipeline (stage 1 on one sub-sample while stage 4 works on a sub-sample
    // four steps behind), each stage's state still advancing sub-sample by sub-sample with the
    // controls of its own base sample.
    constexpr int maxSamples = quietChunk;
    constexpr int maxSubSamples = quietChunk * OS;
    constexpr int order = 32 * OS;
    constexpr int decimatorLength = order + 1;
    constexpr int interpolatorLength = 33;
    const int numChannels = getNumProcessedChannels();
    const int numSubSamples = numSamples * OS;

    struct StageControls
    {
        double lineBlend, g, twoR, networkD, hpMix, bpMix, lpMix, interstage, level;
        double bass[5], mid[5], treble[5];
    };
    struct OutputControls
    {
        double eq700[5], eq150[5], eq26k[5];
        double lineBlend, mix, fade, power;
    };
    StageControls stageControls[maxSamples];
    OutputControls outputControls[maxSamples];
    double dry[maxSamples][maxChannels];
    double interpolatorInput[maxChannels][maxSamples];
    double subIn[maxChannels][maxSubSamples];
    double subOut[maxChannels][maxSubSamples];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    const BiquadCoefficients hp1 = couplingHighPass1, hp2 = couplingHighPass2, hp3 = couplingHighPass3,
                             hp4 = couplingHighPass4, transformerHp = transformerHighPass;
    const double bias1Coefficient = stage1BiasCoefficient, bias1Ratio = stage1BiasRatio;
    const double bias3Ratio = stage3BiasRatio;
    const double bias4Coefficient = stage4BiasCoefficient, bias4Ratio = stage4BiasRatio;
    const double inverseRate = inverseSampleRate, leak = transformerLeak;
    const double outputGain = transformerOutputGain;

    // Constant while no switch is pending.
    const double tubeG = target[Smoothed::tubeGain];
    const int curveIndex = activeTubeSlot + activeBias;
    const TubeCurve& t1 = stage1Curves[curveIndex];
    const TubeCurve& t2 = stage2Curves[curveIndex];
    const TubeCurve& t3 = stage3Curves[curveIndex];
    const TubeCurve& t4 = stage4Curve;
    const double t2Zero = t2.samples[1023] + (t2.samples[1024] - t2.samples[1023]) * 0.5;
    const double supply1 = stage1Supply[activeBias];
    const double supply3 = stage3Supply[activeBias];

    alignas (16) double interpolationTaps[interpolatorLength][OS];
    for (int j = 0; j < interpolatorLength; ++j)
        for (int l = 0; l < OS; ++l)
            interpolationTaps[j][l] = interpolationTable[l][j];

    // Pass 1, base sample by base sample: controls, switch count, input stage.
    for (int n = 0; n < numSamples; ++n)
    {
        const double smoothing = smoothingCoefficient;
        advanceSmoothing (current, target, numSmoothed, smoothing);

        StageControls& sc = stageControls[n];
        sc.lineBlend = current[Smoothed::lineBlend];
        sc.g = current[Smoothed::networkG];
        sc.twoR = 2.0 * current[Smoothed::networkR];
        sc.networkD = sc.twoR * sc.g + (sc.g * sc.g + 1.0);
        sc.hpMix = current[Smoothed::networkHighPassMix];
        sc.bpMix = current[Smoothed::networkBandPassMix];
        sc.lpMix = current[Smoothed::networkLowPassMix];
        sc.interstage = current[Smoothed::interstageGain];
        sc.level = current[Smoothed::outputLevel];
        OutputControls& oc = outputControls[n];
        for (int i = 0; i < 5; ++i)
        {
            sc.bass[i] = current[Smoothed::bassCoefficients + i];
            sc.mid[i] = current[Smoothed::midCoefficients + i];
            sc.treble[i] = current[Smoothed::trebleCoefficients + i];
            oc.eq700[i] = current[Smoothed::outputEq700Coefficients + i];
            oc.eq150[i] = current[Smoothed::outputEq150Coefficients + i];
            oc.eq26k[i] = current[Smoothed::outputEq26kCoefficients + i];
        }
        oc.lineBlend = sc.lineBlend;
        oc.mix = current[Smoothed::mix];
        oc.fade = current[Smoothed::outputFade];
        oc.power = current[Smoothed::powerMix];

        for (int c = 0; c < numChannels; ++c)
            stepTubeSwitch (c);

        const double polarity = current[Smoothed::polarity];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (inputs[c][n]);
            dry[n][c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);

            const double p = (x + x) * polarity - x;
            double o = runTransformer (transformerHp, inputTransformerFlux[c], inputTransformerState[c], p, inverseRate,
                                       transformerInputDrive, leak);
            o = o * transformerInputGain;
            const double u = ((p - o) * sc.lineBlend + o) * resamplingScale;

            interpolatorInput[c][n] = u;
        }
    }

    // Pass 1, interpolation: the previous 32 inputs followed by this run's, in time order, so
    // that the FIRs of two base samples run side by side (each phase's sum still adds its taps
    // newest first).
    for (int c = 0; c < numChannels; ++c)
    {
        double timeline[interpolatorLength - 1 + maxSamples];
        double* const h = interpolatorRing.buffers[c];
        int& w = interpolatorRing.writeIndexes[c];
        for (int i = 0; i < interpolatorLength - 1; ++i)
            timeline[i] = h[w + 1 + i];
        for (int n = 0; n < numSamples; ++n)
            timeline[interpolatorLength - 1 + n] = interpolatorInput[c][n];

        int n = 0;
        for (; n + 2 <= numSamples; n += 2)
        {
            const double* const newest0 = timeline + interpolatorLength - 1 + n;
            const double* const newest1 = newest0 + 1;
            double sum0[OS]{}, sum1[OS]{};
            for (int j = 0; j < interpolatorLength; ++j)
            {
                for (int l = 0; l < OS; ++l)
                {
                    sum0[l] += interpolationTaps[j][l] * newest0[-j];
                    sum1[l] += interpolationTaps[j][l] * newest1[-j];
                }
            }
            for (int l = 0; l < OS; ++l)
            {
                subIn[c][n * OS + l] = sum0[l];
                subIn[c][n * OS + OS + l] = sum1[l];
            }
        }
        for (; n < numSamples; ++n)
        {
            const double* const newest = timeline + interpolatorLength - 1 + n;
            double sum[OS]{};
            for (int j = 0; j < interpolatorLength; ++j)
                for (int l = 0; l < OS; ++l)
                    sum[l] += interpolationTaps[j][l] * newest[-j];
            for (int l = 0; l < OS; ++l)
                subIn[c][n * OS + l] = sum[l];
        }

        for (int i = 0; i < numSamples; ++i)
        {
            h[w] = interpolatorInput[c][i];
            h[w + interpolatorLength] = interpolatorInput[c][i];
            if (++w == interpolatorLength)
                w = 0;
        }
    }

    // Pass 2: the valve stages, channels side by side, as a five-step pipeline.
    const auto runValveGroup = [&] (auto groupSize, int first)
    {
        constexpr int G = decltype (groupSize)::value;
        double bias1[G], bias3[G], bias4[G], line[G][2], mic[G][2], hp1s[G], bassS[G][2], midS[G][2], trebleS[G][2],
            hp2s[G], hp3s[G], hp4s[G];
        for (int k = 0; k < G; ++k)
        {
            const int c = first + k;
            bias1[k] = stage1Bias[c];
            bias3[k] = stage3Bias[c];
            bias4[k] = stage4Bias[c];
            hp1s[k] = couplingHighPass1State[c][0];
            hp2s[k] = couplingHighPass2State[c][0];
            hp3s[k] = couplingHighPass3State[c][0];
            hp4s[k] = couplingHighPass4State[c][0];
            for (int i = 0; i < 2; ++i)
            {
                line[k][i] = lineNetworkState[c][i];
                mic[k][i] = micNetworkState[c][i];
                bassS[k][i] = bassState[c][i];
                midS[k][i] = midState[c][i];
                trebleS[k][i] = trebleState[c][i];
            }
        }

        double y1[G][maxSubSamples], v[G][maxSubSamples], toned[G][maxSubSamples], z4[G][maxSubSamples];
        for (int t = 0; t < numSubSamples + 4; ++t)
        {
            if (t < numSubSamples)
            {
                for (int k = 0; k < G; ++k)
                {
                    y1[k][t] = lookUp (t1, subIn[first + k][t] - bias1[k]) * tubeG;
                    bias1[k] = ((supply1 - y1[k][t]) * bias1Ratio - bias1[k]) * bias1Coefficient + bias1[k];
                }
            }

            if (const int i = t - 1; i >= 0 && i < numSubSamples)
            {
                const StageControls& sc = stageControls[i / OS];
                for (int k = 0; k < G; ++k)
                {
                    const double lineOut = runNetwork (line[k], subIn[first + k][i] * -plus6dB, sc.g, sc.twoR,
                                                       sc.networkD, sc.hpMix, sc.bpMix, sc.lpMix);
                    const double micOut = runNetwork (mic[k], (y1[k][i] * micNetworkFeed) * plus6dB, sc.g, sc.twoR,
                                                      sc.networkD, sc.hpMix, sc.bpMix, sc.lpMix);
                    v[k][i] = micOut + (lineOut - micOut) * sc.lineBlend;
                }
            }

            if (const int i = t - 2; i >= 0 && i < numSubSamples)
            {
                const StageControls& sc = stageControls[i / OS];
                for (int k = 0; k < G; ++k)
                {
                    double z = (lookUp (t2, v[k][i]) - t2Zero) * tubeG * minus8dB;
                    z = runFirstOrder (hp1, hp1s[k], z);
                    z = runSection (sc.bass, bassS[k], z);
                    z = runSection (sc.mid, midS[k], z);
                    z = runSection (sc.treble, trebleS[k], z);
                    z = z * sc.interstage;
                    toned[k][i] = runFirstOrder (hp2, hp2s[k], z);
                }
            }

            if (const int i = t - 3; i >= 0 && i < numSubSamples)
            {
                for (int k = 0; k < G; ++k)
                {
                    const double y3 = lookUp (t3, toned[k][i] - bias3[k]) * tubeG;
                    bias3[k] = (supply3 - y3) * bias3Ratio;
                    z4[k][i] = runFirstOrder (hp3, hp3s[k], y3);
                }
            }

            if (const int i = t - 4; i >= 0 && i < numSubSamples)
            {
                const StageControls& sc = stageControls[i / OS];
                for (int k = 0; k < G; ++k)
                {
                    const double y4 = lookUp (t4, z4[k][i] - bias4[k]) * tubeG;
                    bias4[k] = ((stage4Supply - y4) * bias4Ratio - bias4[k]) * bias4Coefficient + bias4[k];
                    subOut[first + k][i] = runFirstOrder (hp4, hp4s[k], y4 * stage4OutputScale) * sc.level;
                }
            }
        }

        for (int k = 0; k < G; ++k)
        {
            const int c = first + k;
            stage1Bias[c] = bias1[k];
            stage3Bias[c] = bias3[k];
            stage4Bias[c] = bias4[k];
            couplingHighPass1State[c][0] = hp1s[k];
            couplingHighPass2State[c][0] = hp2s[k];
            couplingHighPass3State[c][0] = hp3s[k];
            couplingHighPass4State[c][0] = hp4s[k];
            for (int i = 0; i < 2; ++i)
            {
                lineNetworkState[c][i] = line[k][i];
                micNetworkState[c][i] = mic[k][i];
                bassState[c][i] = bassS[k][i];
                midState[c][i] = midS[k][i];
                trebleState[c][i] = trebleS[k][i];
            }
        }
    };

    int c0 = 0;
    for (; c0 + 2 <= numChannels; c0 += 2)
        runValveGroup (std::integral_constant<int, 2>(), c0);
    if (c0 < numChannels)
        runValveGroup (std::integral_constant<int, 1>(), c0);

    // Pass 3: decimation. Each base sample's sum reads the history as it was before its own
    // sub-samples entered: the ring's last samples followed by this run's, laid out in time
    // order, so that the sums of the whole run are independent chains, each still adding its
    // taps in order.
    double decimated[maxSamples][maxChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        double timeline[decimatorLength + maxSubSamples];
        const double* const oldestFirst = decimatorRing.buffers[c] + decimatorRing.writeIndexes[c];
        for (int i = 0; i < decimatorLength; ++i)
            timeline[i] = oldestFirst[i];
        for (int m = 0; m < numSubSamples; ++m)
            timeline[decimatorLength + m] = subOut[c][m];

        // Four base samples at a time: four independent chains, each reading its taps
        // contiguously, newest first.
        double sum[maxSamples];
        int n = 0;
        for (; n + 4 <= numSamples; n += 4)
        {
            const double* const x0 = timeline + decimatorLength + n * OS;
            const double* const x1 = x0 + OS;
            const double* const x2 = x1 + OS;
            const double* const x3 = x2 + OS;
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            s0 += decimationTable[0] * timeline[n * OS]; // the oldest sub-sample held
            s1 += decimationTable[0] * timeline[n * OS + OS];
            s2 += decimationTable[0] * timeline[n * OS + 2 * OS];
            s3 += decimationTable[0] * timeline[n * OS + 3 * OS];
            for (int j = 1; j <= order; ++j)
            {
                const double tap = decimationTable[j];
                s0 += tap * x0[-j];
                s1 += tap * x1[-j];
                s2 += tap * x2[-j];
                s3 += tap * x3[-j];
            }
            sum[n] = s0;
            sum[n + 1] = s1;
            sum[n + 2] = s2;
            sum[n + 3] = s3;
        }
        for (; n < numSamples; ++n)
        {
            const double* const x = timeline + decimatorLength + n * OS;
            double s0 = 0.0;
            s0 += decimationTable[0] * timeline[n * OS];
            for (int j = 1; j <= order; ++j)
                s0 += decimationTable[j] * x[-j];
            sum[n] = s0;
        }
        for (int i = 0; i < numSamples; ++i)
            decimated[i][c] = sum[i];

        for (int m = 0; m < numSubSamples; ++m)
            pushDelayRing (decimatorRing, c, subOut[c][m]);
    }

    // Pass 4, base sample by base sample: output equaliser, output transformer, blends, meter.
    for (int n = 0; n < numSamples; ++n)
    {
        const OutputControls& oc = outputControls[n];
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            const double d = decimated[n][c] / resamplingScale;
            const double a = runSection (oc.eq700, outputEq700State[c], d);
            const double pMid = runSection (oc.eq150, outputEq150State[c], d);
            const double b = runSection (oc.eq26k, outputEq26kState[c], pMid);
            const double y = minus8dB * b + (plus4dB * a - minus8dB * b) * oc.lineBlend;

            double wet = runTransformer (transformerHp, outputTransformerFlux[c], outputTransformerState[c], y,
                                         inverseRate, transformerOutputDrive, leak);
            wet = wet * outputGain;
            wet = (wet - dry[n][c]) * oc.mix + dry[n][c];
            wet = wet * oc.fade;

            const double q = wet * meterPeakGain;
            if (!(std::fabs (q) < std::fabs (peak)))
                peak = q;

            outputs[c][n] = static_cast<Sample> ((wet - dry[n][c]) * oc.power + dry[n][c]);
        }
        stepMeter (peak);
    }
}

template <typename Sample>
void Lumora20CDsp::processDispatch (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    if (getNumProcessedChannels() == 0)
    {
        // Nothing to read or write (also before the first prepare): the controls and the meter
        // still move on.
        for (int n = 0; n < numSamples; ++n)
        {
            advanceSmoothing (current, target, numSmoothed, smoothingCoefficient);
            stepMeter (0.0);
        }
        return;
    }

    // Runs of up to quietChunk samples; those without a pending tube switch take the pipelined path.
    const int numChannels = getNumProcessedChannels();
    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int start = 0; start < numSamples; start += quietChunk)
    {
        const int n = numSamples - start < quietChunk ? numSamples - start : quietChunk;
        bool quiet = true;
        for (int c = 0; c < numChannels; ++c)
        {
            in[c] = inputs[c] + start;
            out[c] = outputs[c] + start;
            quiet = quiet && !switchPending[c];
        }

        switch (oversamplingFactor)
        {
        case 4:
            quiet ? processQuiet<4> (n, in, out) : processBlock<4> (n, in, out);
            break;
        case 2:
            quiet ? processQuiet<2> (n, in, out) : processBlock<2> (n, in, out);
            break;
        default:
            quiet ? processQuiet<1> (n, in, out) : processBlock<1> (n, in, out);
            break;
        }
    }
}

void Lumora20CDsp::process (int numSamples, float** inputs, float** outputs)
{
    processDispatch (numSamples, inputs, outputs);
}

void Lumora20CDsp::process (int numSamples, double** inputs, double** outputs)
{
    processDispatch (numSamples, inputs, outputs);
}

} // namespace QMA
