#pragma once

#include "dsp/BiquadCoefficients.h"

namespace QMA
{

/** Filter type codes of the designers. 0, 1 and 14 and above design a plain gain. */
namespace FilterType
{
    enum : int
    {
        firstOrderHighPass = 2,
        firstOrderLowShelf = 3,
        firstOrderHighShelf = 4,
        firstOrderAllPass = 5,
        lowPass = 6,
        highPass = 7,
        bandPass = 8,
        notch = 9,
        allPass = 10,
        lowShelf = 11,
        highShelf = 12,
        peak = 13
    };
}

/** Audio EQ Cookbook sections (types 6..13) and bilinear first-order sections (types 2..5).
    Frequency in Hz (limited to 0.995 fs / 2), gain linear. */
void designCookbookBiquad (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q,
                           double gain) noexcept;

/** Sections that match the analog prototype's magnitude at chosen frequencies for the peak (13),
    high shelf (12), low-pass (6) and high-pass (7); every other type goes to designCookbookBiquad. */
void designMatchedBiquad (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q,
                          double gain) noexcept;

/** Replaces the section by its inverse (numerator and denominator swapped, renormalised). */
void invertBiquad (BiquadCoefficients& c) noexcept;

} // namespace QMA
