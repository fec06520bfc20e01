#pragma once

namespace QMA
{

// Control tapers of the front-panel knobs. The three-point curves give a level 0..1 that becomes
// decibels as 40 v - 20 (0 -> -20 dB, 0.5 -> 0 dB, 1 -> +20 dB).
extern const double bassCurve[2][3];   // [0] Mic, [1] Line
extern const double trebleCurve[3][3]; // by tube
extern const double inputPotCurve[3];
extern const double interstageGainTable[11];
extern const double outputLevelDbTable[13];
extern const double sourceResistance[2]; // ohms: [0] Mic, [1] Line

/** Piecewise-linear curve through three points at x = 0, 0.5, 1; x outside 0..1 (or NaN) reads the
    nearest end (NaN reads the first point). */
double lerp3 (const double* curve, double x) noexcept;

/** Piecewise-linear table of n >= 2 evenly spaced points over x = 0..1; x is clamped (NaN -> 0). */
double lerpTable (const double* table, int n, double x) noexcept;

} // namespace QMA
