#pragma once

#include "dsp/Lumora20CDsp.h"
#include "dsp/StageLevels.h"
#include "dsp/Transformer.h"

#include <cmath>

namespace QMA::engine
{

/** Channel c's input sample through the polarity switch and the input transformer (Mic) or
    around it (Line), scaled for the valve stages: the value that enters the interpolation. A NaN
    or an infinity enters as 0: once in a filter state it would stay there and silence the channel
    until the next preparation. (The dry path takes the sample as it is.) */
inline double runInputStage (Lumora20CDsp& e, int c, double input, double polarity, double lineBlend) noexcept
{
    const double x = std::isfinite (input) ? input : 0.0;
    const double p = (x + x) * polarity - x;
    double o = runTransformer (e.transformerHighPass, e.inputTransformerFlux[c], e.inputTransformerState[c], p,
                               e.inverseSampleRate, e.transformerInputDrive, e.transformerLeak);
    o = o * e.transformerInputGain;
    return ((p - o) * lineBlend + o) * resamplingScale;
}

} // namespace QMA::engine
