#pragma once

#include "dsp/TubeCurve.h"

namespace QMA
{

// Curve sets, indexed 2 * tube + bias (tube 0 "Tube A", 1 "Tube B", 2 "Tube C"; bias 0 Low, 1 High).
extern const TubeCurve stage1Curves[6];
extern const TubeCurve stage2Curves[6];
extern const TubeCurve stage3Curves[6];
extern const TubeCurve stage4Curve; // every tube and bias

// Supplies the bias feedback compares with, by bias.
extern const double stage1Supply[2];
extern const double stage3Supply[2];
constexpr double stage4Supply = 305.0;

// Per-tube gains in dB, by tube.
extern const double tubeGainDb[3];
extern const double outputTransformerGainDb[3];

/** Resting states of the model, indexed [lineMode][bias][tube][entry], 29 entries per row. */
constexpr int operatingPointEntries = 29;
extern const double OperatingPointTable[2 * 2 * 3 * operatingPointEntries];

/** The 29 entries of one row. */
inline const double* getOperatingPoint (int lineMode, int bias, int tube) noexcept
{
    return OperatingPointTable + lineMode * 174 + bias * 87 + tube * 29;
}

} // namespace QMA
