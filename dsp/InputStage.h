#pragma once

#include "dsp/Lumora20CDsp.h"
#include "dsp/StageLevels.h"
#include "dsp/Transformer.h"

namespace QMA::engine
{

/** Channel c's input sample x through the polarity switch and the input transformer (Mic) or
    around it (Line), scaled for the valve stages: the value that enters the interpolation. */
inline double runInputStage (Lumora20CDsp& e, int c, double x, double polarity, double lineBlend) noexcept
{
    const double p = (x + x) * polarity - x;
    double o = runTransformer (e.transformerHighPass, e.inputTransformerFlux[c], e.inputTransformerState[c], p,
                               e.inverseSampleRate, e.transformerInputDrive, e.transformerLeak);
    o = o * e.transformerInputGain;
    return ((p - o) * lineBlend + o) * resamplingScale;
}

} // namespace QMA::engine
