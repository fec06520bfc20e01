/*
 * Prepares what the valve kernels read, so that the per-sample code does no table differencing or
 * engine lookups. The sloped curves are built once from the constant stage tables and then only
 * pointed at. readValveSetup() picks the curves and constants of the active tube and bias, while
 * readStageControls() turns one row of smoothed values into filter terms; both return scalar
 * snapshots that inLanes() later broadcasts.
 */
#include "dsp/ValveStages.h"

#include "dsp/ValveTables.h"

namespace QMA::engine
{

namespace
{
    void fillSlopedCurve (SlopedCurve& sloped, const TubeCurve& curve) noexcept
    {
        sloped.scale = curve.scale;
        for (int k = 0; k < TubeCurve::numSamples; ++k)
        {
            // At k = 2047, j stays at 2046, so the step is samples[2047] - samples[2047] = 0 and
            // nothing past the table is read.
            const int j = k < TubeCurve::numSamples - 2 ? k : TubeCurve::numSamples - 2;
            sloped.entries[k][0] = curve.samples[k];
            sloped.entries[k][1] = curve.samples[j + 1] - curve.samples[k];
        }
    }
} // namespace

SlopedCurves::SlopedCurves() noexcept
{
    for (int i = 0; i < 6; ++i)
    {
        fillSlopedCurve (stage1[i], stage1Curves[i]);
        fillSlopedCurve (stage2[i], stage2Curves[i]);
        fillSlopedCurve (stage3[i], stage3Curves[i]);
    }
    fillSlopedCurve (stage4, stage4Curve);
}

const SlopedCurves slopedCurves;

// A snapshot: after a tube switch has changed the slot, bias or gain, it must be read again.
ValveSetup<double> readValveSetup (const Lumora20CDsp& e) noexcept
{
    ValveSetup<double> k;
    k.hp1 = firstOrderInLanes<double> (e.couplingHighPass1);
    k.hp2 = firstOrderInLanes<double> (e.couplingHighPass2);
    k.hp3 = firstOrderInLanes<double> (e.couplingHighPass3);
    k.hp4 = firstOrderInLanes<double> (e.couplingHighPass4);
    k.bias1Coefficient = e.stage1BiasCoefficient;
    k.bias1Ratio = e.stage1BiasRatio;
    k.bias3Ratio = e.stage3BiasRatio;
    k.bias4Coefficient = e.stage4BiasCoefficient;
    k.bias4Ratio = e.stage4BiasRatio;
    // Slot 4 with bias 1 gives 5, the last of the six curves.
    const int curveIndex = e.activeTubeSlot + e.activeBias;
    k.t1 = &slopedCurves.stage1[curveIndex];
    k.t2 = &slopedCurves.stage2[curveIndex];
    k.t3 = &slopedCurves.stage3[curveIndex];
    k.t4 = &slopedCurves.stage4;
    k.scale1 = k.t1->scale;
    k.scale2 = k.t2->scale;
    k.scale3 = k.t3->scale;
    k.scale4 = k.t4->scale;
    const TubeCurve& t2 = stage2Curves[curveIndex];
    // Input 0 falls at 0.5 * 2047 = 1023.5, midway between these two samples.
    k.t2Zero = t2.samples[1023] + (t2.samples[1024] - t2.samples[1023]) * 0.5; // the curve at input 0
    k.supply1 = stage1Supply[e.activeBias];
    k.supply3 = stage3Supply[e.activeBias];
    k.supply4 = stage4Supply;
    k.tubeG = e.target[Smoothed::tubeGain];
    return k;
}

// Any further entry read here must also be added to stageControlEntries.
StageControls<double> readStageControls (const double* current) noexcept
{
    StageControls<double> sc;
    NetworkCoefficients<double>& n = sc.network;
    n.g = current[Smoothed::networkG];
    const double twoR = 2.0 * current[Smoothed::networkR];
    n.gPlusTwoR = n.g + twoR;
    n.twoG = 2.0 * n.g;
    // With g = 1 and twoR = 1, d is 1 + (1 + 1) = 3.
    n.d = twoR * n.g + (n.g * n.g + 1.0);
    n.hpMix = current[Smoothed::networkHighPassMix];
    n.bpMix = current[Smoothed::networkBandPassMix];
    n.lpMix = current[Smoothed::networkLowPassMix];
    sc.lineBlend = current[Smoothed::lineBlend];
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

} // namespace QMA::engine
