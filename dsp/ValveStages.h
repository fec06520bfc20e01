#pragma once

// The four valve stages with their cathode feedback, the input networks between stages 1 and 2
// and the tone stack with its coupling high-passes, at the raised rate: the kernels of one
// sub-sample, and a run of sub-samples as a pipeline, over the lanes of T.

#include "dsp/FilterSections.h"
#include "dsp/InputNetworks.h"
#include "dsp/Lanes.h"
#include "dsp/Lumora20CDsp.h"
#include "dsp/StageLevels.h"
#include "dsp/TubeCurve.h"

#include <cstdint>

namespace QMA::engine
{

/** A curve with each sample's step to the next stored beside it: the difference the interpolation
    would take, computed once (the last sample's step is 0, as the lookup's clamp of the upper
    index gives). */
struct SlopedCurve
{
    double scale;
    double entries[TubeCurve::numSamples][2]; // sample, step
};

/** The sloped twins of the stage curves, made when the program starts (the curves are constants). */
struct SlopedCurves
{
    SlopedCurves() noexcept;

    SlopedCurve stage1[6], stage2[6], stage3[6], stage4;
};
extern const SlopedCurves slopedCurves;

/** lookUpCurve() on every lane, the sample and step of each lane's position from loadRows (k,
    sample, step), k the positions' indexes: the same value to the bit as from the curve; a NaN
    reads position 0. */
template <typename T, typename LoadRows> inline T lookUpRows (T scale, T x, LoadRows&& loadRows) noexcept
{
    const T last = Lanes<T>::splat (TubeCurve::numSamples - 1);
    const T r = x * scale + Lanes<T>::splat (0.5);
    // r above 1 gives r * last at or above last, r below 0 a negative product, so the clamp of
    // the product equals the clamp of r. minLanes / maxLanes return their second operand when
    // unordered: this operand order puts a NaN at 0.
    const T position = maxLanes (minLanes (last, r * last), T{});
    // A position is never negative: unsigned indexes address the rows without a sign extension.
    unsigned k[Lanes<T>::count];
    const T f = position - Lanes<T>::truncateInto (position, k);
    T sample, step;
    loadRows (k, sample, step);
    return sample + step * f;
}

/** lookUpCurve() on every lane, from the sloped twin. */
template <typename T> inline T lookUp (const SlopedCurve& curve, T scale, T x) noexcept
{
    return lookUpRows (
        scale, x, [&] (const unsigned* k, T& sample, T& step) { Lanes<T>::loadRows (curve.entries, k, sample, step); });
}

//==============================================================================
/** What the valve stages read that only prepare() or a tube switch changes, in the lanes of T. */
template <typename T> struct ValveSetup
{
    FirstOrder<T> hp1, hp2, hp3, hp4;
    T bias1Coefficient, bias1Ratio, bias3Ratio, bias4Coefficient, bias4Ratio;
    const SlopedCurve* t1;
    const SlopedCurve* t2;
    const SlopedCurve* t3;
    const SlopedCurve* t4;
    T scale1, scale2, scale3, scale4;
    T t2Zero, supply1, supply3, supply4, tubeG;
};

/** The set-up of the active tube and bias; the stage gain is target[tubeGain], never smoothed (it
    only changes under the switch mute). */
ValveSetup<double> readValveSetup (const Lumora20CDsp& e) noexcept;

template <typename T> ValveSetup<T> inLanes (const ValveSetup<double>& k) noexcept
{
    const auto splat = Lanes<T>::splat;
    return { { splat (k.hp1.b0), splat (k.hp1.b1), splat (k.hp1.a1) },
             { splat (k.hp2.b0), splat (k.hp2.b1), splat (k.hp2.a1) },
             { splat (k.hp3.b0), splat (k.hp3.b1), splat (k.hp3.a1) },
             { splat (k.hp4.b0), splat (k.hp4.b1), splat (k.hp4.a1) },
             splat (k.bias1Coefficient),
             splat (k.bias1Ratio),
             splat (k.bias3Ratio),
             splat (k.bias4Coefficient),
             splat (k.bias4Ratio),
             k.t1,
             k.t2,
             k.t3,
             k.t4,
             splat (k.scale1),
             splat (k.scale2),
             splat (k.scale3),
             splat (k.scale4),
             splat (k.t2Zero),
             splat (k.supply1),
             splat (k.supply3),
             splat (k.supply4),
             splat (k.tubeG) };
}

/** The controls of the valve stages for one base sample (the smoothed values, read once), in the
    lanes of T. */
template <typename T> struct StageControls
{
    NetworkCoefficients<T> network;
    T lineBlend, interstage, level;
    T bass[5], mid[5], treble[5];
};

StageControls<double> readStageControls (const double* current) noexcept;

/** The smoothed entries that readStageControls() reads. */
constexpr std::uint64_t stageControlEntries = Smoothed::entries (Smoothed::lineBlend, 6) |
                                              Smoothed::entries (Smoothed::outputLevel, 2) |
                                              Smoothed::entries (Smoothed::bassCoefficients, 15);

template <typename T> NetworkCoefficients<T> inLanes (const NetworkCoefficients<double>& row) noexcept
{
    const auto splat = Lanes<T>::splat;
    return { splat (row.g),     splat (row.gPlusTwoR), splat (row.twoG), splat (row.d),
             splat (row.hpMix), splat (row.bpMix),     splat (row.lpMix) };
}

template <typename T> StageControls<T> inLanes (const StageControls<double>& row) noexcept
{
    const auto splat = Lanes<T>::splat;
    StageControls<T> lanes;
    lanes.network = inLanes<T> (row.network);
    lanes.lineBlend = splat (row.lineBlend);
    lanes.interstage = splat (row.interstage);
    lanes.level = splat (row.level);
    for (int i = 0; i < 5; ++i)
    {
        lanes.bass[i] = splat (row.bass[i]);
        lanes.mid[i] = splat (row.mid[i]);
        lanes.treble[i] = splat (row.treble[i]);
    }
    return lanes;
}

//==============================================================================
/** The valve-stage states of the channels in the lanes of T, held in locals while a run of
    sub-samples goes through. */
template <typename T> struct ValveState
{
    T bias1, bias3, bias4;
    T line[2], mic[2];
    T hp1, bass[2], mid[2], treble[2], hp2, hp3, hp4;
};

/** The states of channels c, c + 1, .. (one per lane). */
template <typename T> ValveState<T> loadValveState (const Lumora20CDsp& e, int c) noexcept
{
    ValveState<T> v;
    v.bias1 = loadChannels<T> (e.stage1Bias, c);
    v.bias3 = loadChannels<T> (e.stage3Bias, c);
    v.bias4 = loadChannels<T> (e.stage4Bias, c);
    v.hp1 = loadChannels<T> (e.couplingHighPass1State, c, 0);
    v.hp2 = loadChannels<T> (e.couplingHighPass2State, c, 0);
    v.hp3 = loadChannels<T> (e.couplingHighPass3State, c, 0);
    v.hp4 = loadChannels<T> (e.couplingHighPass4State, c, 0);
    for (int i = 0; i < 2; ++i)
    {
        v.line[i] = loadChannels<T> (e.lineNetworkState, c, i);
        v.mic[i] = loadChannels<T> (e.micNetworkState, c, i);
        v.bass[i] = loadChannels<T> (e.bassState, c, i);
        v.mid[i] = loadChannels<T> (e.midState, c, i);
        v.treble[i] = loadChannels<T> (e.trebleState, c, i);
    }
    return v;
}

template <typename T> void storeValveState (Lumora20CDsp& e, int c, const ValveState<T>& v) noexcept
{
    storeChannels (e.stage1Bias, c, v.bias1);
    storeChannels (e.stage3Bias, c, v.bias3);
    storeChannels (e.stage4Bias, c, v.bias4);
    storeChannels (e.couplingHighPass1State, c, 0, v.hp1);
    storeChannels (e.couplingHighPass2State, c, 0, v.hp2);
    storeChannels (e.couplingHighPass3State, c, 0, v.hp3);
    storeChannels (e.couplingHighPass4State, c, 0, v.hp4);
    for (int i = 0; i < 2; ++i)
    {
        storeChannels (e.lineNetworkState, c, i, v.line[i]);
        storeChannels (e.micNetworkState, c, i, v.mic[i]);
        storeChannels (e.bassState, c, i, v.bass[i]);
        storeChannels (e.midState, c, i, v.mid[i]);
        storeChannels (e.trebleState, c, i, v.treble[i]);
    }
}

//==============================================================================
// One sub-sample, stage by stage. Every state update follows the output it acts on, so an updated
// bias or filter state acts from the next sub-sample on.

/** Stage 1 with its cathode feedback; returns its output. */
template <typename T> inline T runStage1 (ValveState<T>& v, const ValveSetup<T>& k, T x) noexcept
{
    const T y1 = lookUp (*k.t1, k.scale1, x - v.bias1) * k.tubeG;
    v.bias1 = ((k.supply1 - y1) * k.bias1Ratio - v.bias1) * k.bias1Coefficient + v.bias1;
    return y1;
}

/** Stage 2 (no bias feedback; measured from its value at input 0), the tone stack and the
    interstage gain between the coupling high-passes 1 and 2. */
template <typename T>
inline T runToneStack (ValveState<T>& v, const ValveSetup<T>& k, const StageControls<T>& sc, T in) noexcept
{
    T z = (lookUp (*k.t2, k.scale2, in) - k.t2Zero) * k.tubeG * minus8dB;
    z = runFirstOrder (k.hp1, v.hp1, z);
    z = runSection (sc.bass, v.bass, z);
    z = runSection (sc.mid, v.mid, z);
    z = runSection (sc.treble, v.treble, z);
    z = z * sc.interstage;
    return runFirstOrder (k.hp2, v.hp2, z);
}

/** Stage 3 with its instant cathode feedback, then the coupling high-pass to stage 4. */
template <typename T> inline T runStage3 (ValveState<T>& v, const ValveSetup<T>& k, T in) noexcept
{
    const T y3 = lookUp (*k.t3, k.scale3, in - v.bias3) * k.tubeG;
    v.bias3 = (k.supply3 - y3) * k.bias3Ratio;
    return runFirstOrder (k.hp3, v.hp3, y3);
}

/** Stage 4 (one curve for every tube and bias) with its cathode feedback, its coupling high-pass
    and the output level. */
template <typename T>
inline T runStage4 (ValveState<T>& v, const ValveSetup<T>& k, const StageControls<T>& sc, T in) noexcept
{
    const T y4 = lookUp (*k.t4, k.scale4, in - v.bias4) * k.tubeG;
    v.bias4 = ((k.supply4 - y4) * k.bias4Ratio - v.bias4) * k.bias4Coefficient + v.bias4;
    return runFirstOrder (k.hp4, v.hp4, y4 * stage4OutputScale) * sc.level;
}

//==============================================================================
/** The sub-samples of the channels in the lanes of T: lane l's sub-sample t at in[t + l stride],
    its result to out[t + l stride]. */
template <typename T> struct SubSampleLanes
{
    const double* in;
    double* out;
    int stride;

    T load (int t) const noexcept { return Lanes<T>::load (in + t, stride); }
    void store (int t, T y) const noexcept { Lanes<T>::store (out + t, stride, y); }
};

/** The valve stages over a run of sub-samples as a five-step pipeline: stage 1 works on one
    sub-sample while stage 4 works on the one four steps behind. Each stage has states of its own,
    which still advance sub-sample by sub-sample, with the controls of the sub-sample's own base
    sample (controls[rows[base sample]]): the results are those of the stages in their order. */
template <int OS, int MaxSubSamples, typename T>
void runValveStages (ValveState<T>& v, const ValveSetup<double>& setup, const StageControls<double>* controls,
                     const int* rows, int numSubSamples, const SubSampleLanes<T>& io) noexcept
{
    T x[MaxSubSamples], y1[MaxSubSamples], networked[MaxSubSamples], toned[MaxSubSamples], coupled[MaxSubSamples];
    if constexpr (MaxSubSamples == OS)
    {
        // A run of one base sample, known whole here; cleared, so that the compiler's flow
        // analysis sees every stage's input written before it is read (it is).
        numSubSamples = OS;
        for (int t = 0; t < OS; ++t)
            y1[t] = networked[t] = toned[t] = coupled[t] = T{};
    }
    const ValveSetup<T> k = inLanes<T> (setup);
    // The controls of sub-sample i's base sample, broadcast into the lanes as they are read.
    const auto controlsOf = [&] (int i) LUMORA_ALWAYS_INLINE { return inLanes<T> (controls[rows[i / OS]]); };
    for (int t = 0; t < numSubSamples; ++t)
        x[t] = io.load (t);

    for (int t = 0; t < numSubSamples + 4; ++t)
    {
        if (t < numSubSamples)
            y1[t] = runStage1 (v, k, x[t]);

        if (const int i = t - 1; i >= 0 && i < numSubSamples)
        {
            const StageControls<T> sc = controlsOf (i);
            networked[i] = runInputNetworks (v.line, v.mic, sc.network, sc.lineBlend, x[i], y1[i]);
        }

        if (const int i = t - 2; i >= 0 && i < numSubSamples)
            toned[i] = runToneStack (v, k, controlsOf (i), networked[i]);

        if (const int i = t - 3; i >= 0 && i < numSubSamples)
            coupled[i] = runStage3 (v, k, toned[i]);

        if (const int i = t - 4; i >= 0 && i < numSubSamples)
            io.store (i, runStage4 (v, k, controlsOf (i), coupled[i]));
    }
}

} // namespace QMA::engine
