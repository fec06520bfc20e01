// The per-sample signal path of Lumora20CDsp.

#include "dsp/Lumora20CDsp.h"

#include "dsp/DoublePair.h"
#include "dsp/ValveTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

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

    /** A curve with each sample's step to the next stored beside it: the difference the
        interpolation would take, computed once (the last sample's step is 0, as the lookup's
        clamp of the upper index gives). */
    struct SlopedCurve
    {
        double scale;
        double entries[TubeCurve::numSamples][2]; // sample, step
    };

    void fillSlopedCurve (SlopedCurve& sloped, const TubeCurve& curve) noexcept
    {
        sloped.scale = curve.scale;
        for (int k = 0; k < TubeCurve::numSamples; ++k)
        {
            const int j = k < TubeCurve::numSamples - 2 ? k : TubeCurve::numSamples - 2;
            sloped.entries[k][0] = curve.samples[k];
            sloped.entries[k][1] = curve.samples[j + 1] - curve.samples[k];
        }
    }

    /** Sloped twins of the curve sets, made when the program starts (the curves are constants). */
    struct SlopedCurves
    {
        SlopedCurve stage1[6], stage2[6], stage3[6], stage4;

        SlopedCurves() noexcept
        {
            for (int i = 0; i < 6; ++i)
            {
                fillSlopedCurve (stage1[i], stage1Curves[i]);
                fillSlopedCurve (stage2[i], stage2Curves[i]);
                fillSlopedCurve (stage3[i], stage3Curves[i]);
            }
            fillSlopedCurve (stage4, stage4Curve);
        }
    };
    const SlopedCurves slopedCurves;

    /** Inline twin of lookUpCurve() for the sub-sample loop; a NaN reads position 0. */
    inline double lookUp (const SlopedCurve& curve, double scale, double x) noexcept
    {
        constexpr double last = TubeCurve::numSamples - 1;
        const double r = x * scale + 0.5;
        // r above 1 gives r * last at or above last, r below 0 a negative product, so the clamp
        // of the product equals the clamp of r; std::max puts a NaN at 0.
        const double position = std::max (0.0, std::min (r * last, last));
        const int k = static_cast<int> (position);
        const double f = position - static_cast<double> (k);
        return curve.entries[k][0] + curve.entries[k][1] * f;
    }

    /** Two channels side by side (or two samples of one): each lane takes exactly the operations
        of the scalar code, so every result is the same to the bit. */
    using Pair = DoublePair;

    /** lookUp() on both lanes. */
    inline Pair lookUp (const SlopedCurve& curve, Pair scale, Pair x) noexcept
    {
        constexpr double last = TubeCurve::numSamples - 1;
        const Pair r = x * scale + 0.5;
        // minLanes / maxLanes return their second operand when unordered: the operand order below
        // gives std::min (p, last) and std::max (0, q) exactly, a NaN included.
        const Pair q = minLanes (Pair::broadcast (last), r * last);
        const Pair position = maxLanes (q, Pair{});
        int k0, k1;
        const Pair f = position - truncate (position, k0, k1);
        const Pair e0 = Pair::load (curve.entries[k0]);
        const Pair e1 = Pair::load (curve.entries[k1]);
        const Pair a = unpackLow (e0, e1);
        const Pair d = unpackHigh (e0, e1);
        return a + d * f;
    }

    inline std::uint64_t bitsOf (double x) noexcept
    {
        std::uint64_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    /** The index of the lowest set bit of a non-zero m. */
    inline int lowestSetBit (std::uint64_t m) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll (m);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
        unsigned long i;
        _BitScanForward64 (&i, m);
        return static_cast<int> (i);
#else
        int i = 0;
        for (; (m & 1) == 0; m >>= 1)
            ++i;
        return i;
#endif
    }

    inline std::uint64_t allSmoothedEntries (std::uint64_t count) noexcept
    {
        return count >= 64 ? ~std::uint64_t{ 0 } : (std::uint64_t{ 1 } << count) - 1;
    }

    /** Transposed direct form II on (b0, b1, a1, b2, a2). */
    template <typename C, typename T> inline T runSection (const C* k, T* s, T x) noexcept
    {
        const T y = k[0] * x + s[0];
        s[0] = k[1] * x - k[2] * y + s[1];
        s[1] = k[3] * x - k[4] * y;
        return y;
    }

    /** First-order section on a single state (b2 = a2 = 0). */
    template <typename K, typename T> inline T runFirstOrder (const K& k, T& s, T x) noexcept
    {
        const T y = k.b0 * x + s;
        s = k.b1 * x - k.a1 * y;
        return y;
    }

    /** Transformer: a flux that saturates the core (1 - m^8) ahead of a high-pass, at the base rate. */
    inline double clampFlux (double t) noexcept
    {
        return t > 1.0 ? 1.0 : (t < -1.0 ? -1.0 : t);
    }

    /** clampFlux() on both lanes: maxLanes (-1, t) is t < -1 ? -1 : t (a NaN kept), and
        minLanes (1, that) is 1 exactly where t > 1. */
    inline Pair clampFlux (Pair t) noexcept
    {
        return minLanes (Pair::broadcast (1.0), maxLanes (Pair::broadcast (-1.0), t));
    }

    template <typename T>
    inline T runTransformer (const BiquadCoefficients& hp, T& flux, T& state, T x, double inverseRate, double drive,
                             double leak) noexcept
    {
        const T m = flux;
        const T m2 = m * m;
        const T m4 = m2 * m2;
        const T m8 = m4 * m4;
        const T v = (1.0 - m8) * x;
        const T o = hp.b0 * v + state;
        state = hp.b1 * v - hp.a1 * o;
        const T t = (inverseRate * o) * drive - leak * m + m;
        flux = clampFlux (t);
        return o;
    }

    /** One state-variable filter step; returns the weighted sum of its three outputs. */
    template <typename C, typename T>
    inline T runNetwork (T* s, T in, C g, C twoR, C d, C hpMix, C bpMix, C lpMix) noexcept
    {
        const T hp = (in - (g + twoR) * s[0] - s[1]) / d;
        const T bp = g * hp + s[0];
        const T lp = g * bp + s[1];
        s[0] = s[0] + (2.0 * g) * hp;
        s[1] = s[1] + (2.0 * g) * bp;
        return hpMix * hp + bpMix * bp + lpMix * lp;
    }

    /** Controls of the valve stages for one base sample (smoothed values read once). */
    struct StageControls
    {
        double lineBlend, g, twoR, networkD, hpMix, bpMix, lpMix, interstage, level;
        double bass[5], mid[5], treble[5];
    };

    StageControls readStageControls (const double* current) noexcept
    {
        StageControls sc;
        sc.lineBlend = current[Smoothed::lineBlend];
        sc.g = current[Smoothed::networkG];
        sc.twoR = 2.0 * current[Smoothed::networkR];
        sc.networkD = sc.twoR * sc.g + (sc.g * sc.g + 1.0);
        sc.hpMix = current[Smoothed::networkHighPassMix];
        sc.bpMix = current[Smoothed::networkBandPassMix];
        sc.lpMix = current[Smoothed::networkLowPassMix];
        sc.interstage = current[Smoothed::interstageGain];
        sc.level = current[Smoothed::outputLevel];
        for (int i = 0; i < 5; ++i)
        {
            sc.bass[i] = current[Smoothed::bassCoefficients + i];
            sc.mid[i] = current[Smoothed::midCoefficients + i];
            sc.treble[i] = current[Smoothed::trebleCoefficients + i];
        }
        return sc;
    }

    constexpr std::uint64_t entryBits (int first, int count) noexcept
    {
        return ((std::uint64_t{ 1 } << count) - 1) << first;
    }

    /** The smoothed entries readStageControls() and readOutputControls() read. */
    constexpr std::uint64_t stageControlEntries = entryBits (Smoothed::lineBlend, 6) |
                                                  entryBits (Smoothed::outputLevel, 2) |
                                                  entryBits (Smoothed::bassCoefficients, 15);

    /** Controls of the output stage for one base sample. */
    struct OutputControls
    {
        double eq700[5], eq150[5], eq26k[5];
        double lineBlend, mix, fade, power;
    };

    OutputControls readOutputControls (const double* current) noexcept
    {
        OutputControls oc;
        for (int i = 0; i < 5; ++i)
        {
            oc.eq700[i] = current[Smoothed::outputEq700Coefficients + i];
            oc.eq150[i] = current[Smoothed::outputEq150Coefficients + i];
            oc.eq26k[i] = current[Smoothed::outputEq26kCoefficients + i];
        }
        oc.lineBlend = current[Smoothed::lineBlend];
        oc.mix = current[Smoothed::mix];
        oc.fade = current[Smoothed::outputFade];
        oc.power = current[Smoothed::powerMix];
        return oc;
    }

    constexpr std::uint64_t outputControlEntries =
        entryBits (Smoothed::outputEq700Coefficients, 15) | entryBits (Smoothed::lineBlend, 1) |
        entryBits (Smoothed::mix, 1) | entryBits (Smoothed::outputFade, 1) | entryBits (Smoothed::powerMix, 1);

    /** What the valve stages read that only prepare() or a tube switch changes. */
    struct ValveSetup
    {
        BiquadCoefficients hp1, hp2, hp3, hp4;
        double bias1Coefficient, bias1Ratio, bias3Ratio, bias4Coefficient, bias4Ratio;
        const SlopedCurve* t1;
        const SlopedCurve* t2;
        const SlopedCurve* t3;
        const SlopedCurve* t4;
        double t2Zero, supply1, supply3, tubeG;
    };

    ValveSetup readValveSetup (const Lumora20CDsp& e) noexcept
    {
        ValveSetup k;
        k.hp1 = e.couplingHighPass1;
        k.hp2 = e.couplingHighPass2;
        k.hp3 = e.couplingHighPass3;
        k.hp4 = e.couplingHighPass4;
        k.bias1Coefficient = e.stage1BiasCoefficient;
        k.bias1Ratio = e.stage1BiasRatio;
        k.bias3Ratio = e.stage3BiasRatio;
        k.bias4Coefficient = e.stage4BiasCoefficient;
        k.bias4Ratio = e.stage4BiasRatio;
        const int curveIndex = e.activeTubeSlot + e.activeBias;
        k.t1 = &slopedCurves.stage1[curveIndex];
        k.t2 = &slopedCurves.stage2[curveIndex];
        k.t3 = &slopedCurves.stage3[curveIndex];
        k.t4 = &slopedCurves.stage4;
        const TubeCurve& t2 = stage2Curves[curveIndex];
        k.t2Zero = t2.samples[1023] + (t2.samples[1024] - t2.samples[1023]) * 0.5;
        k.supply1 = stage1Supply[e.activeBias];
        k.supply3 = stage3Supply[e.activeBias];
        k.tubeG = e.target[Smoothed::tubeGain]; // never smoothed: it only changes under the mute
        return k;
    }

    /** A value in every lane of T. */
    template <typename T> inline T splat (double x) noexcept;
    template <> inline double splat<double> (double x) noexcept
    {
        return x;
    }
    template <> inline Pair splat<Pair> (double x) noexcept
    {
        return Pair::broadcast (x);
    }

    template <typename T> struct LaneFirstOrder
    {
        T b0, b1, a1;
    };

    template <typename T> LaneFirstOrder<T> splatFirstOrder (const BiquadCoefficients& k) noexcept
    {
        return { splat<T> (k.b0), splat<T> (k.b1), splat<T> (k.a1) };
    }

    /** StageControls with every value in each lane of T, so that the sub-sample loop multiplies
        by them as they are. */
    template <typename T> struct LaneControls
    {
        T lineBlend, g, twoR, networkD, hpMix, bpMix, lpMix, interstage, level;
        T bass[5], mid[5], treble[5];
    };

    template <typename T> LaneControls<T> splatControls (const StageControls& sc) noexcept
    {
        LaneControls<T> lc;
        lc.lineBlend = splat<T> (sc.lineBlend);
        lc.g = splat<T> (sc.g);
        lc.twoR = splat<T> (sc.twoR);
        lc.networkD = splat<T> (sc.networkD);
        lc.hpMix = splat<T> (sc.hpMix);
        lc.bpMix = splat<T> (sc.bpMix);
        lc.lpMix = splat<T> (sc.lpMix);
        lc.interstage = splat<T> (sc.interstage);
        lc.level = splat<T> (sc.level);
        for (int i = 0; i < 5; ++i)
        {
            lc.bass[i] = splat<T> (sc.bass[i]);
            lc.mid[i] = splat<T> (sc.mid[i]);
            lc.treble[i] = splat<T> (sc.treble[i]);
        }
        return lc;
    }

    /** ValveSetup in the lanes of T. */
    template <typename T> struct LaneSetup
    {
        LaneFirstOrder<T> hp1, hp2, hp3, hp4;
        T bias1Coefficient, bias1Ratio, bias3Ratio, bias4Coefficient, bias4Ratio;
        const SlopedCurve* t1;
        const SlopedCurve* t2;
        const SlopedCurve* t3;
        const SlopedCurve* t4;
        T scale1, scale2, scale3, scale4;
        T t2Zero, supply1, supply3, supply4, tubeG;
    };

    template <typename T> LaneSetup<T> splatSetup (const ValveSetup& k) noexcept
    {
        LaneSetup<T> l;
        l.hp1 = splatFirstOrder<T> (k.hp1);
        l.hp2 = splatFirstOrder<T> (k.hp2);
        l.hp3 = splatFirstOrder<T> (k.hp3);
        l.hp4 = splatFirstOrder<T> (k.hp4);
        l.bias1Coefficient = splat<T> (k.bias1Coefficient);
        l.bias1Ratio = splat<T> (k.bias1Ratio);
        l.bias3Ratio = splat<T> (k.bias3Ratio);
        l.bias4Coefficient = splat<T> (k.bias4Coefficient);
        l.bias4Ratio = splat<T> (k.bias4Ratio);
        l.t1 = k.t1;
        l.t2 = k.t2;
        l.t3 = k.t3;
        l.t4 = k.t4;
        l.scale1 = splat<T> (k.t1->scale);
        l.scale2 = splat<T> (k.t2->scale);
        l.scale3 = splat<T> (k.t3->scale);
        l.scale4 = splat<T> (k.t4->scale);
        l.t2Zero = splat<T> (k.t2Zero);
        l.supply1 = splat<T> (k.supply1);
        l.supply3 = splat<T> (k.supply3);
        l.supply4 = splat<T> (stage4Supply);
        l.tubeG = splat<T> (k.tubeG);
        return l;
    }

    /** One channel's (or, with T = Pair, two channels') valve-stage states, held in locals while a
        run of sub-samples goes through. */
    template <typename T> struct ValveState
    {
        T bias1, bias3, bias4;
        T line[2], mic[2];
        T hp1, bass[2], mid[2], treble[2], hp2, hp3, hp4;
    };
    constexpr int numValveStates = 17;
    static_assert (sizeof (ValveState<double>) == numValveStates * sizeof (double));
    static_assert (sizeof (ValveState<Pair>) == numValveStates * sizeof (Pair));

    ValveState<double> loadValveState (const Lumora20CDsp& e, int c) noexcept
    {
        ValveState<double> v;
        v.bias1 = e.stage1Bias[c];
        v.bias3 = e.stage3Bias[c];
        v.bias4 = e.stage4Bias[c];
        v.hp1 = e.couplingHighPass1State[c][0];
        v.hp2 = e.couplingHighPass2State[c][0];
        v.hp3 = e.couplingHighPass3State[c][0];
        v.hp4 = e.couplingHighPass4State[c][0];
        for (int i = 0; i < 2; ++i)
        {
            v.line[i] = e.lineNetworkState[c][i];
            v.mic[i] = e.micNetworkState[c][i];
            v.bass[i] = e.bassState[c][i];
            v.mid[i] = e.midState[c][i];
            v.treble[i] = e.trebleState[c][i];
        }
        return v;
    }

    void storeValveState (Lumora20CDsp& e, int c, const ValveState<double>& v) noexcept
    {
        e.stage1Bias[c] = v.bias1;
        e.stage3Bias[c] = v.bias3;
        e.stage4Bias[c] = v.bias4;
        e.couplingHighPass1State[c][0] = v.hp1;
        e.couplingHighPass2State[c][0] = v.hp2;
        e.couplingHighPass3State[c][0] = v.hp3;
        e.couplingHighPass4State[c][0] = v.hp4;
        for (int i = 0; i < 2; ++i)
        {
            e.lineNetworkState[c][i] = v.line[i];
            e.micNetworkState[c][i] = v.mic[i];
            e.bassState[c][i] = v.bass[i];
            e.midState[c][i] = v.mid[i];
            e.trebleState[c][i] = v.treble[i];
        }
    }

    ValveState<Pair> loadValveStates (const Lumora20CDsp& e, int c) noexcept
    {
        double a[numValveStates], b[numValveStates];
        const ValveState<double> va = loadValveState (e, c), vb = loadValveState (e, c + 1);
        std::memcpy (a, &va, sizeof a);
        std::memcpy (b, &vb, sizeof b);
        Pair both[numValveStates];
        for (int i = 0; i < numValveStates; ++i)
            both[i] = Pair{ a[i], b[i] };
        ValveState<Pair> v;
        std::memcpy (&v, both, sizeof v);
        return v;
    }

    void storeValveStates (Lumora20CDsp& e, int c, const ValveState<Pair>& v) noexcept
    {
        Pair both[numValveStates];
        std::memcpy (both, &v, sizeof both);
        double a[numValveStates], b[numValveStates];
        for (int i = 0; i < numValveStates; ++i)
        {
            a[i] = both[i][0];
            b[i] = both[i][1];
        }
        ValveState<double> va, vb;
        std::memcpy (&va, a, sizeof va);
        std::memcpy (&vb, b, sizeof vb);
        storeValveState (e, c, va);
        storeValveState (e, c + 1, vb);
    }

    /** Stage 1 with its cathode feedback; returns its output. */
    template <typename T> inline T runStage1 (ValveState<T>& v, const LaneSetup<T>& k, T s) noexcept
    {
        const T y1 = lookUp (*k.t1, k.scale1, s - v.bias1) * k.tubeG;
        v.bias1 = ((k.supply1 - y1) * k.bias1Ratio - v.bias1) * k.bias1Coefficient + v.bias1;
        return y1;
    }

    /** The Line path (fed from the input) and the Mic path (fed from stage 1), blended. */
    template <typename T> inline T runInputNetworks (ValveState<T>& v, const LaneControls<T>& sc, T s, T y1) noexcept
    {
        const T lineOut = runNetwork (v.line, s * -plus6dB, sc.g, sc.twoR, sc.networkD, sc.hpMix, sc.bpMix, sc.lpMix);
        const T micOut = runNetwork (v.mic, (y1 * micNetworkFeed) * plus6dB, sc.g, sc.twoR, sc.networkD, sc.hpMix,
                                     sc.bpMix, sc.lpMix);
        return micOut + (lineOut - micOut) * sc.lineBlend;
    }

    /** Stage 2 (measured from its value at rest), the tone stack and its coupling high-passes. */
    template <typename T>
    inline T runToneStack (ValveState<T>& v, const LaneSetup<T>& k, const LaneControls<T>& sc, T in) noexcept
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
    template <typename T> inline T runStage3 (ValveState<T>& v, const LaneSetup<T>& k, T in) noexcept
    {
        const T y3 = lookUp (*k.t3, k.scale3, in - v.bias3) * k.tubeG;
        v.bias3 = (k.supply3 - y3) * k.bias3Ratio;
        return runFirstOrder (k.hp3, v.hp3, y3);
    }

    /** Stage 4 with its cathode feedback, its coupling high-pass and the output level. */
    template <typename T>
    inline T runStage4 (ValveState<T>& v, const LaneSetup<T>& k, const LaneControls<T>& sc, T in) noexcept
    {
        const T y4 = lookUp (*k.t4, k.scale4, in - v.bias4) * k.tubeG;
        v.bias4 = ((k.supply4 - y4) * k.bias4Ratio - v.bias4) * k.bias4Coefficient + v.bias4;
        return runFirstOrder (k.hp4, v.hp4, y4 * stage4OutputScale) * sc.level;
    }

    /** Sub-sample access for one channel (T = double) or two side by side (T = Pair). */
    struct OneChannel
    {
        const double* in;
        double* out;
        double load (int t) const noexcept { return in[t]; }
        void store (int t, double y) const noexcept { out[t] = y; }
    };

    struct TwoChannels
    {
        const double* in0;
        const double* in1;
        double* out0;
        double* out1;
        Pair load (int t) const noexcept { return Pair{ in0[t], in1[t] }; }
        void store (int t, Pair y) const noexcept
        {
            out0[t] = y[0];
            out1[t] = y[1];
        }
    };

    /** The valve stages over a run of sub-samples as a five-step pipeline: stage 1 works on one
        sub-sample while stage 4 works on the one four steps behind. Each stage's state still
        advances sub-sample by sub-sample, with the controls of the sub-sample's own base sample. */
    template <int OS, int MaxSubSamples, typename T, typename Channels>
    void runValveStages (ValveState<T>& v, const ValveSetup& setup, const StageControls* controls, const int* rows,
                         int numSubSamples, const Channels& io) noexcept
    {
        const LaneSetup<T> k = splatSetup<T> (setup);
        LaneControls<T> lc[MaxSubSamples / OS];
        for (int n = 0; n <= rows[numSubSamples / OS - 1]; ++n)
            lc[n] = splatControls<T> (controls[n]);
        T x[MaxSubSamples], y1[MaxSubSamples], networked[MaxSubSamples], toned[MaxSubSamples], coupled[MaxSubSamples];
        for (int t = 0; t < numSubSamples; ++t)
            x[t] = io.load (t);

        for (int t = 0; t < numSubSamples + 4; ++t)
        {
            if (t < numSubSamples)
                y1[t] = runStage1 (v, k, x[t]);

            if (const int i = t - 1; i >= 0 && i < numSubSamples)
                networked[i] = runInputNetworks (v, lc[rows[i / OS]], x[i], y1[i]);

            if (const int i = t - 2; i >= 0 && i < numSubSamples)
                toned[i] = runToneStack (v, k, lc[rows[i / OS]], networked[i]);

            if (const int i = t - 3; i >= 0 && i < numSubSamples)
                coupled[i] = runStage3 (v, k, toned[i]);

            if (const int i = t - 4; i >= 0 && i < numSubSamples)
                io.store (i, runStage4 (v, k, lc[rows[i / OS]], coupled[i]));
        }
    }

    /** Runs the valve stages of every processed channel, two at a time side by side. */
    template <int OS, int MaxSubSamples, typename SubSamples>
    void runAllValveStages (Lumora20CDsp& e, int numChannels, const ValveSetup& k, const StageControls* controls,
                            const int* rows, int numSubSamples, const SubSamples& subIn, SubSamples& subOut) noexcept
    {
        int c0 = 0;
        for (; c0 + 2 <= numChannels; c0 += 2)
        {
            ValveState<Pair> v = loadValveStates (e, c0);
            const TwoChannels io{ subIn[c0], subIn[c0 + 1], subOut[c0], subOut[c0 + 1] };
            runValveStages<OS, MaxSubSamples> (v, k, controls, rows, numSubSamples, io);
            storeValveStates (e, c0, v);
        }
        if (c0 < numChannels)
        {
            ValveState<double> v = loadValveState (e, c0);
            const OneChannel io{ subIn[c0], subOut[c0] };
            runValveStages<OS, MaxSubSamples> (v, k, controls, rows, numSubSamples, io);
            storeValveState (e, c0, v);
        }
    }

    /** Input stage of one channel: polarity, input transformer (Mic) or around it (Line), scale. */
    inline double runInputStage (Lumora20CDsp& e, int c, double x, double polarity, double lineBlend) noexcept
    {
        const double p = (x + x) * polarity - x;
        double o = runTransformer (e.transformerHighPass, e.inputTransformerFlux[c], e.inputTransformerState[c], p,
                                   e.inverseSampleRate, e.transformerInputDrive, e.transformerLeak);
        o = o * e.transformerInputGain;
        return ((p - o) * lineBlend + o) * resamplingScale;
    }

    /** Output equaliser (Line: 700 Hz branch; Mic: 150 Hz and 26 kHz) and output transformer of
        one channel, on the decimated sample; the result before the per-tube output gain. */
    inline double runOutputStage (Lumora20CDsp& e, int c, double decimated, const OutputControls& oc) noexcept
    {
        const double d = decimated / resamplingScale;
        const double a = runSection (oc.eq700, e.outputEq700State[c], d);
        const double pMid = runSection (oc.eq150, e.outputEq150State[c], d);
        const double b = runSection (oc.eq26k, e.outputEq26kState[c], pMid);
        const double y = minus8dB * b + (plus4dB * a - minus8dB * b) * oc.lineBlend;
        return runTransformer (e.transformerHighPass, e.outputTransformerFlux[c], e.outputTransformerState[c], y,
                               e.inverseSampleRate, e.transformerOutputDrive, e.transformerLeak);
    }

    /** runOutputStage() of channels c and c + 1 side by side, over a run; the states stay in
        locals meanwhile. */
    struct PairOutputStage
    {
        Pair eq700[2], eq150[2], eq26k[2], flux, state;

        PairOutputStage (const Lumora20CDsp& e, int c) noexcept
        {
            for (int i = 0; i < 2; ++i)
            {
                eq700[i] = Pair{ e.outputEq700State[c][i], e.outputEq700State[c + 1][i] };
                eq150[i] = Pair{ e.outputEq150State[c][i], e.outputEq150State[c + 1][i] };
                eq26k[i] = Pair{ e.outputEq26kState[c][i], e.outputEq26kState[c + 1][i] };
            }
            flux = Pair{ e.outputTransformerFlux[c], e.outputTransformerFlux[c + 1] };
            state = Pair{ e.outputTransformerState[c], e.outputTransformerState[c + 1] };
        }

        void store (Lumora20CDsp& e, int c) const noexcept
        {
            for (int l = 0; l < 2; ++l)
            {
                for (int i = 0; i < 2; ++i)
                {
                    e.outputEq700State[c + l][i] = eq700[i][l];
                    e.outputEq150State[c + l][i] = eq150[i][l];
                    e.outputEq26kState[c + l][i] = eq26k[i][l];
                }
                e.outputTransformerFlux[c + l] = flux[l];
                e.outputTransformerState[c + l] = state[l];
            }
        }

        Pair run (const Lumora20CDsp& e, Pair decimated, const OutputControls& oc) noexcept
        {
            const Pair d = decimated / resamplingScale;
            const Pair a = runSection (oc.eq700, eq700, d);
            const Pair pMid = runSection (oc.eq150, eq150, d);
            const Pair b = runSection (oc.eq26k, eq26k, pMid);
            const Pair y = minus8dB * b + (plus4dB * a - minus8dB * b) * oc.lineBlend;
            return runTransformer (e.transformerHighPass, flux, state, y, e.inverseSampleRate, e.transformerOutputDrive,
                                   e.transformerLeak);
        }
    };

    /** N decimation sums for base samples n, n + Step, ..: timeline holds the history, oldest
        first, that base sample n reads, followed by the run's sub-samples. Each sum adds the
        oldest held sub-sample's term first, then its taps newest first, as the ring-based sum
        does. */
    template <int OS, int N, int Step, typename T, typename Tap>
    inline void decimateSums (const T* timeline, int n, const Tap* table, T* sums) noexcept
    {
        constexpr int order = 32 * OS;
        constexpr int length = order + 1;
        T s[N];
        for (int i = 0; i < N; ++i)
            s[i] = T{} + table[0] * timeline[(n + i * Step) * OS];
        for (int j = 1; j <= order; ++j)
        {
            const Tap tap = table[j];
            for (int i = 0; i < N; ++i)
                s[i] += tap * timeline[length + (n + i * Step) * OS - j];
        }
        for (int i = 0; i < N; ++i)
            sums[i] = s[i];
    }

    /** Every decimation sum of a run (numSamples a multiple of Step), eight side by side as
        independent chains. */
    template <int OS, int Step, typename T, typename Tap, typename Store>
    inline void decimateRun (const T* timeline, int numSamples, const Tap* table, Store&& store) noexcept
    {
        constexpr int group = Step == 2 ? 4 : 8;
        int n = 0;
        for (; n + group * Step <= numSamples; n += group * Step)
        {
            T sums[group];
            decimateSums<OS, group, Step> (timeline, n, table, sums);
            for (int i = 0; i < group; ++i)
                store (n + i * Step, sums[i]);
        }
        for (; n < numSamples; n += Step)
        {
            T sum[1];
            decimateSums<OS, 1, Step> (timeline, n, table, sum);
            store (n, sum[0]);
        }
    }

    /** The OS phase sums of base samples 0, Step, .., (N - 1) Step from `newest` on (newest[i]
        is base sample i's input), each adding its taps newest first. */
    template <int OS, int N, int Step, typename T, typename Tap>
    inline void interpolateSums (const T* newest, const Tap (&taps)[33][OS], T (&sums)[N][OS]) noexcept
    {
        T s[N][OS];
        for (int i = 0; i < N; ++i)
            for (int l = 0; l < OS; ++l)
                s[i][l] = T{};
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < N; ++i)
                for (int l = 0; l < OS; ++l)
                    s[i][l] += taps[j][l] * newest[i * Step - j];
        for (int i = 0; i < N; ++i)
            for (int l = 0; l < OS; ++l)
                sums[i][l] = s[i][l];
    }

    /** Every interpolation sum of a run (numSamples a multiple of Step); store (m, x) takes the
        sums of sub-sample m. */
    template <int OS, int Step, typename T, typename Tap, typename Store>
    inline void interpolateRun (const T* newest, int numSamples, const Tap (&taps)[33][OS], Store&& store) noexcept
    {
        constexpr int group = 8 / OS;
        int n = 0;
        for (; n + group * Step <= numSamples; n += group * Step)
        {
            T sums[group][OS];
            interpolateSums<OS, group, Step> (newest + n, taps, sums);
            for (int i = 0; i < group; ++i)
                for (int l = 0; l < OS; ++l)
                    store ((n + i * Step) * OS + l, sums[i][l]);
        }
        for (; n < numSamples; n += Step)
        {
            T sum[1][OS];
            interpolateSums<OS, 1, Step> (newest + n, taps, sum);
            for (int l = 0; l < OS; ++l)
                store (n * OS + l, sum[0][l]);
        }
    }

    /** Transposes the polyphase interpolation table so that the OS phases of one tap are adjacent. */
    template <int OS> void transposeInterpolationTable (const double (&table)[4][33], double (&taps)[33][OS]) noexcept
    {
        for (int j = 0; j < 33; ++j)
            for (int l = 0; l < OS; ++l)
                taps[j][l] = table[l][j];
    }
} // namespace

std::uint64_t Lumora20CDsp::advanceSmoothing() noexcept
{
    // One 50 ms step of every smoothed value towards its target, for the entries still moving;
    // returns the entries whose value changed.
    const double k = smoothingCoefficient;
    const std::uint64_t stepped = smoothingMoving & allSmoothedEntries (numSmoothed);
    std::uint64_t m = stepped;
    std::uint64_t settled = 0;
    while (m != 0)
    {
        const int i = lowestSetBit (m);
        m &= m - 1;
        const double c = current[i];
        const double next = (target[i] - c) * k + c;
        current[i] = next;
        if (bitsOf (next) == bitsOf (c))
            settled |= std::uint64_t{ 1 } << i;
    }
    smoothingMoving &= ~settled;
    return stepped & ~settled;
}

void Lumora20CDsp::noteSmoothingInputs() noexcept
{
    const bool same = numSmoothed == leftNumSmoothed && bitsOf (smoothingCoefficient) == bitsOf (leftCoefficient) &&
                      std::memcmp (current, leftCurrent, sizeof current) == 0 &&
                      std::memcmp (target, leftTarget, sizeof target) == 0;
    if (!same)
        smoothingMoving = ~std::uint64_t{ 0 };
}

void Lumora20CDsp::stepTubeSwitch (int channel) noexcept
{
    const int c = channel;
    if (!(current[Smoothed::switchRamp + c] > 0.05))
        return;

    --switchCountdown[c];

    if (static_cast<double> (switchCountdown[c]) <= 0.1 * sampleRate && switchPending[c])
    {
        target[Smoothed::tubeGain] = std::pow (10.0, tubeGainDb[tube] / 20.0);
        applyTreble (treble);
        activeBias = pendingBias;
        activeTubeSlot = pendingTubeSlot;
        transformerOutputGain = std::pow (10.0, outputTransformerGainDb[activeTubeSlot / 2] * 0.05);
        loadOperatingPoint (c);
        target[Smoothed::outputFade] = 1.0;
        switchPending[c] = false;
        smoothingMoving = ~std::uint64_t{ 0 };
    }

    if (switchCountdown[c] <= 0 && bitsOf (target[Smoothed::switchRamp + c]) != bitsOf (0.0))
    {
        target[Smoothed::switchRamp + c] = 0.0;
        smoothingMoving = ~std::uint64_t{ 0 };
    }
}

void Lumora20CDsp::stepMeter (double peak) noexcept
{
    const double x = std::fabs (peak);
    double& x1 = meterHistory[0];
    double& x2 = meterHistory[1];
    double& y1 = meterHistory[2];
    double& y2 = meterHistory[3];
    const BiquadCoefficients& f = meterFilter;

    const double y = ((f.b0 * x + f.b1 * x1) + f.b2 * x2) - f.a1 * y1 - f.a2 * y2;
    y2 = y1;
    y1 = y > 1.0 ? 1.0 : (y > 0.0 ? y : 0.0); // a NaN settles at 0 instead of ringing on
    x2 = x1;
    x1 = x;
    meterValue.store (y, std::memory_order_relaxed);
}

template <int OS, typename Sample>
void Lumora20CDsp::processBlock (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Base sample by base sample, in the model's own order; used while a tube switch is pending,
    // since a switch changes the states and curves the next base sample starts from.
    constexpr int order = 32 * OS;
    constexpr int decimatorLength = order + 1;
    constexpr int interpolatorLength = 33;
    const int numChannels = getNumProcessedChannels();

    double dry[maxChannels];
    double subIn[maxChannels][OS];
    double subOut[maxChannels][OS];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    alignas (16) double interpolationTaps[interpolatorLength][OS];
    transposeInterpolationTable<OS> (interpolationTable, interpolationTaps);

    for (int n = 0; n < numSamples; ++n)
    {
        // 1. Smoothing
        advanceSmoothing();

        // 3. Input stage: dry delay, polarity, input transformer, interpolation.
        const double polarity = current[Smoothed::polarity];
        const double lineBlend = current[Smoothed::lineBlend];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (inputs[c][n]);
            dry[c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);

            const double u = runInputStage (*this, c, x, polarity, lineBlend);
            double* const h = interpolatorRing.buffers[c];
            int& w = interpolatorRing.writeIndexes[c];
            h[w] = u;
            h[w + interpolatorLength] = u;

            const double* const newest = h + w + interpolatorLength;
            double sum[OS]{};
            for (int j = 0; j < interpolatorLength; ++j)
                for (int l = 0; l < OS; ++l)
                    sum[l] += interpolationTaps[j][l] * newest[-j];
            for (int l = 0; l < OS; ++l)
                subIn[c][l] = sum[l];

            if (++w == interpolatorLength)
                w = 0;
        }

        // 4. Valve stages at the raised rate.
        const StageControls stageControls = readStageControls (current);
        const int row = 0;
        runAllValveStages<OS, OS> (*this, numChannels, readValveSetup (*this), &stageControls, &row, OS, subIn, subOut);

        // 5. Output stage, channel by channel: a tube switch on one channel is seen by the next.
        const OutputControls oc = readOutputControls (current);
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            // Decimation reads the history before this sample's sub-samples enter it, so that
            // interpolation and decimation together delay by exactly 32 base samples.
            const double* const g = decimatorRing.buffers[c] + decimatorRing.writeIndexes[c] + decimatorLength;
            double d = 0.0;
            for (int j = 0; j <= order; ++j)
                d += decimationTable[j] * g[-j];
            for (int l = 0; l < OS; ++l)
                pushDelayRing (decimatorRing, c, subOut[c][l]);

            double wet = runOutputStage (*this, c, d, oc) * transformerOutputGain;
            wet = (wet - dry[c]) * oc.mix + dry[c];

            stepTubeSwitch (c);

            wet = wet * current[Smoothed::outputFade];

            const double q = wet * meterPeakGain;
            if (!(std::fabs (q) < std::fabs (peak)))
                peak = q;

            outputs[c][n] = static_cast<Sample> ((wet - dry[c]) * current[Smoothed::powerMix] + dry[c]);
        }

        // 6. Meter
        stepMeter (peak);
    }
}

template <int OS, typename Sample>
void Lumora20CDsp::processQuiet (int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    // Without a pending tube switch nothing that the output stage does can reach the valve
    // stages (the switch step only counts down), so the stages of the whole run go through one
    // pipeline and the FIR sums of several base samples run side by side. Every value is the
    // one the base-sample-by-base-sample order gives.
    constexpr int maxSamples = quietSubSamples / OS;
    constexpr int maxSubSamples = quietSubSamples;
    constexpr int order = 32 * OS;
    constexpr int decimatorLength = order + 1;
    constexpr int interpolatorLength = 33;
    const int numChannels = getNumProcessedChannels();
    const int numSubSamples = numSamples * OS;

    StageControls stageControls[maxSamples];
    OutputControls outputControls[maxSamples];
    int stageRow[maxSamples], outputRow[maxSamples];
    int lastStageRow = -1, lastOutputRow = -1;
    double dry[maxSamples][maxChannels];
    double interpolatorInput[maxChannels][maxSamples];
    double subIn[maxChannels][maxSubSamples];
    double subOut[maxChannels][maxSubSamples];

    DelayRing& dryRing = *dryDelay;
    DelayRing& interpolatorRing = *interpolatorHistory;
    DelayRing& decimatorRing = *decimatorHistory;

    alignas (16) double interpolationTaps[interpolatorLength][OS];
    transposeInterpolationTable<OS> (interpolationTable, interpolationTaps);
    // The same taps in both lanes, so that the sums of a channel pair read them as they are.
    Pair pairInterpolationTaps[interpolatorLength][OS];
    for (int j = 0; j < interpolatorLength; ++j)
        for (int l = 0; l < OS; ++l)
            pairInterpolationTaps[j][l] = Pair{ interpolationTaps[j][l], interpolationTaps[j][l] };
    Pair pairDecimationTaps[decimatorLength];
    for (int j = 0; j < decimatorLength; ++j)
        pairDecimationTaps[j] = Pair{ decimationTable[j], decimationTable[j] };

    // Pass 1, base sample by base sample: controls, switch count, input stage.
    for (int n = 0; n < numSamples; ++n)
    {
        // A base sample whose controls' entries did not move shares the previous one's row.
        const std::uint64_t moved = advanceSmoothing();
        if (n == 0 || (moved & stageControlEntries) != 0)
            stageControls[++lastStageRow] = readStageControls (current);
        stageRow[n] = lastStageRow;
        if (n == 0 || (moved & outputControlEntries) != 0)
            outputControls[++lastOutputRow] = readOutputControls (current);
        outputRow[n] = lastOutputRow;

        for (int c = 0; c < numChannels; ++c)
            stepTubeSwitch (c);

        const double polarity = current[Smoothed::polarity];
        for (int c = 0; c < numChannels; ++c)
        {
            const double x = static_cast<double> (inputs[c][n]);
            dry[n][c] = readOldestDelayRing (dryRing, c);
            pushDelayRing (dryRing, c, x);
            interpolatorInput[c][n] = runInputStage (*this, c, x, polarity, stageControls[stageRow[n]].lineBlend);
        }
    }

    // Pass 2, interpolation: the previous 32 inputs followed by this run's, in time order, so
    // that the FIRs of several base samples run side by side (each phase's sum still adds its
    // taps newest first); channel pairs share the lanes of one register.
    const auto pushInputs = [&] (int c)
    {
        double* const h = interpolatorRing.buffers[c];
        int& w = interpolatorRing.writeIndexes[c];
        for (int i = 0; i < numSamples; ++i)
        {
            h[w] = interpolatorInput[c][i];
            h[w + interpolatorLength] = interpolatorInput[c][i];
            if (++w == interpolatorLength)
                w = 0;
        }
    };
    int interpolated = 0;
    for (; interpolated + 2 <= numChannels; interpolated += 2)
    {
        const int c0 = interpolated, c1 = interpolated + 1;
        Pair timeline[interpolatorLength - 1 + maxSamples];
        const double* const h0 = interpolatorRing.buffers[c0] + interpolatorRing.writeIndexes[c0] + 1;
        const double* const h1 = interpolatorRing.buffers[c1] + interpolatorRing.writeIndexes[c1] + 1;
        for (int i = 0; i < interpolatorLength - 1; ++i)
            timeline[i] = Pair{ h0[i], h1[i] };
        for (int n = 0; n < numSamples; ++n)
            timeline[interpolatorLength - 1 + n] = Pair{ interpolatorInput[c0][n], interpolatorInput[c1][n] };

        interpolateRun<OS, 1> (timeline + interpolatorLength - 1, numSamples, pairInterpolationTaps,
                               [&] (int m, Pair x)
                               {
                                   subIn[c0][m] = x[0];
                                   subIn[c1][m] = x[1];
                               });
        pushInputs (c0);
        pushInputs (c1);
    }
    for (int c = interpolated; c < numChannels; ++c)
    {
        double timeline[interpolatorLength - 1 + maxSamples];
        const double* const h = interpolatorRing.buffers[c] + interpolatorRing.writeIndexes[c] + 1;
        for (int i = 0; i < interpolatorLength - 1; ++i)
            timeline[i] = h[i];
        for (int n = 0; n < numSamples; ++n)
            timeline[interpolatorLength - 1 + n] = interpolatorInput[c][n];

        // A lone channel: two base samples in the lanes of one register, lane 1 one input later;
        // an odd last sample on its own.
        Pair staggered[interpolatorLength - 1 + maxSamples];
        for (int i = 0; i + 1 < interpolatorLength - 1 + numSamples; ++i)
            staggered[i] = Pair{ timeline[i], timeline[i + 1] };
        const int numEven = numSamples & ~1;
        interpolateRun<OS, 2> (staggered + interpolatorLength - 1, numEven, pairInterpolationTaps,
                               [&] (int m, Pair x)
                               {
                                   subIn[c][m] = x[0];
                                   subIn[c][m + OS] = x[1];
                               });
        if (numEven < numSamples)
            interpolateRun<OS, 1> (timeline + interpolatorLength - 1 + numEven, 1, interpolationTaps,
                                   [&] (int m, double x) { subIn[c][numEven * OS + m] = x; });
        pushInputs (c);
    }

    // Pass 3: the valve stages of the whole run.
    runAllValveStages<OS, maxSubSamples> (*this, numChannels, readValveSetup (*this), stageControls, stageRow,
                                          numSubSamples, subIn, subOut);

    // Pass 4: decimation. Each base sample's sum reads the history as it was before its own
    // sub-samples entered: the ring's samples followed by this run's, in time order, so that
    // the sums of the run are independent chains, each still adding its taps in order.
    double decimated[maxSamples][maxChannels];
    int pairStart = 0;
    for (; pairStart + 2 <= numChannels; pairStart += 2) // pairs side by side
    {
        Pair timeline[decimatorLength + maxSubSamples];
        const double* const oldest0 = decimatorRing.buffers[pairStart] + decimatorRing.writeIndexes[pairStart];
        const double* const oldest1 = decimatorRing.buffers[pairStart + 1] + decimatorRing.writeIndexes[pairStart + 1];
        for (int i = 0; i < decimatorLength; ++i)
            timeline[i] = Pair{ oldest0[i], oldest1[i] };
        for (int m = 0; m < numSubSamples; ++m)
            timeline[decimatorLength + m] = Pair{ subOut[pairStart][m], subOut[pairStart + 1][m] };

        decimateRun<OS, 1> (timeline, numSamples, pairDecimationTaps,
                            [&] (int n, Pair d)
                            {
                                decimated[n][pairStart] = d[0];
                                decimated[n][pairStart + 1] = d[1];
                            });

        for (int m = 0; m < numSubSamples; ++m)
        {
            pushDelayRing (decimatorRing, pairStart, subOut[pairStart][m]);
            pushDelayRing (decimatorRing, pairStart + 1, subOut[pairStart + 1][m]);
        }
    }
    for (int c = pairStart; c < numChannels; ++c)
    {
        double timeline[decimatorLength + maxSubSamples];
        const double* const oldestFirst = decimatorRing.buffers[c] + decimatorRing.writeIndexes[c];
        for (int i = 0; i < decimatorLength; ++i)
            timeline[i] = oldestFirst[i];
        for (int m = 0; m < numSubSamples; ++m)
            timeline[decimatorLength + m] = subOut[c][m];

        // A lone channel: two base samples in the lanes of one register, lane 1 reading OS
        // sub-samples later; an odd last sample on its own.
        Pair staggered[decimatorLength + maxSubSamples];
        for (int m = 0; m + OS < decimatorLength + numSubSamples; ++m)
            staggered[m] = Pair{ timeline[m], timeline[m + OS] };
        const int numEven = numSamples & ~1;
        decimateRun<OS, 2> (staggered, numEven, pairDecimationTaps,
                            [&] (int n, Pair d)
                            {
                                decimated[n][c] = d[0];
                                decimated[n + 1][c] = d[1];
                            });
        if (numEven < numSamples)
            decimateRun<OS, 1> (timeline + numEven * OS, 1, decimationTable,
                                [&] (int, double d) { decimated[numEven][c] = d; });

        for (int m = 0; m < numSubSamples; ++m)
            pushDelayRing (decimatorRing, c, subOut[c][m]);
    }

    // Pass 5: output equaliser, output transformer and blends, channel pairs side by side; then
    // base sample by base sample the meter and the output.
    double wet[maxSamples][maxChannels];
    int outputPairs = 0;
    for (; outputPairs + 2 <= numChannels; outputPairs += 2)
    {
        const int c0 = outputPairs, c1 = outputPairs + 1;
        PairOutputStage stage (*this, c0);
        for (int n = 0; n < numSamples; ++n)
        {
            const OutputControls& oc = outputControls[outputRow[n]];
            const Pair d = { dry[n][c0], dry[n][c1] };
            Pair w = stage.run (*this, Pair{ decimated[n][c0], decimated[n][c1] }, oc) * transformerOutputGain;
            w = (w - d) * oc.mix + d;
            w = w * oc.fade;
            wet[n][c0] = w[0];
            wet[n][c1] = w[1];
        }
        stage.store (*this, c0);
    }
    for (int c = outputPairs; c < numChannels; ++c)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            const OutputControls& oc = outputControls[outputRow[n]];
            double w = runOutputStage (*this, c, decimated[n][c], oc) * transformerOutputGain;
            w = (w - dry[n][c]) * oc.mix + dry[n][c];
            wet[n][c] = w * oc.fade;
        }
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const double power = outputControls[outputRow[n]].power;
        double peak = 0.0;
        for (int c = 0; c < numChannels; ++c)
        {
            const double q = wet[n][c] * meterPeakGain;
            if (!(std::fabs (q) < std::fabs (peak)))
                peak = q;

            outputs[c][n] = static_cast<Sample> ((wet[n][c] - dry[n][c]) * power + dry[n][c]);
        }
        stepMeter (peak);
    }
}

template <typename Sample>
void Lumora20CDsp::processDispatch (Route route, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (numSamples < 1)
        return;

    noteSmoothingInputs();
    processRuns (route, numSamples, inputs, outputs);

    leftNumSmoothed = numSmoothed;
    leftCoefficient = smoothingCoefficient;
    std::memcpy (leftCurrent, current, sizeof current);
    std::memcpy (leftTarget, target, sizeof target);
}

template <typename Sample>
void Lumora20CDsp::processRuns (Route route, int numSamples, Sample* const* inputs, Sample* const* outputs) noexcept
{
    if (getNumProcessedChannels() == 0)
    {
        // Nothing to read or write (also before the first prepare): the controls and the meter
        // still move on.
        for (int n = 0; n < numSamples; ++n)
        {
            advanceSmoothing();
            stepMeter (0.0);
        }
        return;
    }

    // Runs of up to quietSubSamples sub-samples; those without a pending tube switch take the
    // pipelined path.
    const int quietChunk =
        quietSubSamples / (oversamplingFactor == 4 || oversamplingFactor == 2 ? oversamplingFactor : 1);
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
        if (route != Route::pipelinedWherePossible)
            quiet = route == Route::pipelined;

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
    processDispatch (Route::pipelinedWherePossible, numSamples, inputs, outputs);
}

void Lumora20CDsp::process (int numSamples, double** inputs, double** outputs)
{
    processDispatch (Route::pipelinedWherePossible, numSamples, inputs, outputs);
}

void Lumora20CDsp::processThrough (Path path, int numSamples, float** inputs, float** outputs) noexcept
{
    processDispatch (path == Path::pipelined ? Route::pipelined : Route::sampleBySample, numSamples, inputs, outputs);
}

void Lumora20CDsp::processThrough (Path path, int numSamples, double** inputs, double** outputs) noexcept
{
    processDispatch (path == Path::pipelined ? Route::pipelined : Route::sampleBySample, numSamples, inputs, outputs);
}

} // namespace QMA
