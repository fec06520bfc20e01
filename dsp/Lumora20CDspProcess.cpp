// The per-sample signal path of Lumora20CDsp.

#include "dsp/Lumora20CDsp.h"

#include "dsp/ValveTables.h"

#include <cmath>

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
        double position = r > 1.0 ? last : r * last;
        position = r >= 0.0 ? position : 0.0;
        const int k = static_cast<int> (position);
        const int j = k < TubeCurve::numSamples - 2 ? k : TubeCurve::numSamples - 2;
        const double f = position - static_cast<double> (k);
        return curve.samples[k] + (curve.samples[j + 1] - curve.samples[k]) * f;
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
    const int numChannels = getNumProcessedChannels();

    Sample* in[maxChannels];
    Sample* out[maxChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        in[c] = inputs[c];
        out[c] = outputs[c];
    }

    double dry[maxChannels];
    alignas (32) double subIn[maxChannels][OS];
    alignas (32) double subOut[maxChannels][OS];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    for (int n = 0; n < numSamples; ++n)
    {
        // 1. Smoothing
        const double k = smoothingCoefficient;
        for (std::uint64_t i = 0; i < numSmoothed; ++i)
            current[i] = (target[i] - current[i]) * k + current[i];

        // 3. Input stage: dry delay, polarity, input transformer, interpolation.
        const double polarity = current[Smoothed::polarity];
        const double lineBlend = current[Smoothed::lineBlend];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (*in[c]++);
            dry[c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);

            const double p = (x + x) * polarity - x;
            double o = runTransformer (transformerHighPass, inputTransformerFlux[c], inputTransformerState[c], p,
                                       inverseSampleRate, transformerInputDrive, transformerLeak);
            o = o * transformerInputGain;
            const double u = ((p - o) * lineBlend + o) * resamplingScale;

            double* const h = interpolatorRing.buffers[c];
            int& w = interpolatorRing.writeIndexes[c];
            h[w] = u;
            h[w + 33] = u;
            const double* const newest = h + w + 33;
            double sum[OS]{};
            for (int j = 0; j < 33; ++j)
                for (int l = 0; l < OS; ++l)
                    sum[l] += interpolationTable[l][j] * newest[-j];
            for (int l = 0; l < OS; ++l)
                subIn[c][l] = sum[l];
            if (++w == 33)
                w = 0;
        }

        // 4. Valve stages at the raised rate.
        {
            const double g = current[Smoothed::networkG];
            const double twoR = 2.0 * current[Smoothed::networkR];
            const double networkD = twoR * g + (g * g + 1.0);
            const double hpMix = current[Smoothed::networkHighPassMix];
            const double bpMix = current[Smoothed::networkBandPassMix];
            const double lpMix = current[Smoothed::networkLowPassMix];
            const double* const bassK = current + Smoothed::bassCoefficients;
            const double* const midK = current + Smoothed::midCoefficients;
            const double* const trebleK = current + Smoothed::trebleCoefficients;
            const double interstage = current[Smoothed::interstageGain];
            const double level = current[Smoothed::outputLevel];
            const double tubeG = target[Smoothed::tubeGain];
            const int curveIndex = activeTubeSlot + activeBias;
            const TubeCurve& t1 = stage1Curves[curveIndex];
            const TubeCurve& t2 = stage2Curves[curveIndex];
            const TubeCurve& t3 = stage3Curves[curveIndex];
            const TubeCurve& t4 = stage4Curve;
            const double t2Zero = t2.samples[1023] + (t2.samples[1024] - t2.samples[1023]) * 0.5;
            const double b1 = stage1Supply[activeBias];
            const double b3 = stage3Supply[activeBias];

            for (int c = 0; c < numChannels; ++c)
            {
                double bias1 = stage1Bias[c];
                double bias3 = stage3Bias[c];
                double bias4 = stage4Bias[c];

                for (int l = 0; l < OS; ++l)
                {
                    const double s = subIn[c][l];

                    const double y1 = lookUp (t1, s - bias1) * tubeG;
                    bias1 = ((b1 - y1) * stage1BiasRatio - bias1) * stage1BiasCoefficient + bias1;

                    const double lineOut =
                        runNetwork (lineNetworkState[c], s * -plus6dB, g, twoR, networkD, hpMix, bpMix, lpMix);
                    const double micOut = runNetwork (micNetworkState[c], (y1 * micNetworkFeed) * plus6dB, g, twoR,
                                                      networkD, hpMix, bpMix, lpMix);
                    const double v = micOut + (lineOut - micOut) * lineBlend;

                    double z = (lookUp (t2, v) - t2Zero) * tubeG * minus8dB;
                    z = runFirstOrder (couplingHighPass1, couplingHighPass1State[c][0], z);
                    z = runSection (bassK, bassState[c], z);
                    z = runSection (midK, midState[c], z);
                    z = runSection (trebleK, trebleState[c], z);
                    z = z * interstage;
                    z = runFirstOrder (couplingHighPass2, couplingHighPass2State[c][0], z);

                    const double y3 = lookUp (t3, z - bias3) * tubeG;
                    bias3 = (b3 - y3) * stage3BiasRatio;

                    const double z4 = runFirstOrder (couplingHighPass3, couplingHighPass3State[c][0], y3);
                    const double y4 = lookUp (t4, z4 - bias4) * tubeG;
                    bias4 = ((stage4Supply - y4) * stage4BiasRatio - bias4) * stage4BiasCoefficient + bias4;

                    subOut[c][l] =
                        runFirstOrder (couplingHighPass4, couplingHighPass4State[c][0], y4 * stage4OutputScale) * level;
                }

                stage1Bias[c] = bias1;
                stage3Bias[c] = bias3;
                stage4Bias[c] = bias4;
            }
        }

        // 5. Output stage.
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            // Decimation reads the history before this sample's sub-samples enter it, so that
            // interpolation and decimation together delay by exactly 32 base samples.
            double* const hist = decimatorRing.buffers[c];
            const double* const g = hist + decimatorRing.writeIndexes[c] + order + 1;
            double d = 0.0;
            for (int j = 0; j <= order; ++j)
                d += decimationTable[j] * g[-j];
            for (int l = 0; l < OS; ++l)
                pushDelayRing (decimatorRing, c, subOut[c][l]);

            d = d / resamplingScale;

            const double a = runSection (current + Smoothed::outputEq700Coefficients, outputEq700State[c], d);
            const double pMid = runSection (current + Smoothed::outputEq150Coefficients, outputEq150State[c], d);
            const double b = runSection (current + Smoothed::outputEq26kCoefficients, outputEq26kState[c], pMid);
            const double y = minus8dB * b + (plus4dB * a - minus8dB * b) * current[Smoothed::lineBlend];

            double wet = runTransformer (transformerHighPass, outputTransformerFlux[c], outputTransformerState[c], y,
                                         inverseSampleRate, transformerOutputDrive, transformerLeak);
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
            for (std::uint64_t i = 0; i < numSmoothed; ++i)
                current[i] = (target[i] - current[i]) * smoothingCoefficient + current[i];
            stepMeter (0.0);
        }
        return;
    }

    switch (oversamplingFactor)
    {
    case 4:
        processBlock<4> (numSamples, inputs, outputs);
        break;
    case 2:
        processBlock<2> (numSamples, inputs, outputs);
        break;
    default:
        processBlock<1> (numSamples, inputs, outputs);
        break;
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
