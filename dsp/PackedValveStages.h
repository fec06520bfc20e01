#pragma once

// The valve stages on the pipelined path, independent stages sharing operations: in each step of
// the pipeline stages 3 and 4 run side by side with their cathode feedback and coupling
// high-passes, and so do the Line and Mic networks. Stages 1 and 2 and the tone stack keep the
// channels' own lanes: stage 1's cathode feedback is the longest chain of the loop, and packing it
// with stage 2 would lengthen it by the combine. Each lane takes exactly the operations of its
// stage's scalar code (ValveStages.h), so the results are those of the stages in order.

#include "dsp/PackedLanes.h"
#include "dsp/ValveStages.h"
#include "dsp/WideLanes.h"

#include <type_traits>

namespace QMA::engine
{

/** The valve-stage states of ValveState, the pairs that run side by side packed together. */
template <typename T> struct PackedValveState
{
    using D = typename Packed<T>::Type;

    T bias1;
    D bias34;     // stages 3 | 4
    D network[2]; // Line | Mic
    T hp1, bass[2], mid[2], treble[2], hp2;
    D hp34; // coupling high-passes 3 | 4
};

template <typename T> PackedValveState<T> packValveState (const ValveState<T>& v) noexcept
{
    using P = Packed<T>;
    PackedValveState<T> p;
    p.bias1 = v.bias1;
    p.bias34 = P::combine (v.bias3, v.bias4);
    p.hp1 = v.hp1;
    p.hp2 = v.hp2;
    p.hp34 = P::combine (v.hp3, v.hp4);
    for (int i = 0; i < 2; ++i)
    {
        p.network[i] = P::combine (v.line[i], v.mic[i]);
        p.bass[i] = v.bass[i];
        p.mid[i] = v.mid[i];
        p.treble[i] = v.treble[i];
    }
    return p;
}

template <typename T> void unpackValveState (const PackedValveState<T>& p, ValveState<T>& v) noexcept
{
    using P = Packed<T>;
    v.bias1 = p.bias1;
    v.bias3 = P::low (p.bias34);
    v.bias4 = P::high (p.bias34);
    v.hp1 = p.hp1;
    v.hp2 = p.hp2;
    v.hp3 = P::low (p.hp34);
    v.hp4 = P::high (p.hp34);
    for (int i = 0; i < 2; ++i)
    {
        v.line[i] = P::low (p.network[i]);
        v.mic[i] = P::high (p.network[i]);
        v.bass[i] = p.bass[i];
        v.mid[i] = p.mid[i];
        v.treble[i] = p.treble[i];
    }
}

/** lookUp() on every lane of a packed pair: the low half on curve `lo`, the high half on `hi`. */
template <typename T, typename D = typename Packed<T>::Type>
inline D lookUpPacked (const SlopedCurve& lo, const SlopedCurve& hi, D scale, D x) noexcept
{
    return lookUpRows (scale, x,
                       [&] (const unsigned* k, D& sample, D& step)
                       { Packed<T>::loadRows (lo.entries, hi.entries, k, sample, step); });
}

/** runValveStages() with the pairs of stages side by side (see the top of this file). */
template <int OS, int MaxSubSamples, typename T>
void runPackedValveStages (ValveState<T>& state, const ValveSetup<double>& setup, const StageControls<double>* controls,
                           const int* rows, int numSubSamples, const SubSampleLanes<T>& io) noexcept
{
    using P = Packed<T>;
    using D = typename P::Type;

    // Each stage's input and output is the next stage's one step later, carried in a local. In a
    // guarded step a carry may hold a value from outside the run; what is made of it is left out.
    T xCarry{}, y1Carry{}, networkedCarry{}, bassIn{}, midIn{}, trebleIn{}, tonedCarry{}, coupledCarry{};
    const ValveSetup<T> k = inLanes<T> (setup);
    const auto pair = [] (double lo, double hi) { return P::combine (Lanes<T>::splat (lo), Lanes<T>::splat (hi)); };
    const D scale34 = pair (setup.scale3, setup.scale4);
    const D gain = Lanes<D>::splat (setup.tubeG);
    const D supply34 = pair (setup.supply3, setup.supply4);
    const D ratio34 = pair (setup.bias3Ratio, setup.bias4Ratio);
    const D into34 = pair (1.0, stage4OutputScale);
    const FirstOrder<D> hp34{ pair (setup.hp3.b0, setup.hp4.b0), pair (setup.hp3.b1, setup.hp4.b1),
                              pair (setup.hp3.a1, setup.hp4.a1) };
    const D networkFeed = pair (-plus6dB, plus6dB);
    const D bias4Coefficient = Lanes<D>::splat (setup.bias4Coefficient);

    // The controls of sub-sample i's base sample, broadcast into the lanes that read them as they
    // are read: no table of rows in lanes to fill first, as a run has a row for every base sample
    // where the controls move.
    const auto controlsOf = [&] (int i) LUMORA_ALWAYS_INLINE { return inLanes<T> (controls[rows[i / OS]]); };
    const auto networkOf = [&] (int i) LUMORA_ALWAYS_INLINE { return inLanes<D> (controls[rows[i / OS]].network); };
    PackedValveState<T> s = packValveState (state);

    // One step of the pipeline at time t: stage 1 on sub-sample t, the networks on t - 1, stage 2
    // and the first coupling high-pass on t - 2, the bass section on t - 3, the mid on t - 4, the
    // treble, the interstage gain and the second coupling high-pass on t - 5, stage 3 on t - 6 and
    // stage 4 on t - 7: no step waits on a long chain of its own. The parts run from the last
    // stage back, so that each reads its carry before the stage before it writes the next one.
    // Guarded, the parts whose sub-sample lies outside the run are left out (the first and last
    // steps).
    const auto step = [&] (auto guarded, int t) LUMORA_ALWAYS_INLINE
    {
        constexpr bool checked = decltype (guarded)::value;
        const auto inRun = [&] (int i) { return !checked || (i >= 0 && i < numSubSamples); };

        // Stages 3 | 4. Stage 3's feedback is instant, stage 4's smoothed; then the coupling
        // high-passes.
        {
            const D in34 = P::combine (tonedCarry, coupledCarry) - s.bias34;
            const D y34 = lookUpPacked<T> (*k.t3, *k.t4, scale34, in34) * gain;
            const D u = (supply34 - y34) * ratio34;
            // Stage 4's smoothing runs in both halves (stage 3's half is left out by the join),
            // so that its chain never leaves the register.
            const D smoothed = (u - s.bias34) * bias4Coefficient + s.bias34;
            const D into = y34 * into34;
            const D coupledOut = hp34.b0 * into + s.hp34;
            const D hpState = hp34.b1 * into - hp34.a1 * coupledOut;
            const bool in3 = inRun (t - 6), in4 = inRun (t - 7);
            if (in3 && in4)
            {
                s.bias34 = P::joinHalves (u, smoothed);
                s.hp34 = hpState;
            }
            else
            {
                s.bias34 =
                    P::combine (in3 ? P::low (u) : P::low (s.bias34), in4 ? P::high (smoothed) : P::high (s.bias34));
                s.hp34 = P::combine (P::low (in3 ? hpState : s.hp34), P::high (in4 ? hpState : s.hp34));
            }
            coupledCarry = P::low (coupledOut);
            if (in4)
                io.store (t - 7, P::high (coupledOut) * controlsOf (t - 7).level);
        }

        if (const int i = t - 5; inRun (i))
        {
            const StageControls<T> sc = controlsOf (i);
            const T z = runSection (sc.treble, s.treble, trebleIn) * sc.interstage;
            tonedCarry = runFirstOrder (k.hp2, s.hp2, z);
        }
        if (const int i = t - 4; inRun (i))
            trebleIn = runSection (controlsOf (i).mid, s.mid, midIn);
        if (const int i = t - 3; inRun (i))
            midIn = runSection (controlsOf (i).bass, s.bass, bassIn);
        if (inRun (t - 2))
        {
            const T stage2 = (lookUp (*k.t2, k.scale2, networkedCarry) - k.t2Zero) * k.tubeG;
            bassIn = runFirstOrder (k.hp1, s.hp1, stage2 * minus8dB);
        }

        if (const int i = t - 1; inRun (i))
        {
            const D in = P::combine (xCarry, y1Carry * micNetworkFeed) * networkFeed;
            const D out = runNetwork (s.network, in, networkOf (i));
            networkedCarry = P::high (out) + (P::low (out) - P::high (out)) * controlsOf (i).lineBlend;
        }

        if (inRun (t))
        {
            const T x = io.load (t);
            const T stage1 = lookUp (*k.t1, k.scale1, x - s.bias1) * k.tubeG;
            s.bias1 = ((k.supply1 - stage1) * k.bias1Ratio - s.bias1) * k.bias1Coefficient + s.bias1;
            xCarry = x;
            y1Carry = stage1;
        }
    };
    constexpr int lastLag = 7;
    using Yes = std::true_type;
    using No = std::false_type;
    int t = 0;
    for (; t < lastLag && t < numSubSamples; ++t)
        step (Yes{}, t);
    for (; t < numSubSamples; ++t)
        step (No{}, t);
    for (; t < numSubSamples + lastLag; ++t)
        step (Yes{}, t);

    unpackValveState (s, state);
}

/** The valve stages of every processed channel over a run of sub-samples (subIn[c][t] in,
    subOut[c][t] out), each base sample with its own row of controls (controls[rows[n]]); the
    sample-by-sample path runs them one base sample at a time. PackStages, the pipelined path's
    choice, a lone channel runs its pairs of stages side by side, and so do channel pairs where
    Wide (the kernels built for AVX2, whose registers hold two pairs). */
template <int OS, int MaxSubSamples, bool PackStages = false, bool Wide = false, int Channels>
void runValveStagesOfChannels (Lumora20CDsp& e, int numChannels, const StageControls<double>* controls, const int* rows,
                               int numSubSamples, const double (&subIn)[Channels][MaxSubSamples],
                               double (&subOut)[Channels][MaxSubSamples]) noexcept
{
    const ValveSetup<double> setup = readValveSetup (e);
    forChannelLanes (numChannels,
                     [&] (auto lanes, int c)
                     {
                         using T = decltype (lanes);
                         const SubSampleLanes<T> io{ subIn[c], subOut[c], MaxSubSamples };
                         ValveState<T> v = loadValveState<T> (e, c);
                         if constexpr (PackStages && (std::is_same_v<T, double> || (Wide && LUMORA_WIDE_KERNELS)))
                             runPackedValveStages<OS, MaxSubSamples> (v, setup, controls, rows, numSubSamples, io);
                         else
                             runValveStages<OS, MaxSubSamples> (v, setup, controls, rows, numSubSamples, io);
                         storeValveState (e, c, v);
                     });
}

} // namespace QMA::engine
