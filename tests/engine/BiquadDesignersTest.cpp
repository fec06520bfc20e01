#include <gtest/gtest.h>

#include "dsp/BiquadDesigners.h"

#include <algorithm>
#include <cmath>
#include <complex>

using namespace QMA;

namespace
{
constexpr double pi = 3.141592653589793;

// |H(e^jw)| of a section at frequency f.
double magnitudeAt (const BiquadCoefficients& c, double sampleRate, double frequency)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

// Analog prototypes, w in rad/s.
double peakPrototype (double w, double w0, double q, double g)
{
    const double e = q * q * (w0 * w0 - w * w) * (w0 * w0 - w * w);
    return std::sqrt ((e + g * g * w0 * w0 * w * w) / (e + w0 * w0 * w * w));
}

double highShelfPrototype (double w, double w0, double q, double g)
{
    const double x = (w / w0) * (w / w0);
    const double y = (w / (w0 * q)) * (w / (w0 * q));
    return std::sqrt ((y * g + (1.0 - x * g) * (1.0 - x * g)) / ((1.0 - x) * (1.0 - x) + y));
}

double lowPassPrototype (double w, double w0, double q)
{
    const double a = w / (q * w0);
    const double b = 1.0 - (w / w0) * (w / w0);
    return 1.0 / std::sqrt (a * a + b * b);
}

double highPassPrototype (double w, double w0, double q)
{
    const double a = w0 / (q * w);
    const double b = 1.0 - (w0 / w) * (w0 / w);
    return 1.0 / std::sqrt (a * a + b * b);
}

BiquadCoefficients matched (int type, double fs, double f0, double q, double g)
{
    BiquadCoefficients c;
    designMatchedBiquad (c, type, fs, f0, q, g);
    return c;
}

BiquadCoefficients cookbook (int type, double fs, double f0, double q, double g)
{
    BiquadCoefficients c;
    designCookbookBiquad (c, type, fs, f0, q, g);
    return c;
}

void expectSameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b, double tolerance)
{
    EXPECT_NEAR (a.b0, b.b0, tolerance);
    EXPECT_NEAR (a.b1, b.b1, tolerance);
    EXPECT_NEAR (a.a1, b.a1, tolerance);
    EXPECT_NEAR (a.b2, b.b2, tolerance);
    EXPECT_NEAR (a.a2, b.a2, tolerance);
}

bool allFinite (const BiquadCoefficients& c)
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.a1) && std::isfinite (c.b2) &&
           std::isfinite (c.a2);
}

double dB (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// Largest |dB| gap between a section and an analog magnitude (of w in rad/s) from 20 Hz to 0.45 fs.
template <typename Prototype> double maxDeviationDb (const BiquadCoefficients& c, double fs, Prototype prototype)
{
    double worst = 0.0;
    for (double f = 20.0; f <= 0.45 * fs; f *= 1.02)
        worst = std::max (worst, std::abs (dB (magnitudeAt (c, fs, f) / prototype (2.0 * pi * f))));
    return worst;
}

// The gap at 0.45 fs, where a plain bilinear design has warped furthest.
template <typename Prototype>
double deviationNearNyquistDb (const BiquadCoefficients& c, double fs, Prototype prototype)
{
    return std::abs (dB (magnitudeAt (c, fs, 0.45 * fs) / prototype (2.0 * pi * 0.45 * fs)));
}
} // namespace

static_assert (noexcept (designMatchedBiquad (std::declval<BiquadCoefficients&>(), 0, 0.0, 0.0, 0.0, 0.0)));
static_assert (noexcept (designCookbookBiquad (std::declval<BiquadCoefficients&>(), 0, 0.0, 0.0, 0.0, 0.0)));
static_assert (noexcept (invertBiquad (std::declval<BiquadCoefficients&>())));

TEST (BiquadDesigners, CookbookTypesHaveTheirGainsAtDcCentreAndNyquist)
{
    const double fs = 48000.0, f0 = 2000.0, q = 0.9, g = 2.5, nyquist = fs / 2.0;
    const double rootG = std::sqrt (g);
    struct Case
    {
        int type;
        double dc, centre, top;
    };
    const Case cases[] = {
        { FilterType::firstOrderHighPass, 0.0, g / std::sqrt (2.0), g },
        { FilterType::firstOrderLowShelf, g, std::sqrt ((g * g + 1.0) / 2.0), 1.0 },
        { FilterType::firstOrderHighShelf, 1.0, std::sqrt ((g * g + 1.0) / 2.0), g },
        { FilterType::firstOrderAllPass, g, g, g },
        { FilterType::lowPass, g, g * q, 0.0 },
        { FilterType::highPass, 0.0, g * q, g },
        { FilterType::bandPass, 0.0, g, 0.0 },
        { FilterType::notch, g, 0.0, g },
        { FilterType::allPass, g, g, g },
        { FilterType::lowShelf, g, rootG, 1.0 },
        { FilterType::highShelf, 1.0, rootG, g },
        { FilterType::peak, 1.0, g, 1.0 },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.type);
        const auto c = cookbook (expected.type, fs, f0, q, g);
        EXPECT_NEAR (magnitudeAt (c, fs, 0.0), expected.dc, 1e-9);
        EXPECT_NEAR (magnitudeAt (c, fs, f0), expected.centre, 1e-9);
        EXPECT_NEAR (magnitudeAt (c, fs, nyquist), expected.top, 1e-9);
    }
}

TEST (BiquadDesigners, CodesOutsideTheTableGiveAPlainGain)
{
    for (int type : { 0, 1, 14, 99, -3 })
    {
        SCOPED_TRACE (type);
        for (const auto& c : { cookbook (type, 44100.0, 1000.0, 0.7, 2.0), matched (type, 44100.0, 1000.0, 0.7, 2.0) })
        {
            EXPECT_EQ (c.b0, 2.0);
            EXPECT_EQ (c.b1, 0.0);
            EXPECT_EQ (c.a1, 0.0);
            EXPECT_EQ (c.b2, 0.0);
            EXPECT_EQ (c.a2, 0.0);
        }
    }
}

TEST (BiquadDesigners, CookbookFirstOrderLowShelfAndFrequencyLimit)
{
    const auto shelf = cookbook (FilterType::firstOrderLowShelf, 44100.0, 50.0, 0.7, 2.0);
    EXPECT_NEAR (magnitudeAt (shelf, 44100.0, 0.0), 2.0, 1e-12);
    EXPECT_NEAR (magnitudeAt (shelf, 44100.0, 22050.0), 1.0, 1e-12);

    // Anything above 0.995 fs / 2 is designed at that frequency, for every type.
    for (int type = FilterType::firstOrderHighPass; type <= FilterType::peak; ++type)
    {
        SCOPED_TRACE (type);
        const auto limited = cookbook (type, 44100.0, 0.995 * 44100.0 * 0.5, 0.7, 2.0);
        expectSameCoefficients (cookbook (type, 44100.0, 30000.0, 0.7, 2.0), limited, 0.0);
        expectSameCoefficients (cookbook (type, 44100.0, 1.0e9, 0.7, 2.0), limited, 0.0);
    }
}

TEST (BiquadDesigners, MatchedTypesOtherThanTheFourUseTheCookbook)
{
    for (int type : { 2, 3, 4, 5, 8, 9, 10, 11 })
    {
        SCOPED_TRACE (type);
        expectSameCoefficients (matched (type, 96000.0, 3000.0, 1.3, 1.7), cookbook (type, 96000.0, 3000.0, 1.3, 1.7),
                                0.0);
    }
}

// The matched designs against their analog prototypes: the gains they match exactly (DC, the
// centre, the Nyquist frequency and, for the high-pass, two octaves below the corner), how far
// they stray across the band, and that near Nyquist they warp no more than the plain bilinear
// (cookbook) design of the same request.
TEST (BiquadDesigners, MatchedDesignsFollowTheirPrototypes)
{
    enum Point : unsigned
    {
        dc = 1,
        centre = 2,
        quarterCentre = 4,
        nyquist = 8
    };
    struct Case
    {
        int type;
        double fs, f0, q, g;
        unsigned points;  // where the design equals the prototype
        double tolerance; // relative to the prototype's gain there (1e-12 absolute at a zero)
        double bandDb;    // largest gap from 20 Hz to 0.45 fs; 0: not checked
        double slackDb;   // allowed excess over the bilinear design's gap at 0.45 fs; < 0: not checked
    };
    constexpr int peak = FilterType::peak, shelf = FilterType::highShelf, lowPass = FilterType::lowPass,
                  highPass = FilterType::highPass;
    const Case cases[] = {
        // Peaks: the output cuts' boosts, the mid control at its top, two near the top of the band.
        { peak, 176400.0, 700.0, 0.05, 3.9810717055349727, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        { peak, 44100.0, 150.0, 0.05, 3.9810717055349727, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        { peak, 44100.0, 700.0, 0.05, 3.9810717055349727, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        { peak, 176400.0, 400.0, 0.6, 15.848931924611133, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        { peak, 44100.0, 12000.0, 0.7, 4.0, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        { peak, 48000.0, 16000.0, 2.0, 2.0, dc | centre | nyquist, 1e-9, 0.6, 0.0 },
        // High shelves: the 26 kHz output shelf at the raised rate and at base rates where 26 kHz
        // is at or above Nyquist; treble settings at the raised rate, a cut designed as it stands,
        // and the treble knob's centre (gain 1, a plain wire).
        { shelf, 176400.0, 26000.0, 0.8, 3.162277660168379, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 44100.0, 26000.0, 0.8, 3.162277660168379, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 48000.0, 26000.0, 0.8, 3.162277660168379, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 96000.0, 26000.0, 0.8, 3.162277660168379, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 176400.0, 4500.0, 0.6, 10.0, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 176400.0, 1000.0, 0.6, 3.0, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 176400.0, 8000.0, 0.6, 0.25, dc | nyquist, 1e-9, 0.8, 0.001 },
        { shelf, 176400.0, 4500.0, 0.6, 1.0, dc | centre | nyquist, 1e-9, 1e-9, -1.0 },
        // Low-passes, both branches of the design: resonant (Q above 1/sqrt 2) and not.
        { lowPass, 44100.0, 1000.0, 0.5, 1.0, dc, 1e-9, 0.9, 0.0 },
        { lowPass, 44100.0, 10000.0, 0.5, 2.0, dc, 1e-9, 0.9, 0.0 },
        { lowPass, 44100.0, 1000.0, 2.0, 1.0, dc, 1e-9, 0.9, 0.0 },
        { lowPass, 48000.0, 15000.0, 1.5, 0.5, dc, 1e-9, 0.9, 0.0 },
        // ... and at Nyquist, where the design's own gain is nudged off 1 by up to 1e-6.
        { lowPass, 44100.0, 1000.0, 0.5, 1.0, nyquist, 1e-6, 0.0, -1.0 },
        { lowPass, 44100.0, 10000.0, 0.5, 2.0, nyquist, 1e-6, 0.0, -1.0 },
        { lowPass, 44100.0, 1000.0, 2.0, 1.0, nyquist, 1e-6, 0.0, -1.0 },
        { lowPass, 48000.0, 15000.0, 1.5, 0.5, nyquist, 1e-6, 0.0, -1.0 },
        // High-passes: a numerator that is a fixed double zero at DC, so only corners well inside
        // the band follow the prototype everywhere.
        { highPass, 44100.0, 100.0, 0.7071, 1.0, dc | centre | quarterCentre, 1e-9, 0.35, -1.0 },
        { highPass, 44100.0, 1000.0, 0.5, 2.0, dc | centre | quarterCentre, 1e-9, 0.35, -1.0 },
        { highPass, 44100.0, 5000.0, 2.0, 1.5, dc | centre | quarterCentre, 1e-9, 0.35, -1.0 },
        { highPass, 48000.0, 16000.0, 0.9, 1.0, dc | centre | quarterCentre, 1e-9, 0.0, -1.0 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << "type " << k.type << ", " << k.fs << " Hz, f0 " << k.f0 << ", Q " << k.q << ", gain " << k.g);
        const auto c = matched (k.type, k.fs, k.f0, k.q, k.g);
        ASSERT_TRUE (allFinite (c));
        const double w0 = 2.0 * pi * k.f0;
        const auto prototype = [&] (double w)
        {
            switch (k.type)
            {
            case FilterType::peak:
                return peakPrototype (w, w0, k.q, k.g);
            case FilterType::highShelf:
                return highShelfPrototype (w, w0, k.q, k.g);
            case FilterType::lowPass:
                return k.g * lowPassPrototype (w, w0, k.q);
            default:
                return k.g * highPassPrototype (w, w0, k.q);
            }
        };

        const struct
        {
            unsigned point;
            double frequency;
        } points[] = { { dc, 0.0 }, { centre, k.f0 }, { quarterCentre, k.f0 / 4.0 }, { nyquist, k.fs / 2.0 } };
        for (const auto& p : points)
        {
            if ((k.points & p.point) == 0)
                continue;
            const double expected = prototype (2.0 * pi * p.frequency);
            EXPECT_NEAR (magnitudeAt (c, k.fs, p.frequency), expected, expected == 0.0 ? 1e-12 : k.tolerance * expected)
                << "at " << p.frequency << " Hz";
        }
        if (k.bandDb > 0.0)
        {
            EXPECT_LT (maxDeviationDb (c, k.fs, prototype), k.bandDb);
        }
        if (k.slackDb >= 0.0)
        {
            const auto bilinear = cookbook (k.type, k.fs, k.f0, k.q, k.g);
            EXPECT_LE (deviationNearNyquistDb (c, k.fs, prototype),
                       deviationNearNyquistDb (bilinear, k.fs, prototype) + k.slackDb);
        }
    }
}

TEST (BiquadDesigners, OutputEqualiserDesignsHaveTheirStatedGains)
{
    // The 700 Hz cut's boost: 3.981072 at its centre and about 1.168 at Nyquist; the 26 kHz
    // shelf's boost: about 3.19 at Nyquist (both at the raised rate of 44.1 kHz).
    const auto peak = matched (FilterType::peak, 176400.0, 700.0, 0.05, 3.9810717055349727);
    EXPECT_NEAR (magnitudeAt (peak, 176400.0, 700.0), 3.981072, 1e-6);
    EXPECT_NEAR (magnitudeAt (peak, 176400.0, 88200.0), 1.168, 5e-4);
    const auto shelf = matched (FilterType::highShelf, 176400.0, 26000.0, 0.8, 3.162277660168379);
    EXPECT_NEAR (magnitudeAt (shelf, 176400.0, 0.0), 1.0, 1e-12);
    EXPECT_NEAR (magnitudeAt (shelf, 176400.0, 88200.0), 3.19, 0.005);
}

TEST (BiquadDesigners, MatchedPeakNearUnityAndBelowUnity)
{
    const double fs = 176400.0, f0 = 400.0, q = 0.6;

    // A gain of 1 cannot be designed as it stands; the smallest boost is 1.000001.
    const auto unity = matched (FilterType::peak, fs, f0, q, 1.0);
    EXPECT_TRUE (allFinite (unity));
    EXPECT_NEAR (magnitudeAt (unity, fs, f0), 1.000001, 1e-10);
    EXPECT_NEAR (magnitudeAt (unity, fs, 0.0), 1.0, 1e-9);
    const auto nearUnityCut = matched (FilterType::peak, fs, f0, q, 0.9999999);
    EXPECT_NEAR (magnitudeAt (nearUnityCut, fs, f0), 1.0 / 1.000001, 1e-10);

    // A cut is the inverted boost of the reciprocal gain.
    auto boost = matched (FilterType::peak, fs, f0, q, 2.0);
    const auto cut = matched (FilterType::peak, fs, f0, q, 0.5);
    invertBiquad (boost);
    expectSameCoefficients (cut, boost, 1e-13);
    EXPECT_NEAR (magnitudeAt (cut, fs, f0), 0.5, 1e-9);
    EXPECT_NEAR (magnitudeAt (cut, fs, 0.0), 1.0, 1e-9);
}

TEST (BiquadDesigners, MatchedPeakAboveTheBand)
{
    // The centre is limited to 0.999 fs / 2 for the match; the Nyquist gain follows the
    // prototype's gain at that limit (just below it, so the design stays solvable).
    const double fs = 44100.0, f0 = 30000.0, q = 0.7, g = 2.0;
    const auto c = matched (FilterType::peak, fs, f0, q, g);
    ASSERT_TRUE (allFinite (c));
    EXPECT_NEAR (magnitudeAt (c, fs, 0.0), 1.0, 1e-9);
    const double atLimit = peakPrototype (0.999 * pi * fs, 2.0 * pi * f0, q, g);
    EXPECT_NEAR (magnitudeAt (c, fs, fs / 2.0), atLimit, 1e-5 * atLimit);
}

TEST (BiquadDesigners, MatchedResonantLowPassKeepsThePrototypesPeak)
{
    const double fs = 48000.0;
    for (double q : { 1.5, 2.0, 5.0 })
        for (double f0 : { 1000.0, 5000.0, 15000.0 })
        {
            SCOPED_TRACE (q);
            SCOPED_TRACE (f0);
            const auto c = matched (FilterType::lowPass, fs, f0, q, 1.0);
            double peak = 0.0, peakFrequency = 0.0;
            for (double f = 10.0; f < fs / 2.0; f *= 1.0005)
                if (const double m = magnitudeAt (c, fs, f); m > peak)
                {
                    peak = m;
                    peakFrequency = f;
                }
            const double w0 = 2.0 * pi * f0;
            const double wp = std::sqrt (1.0 - 1.0 / (2.0 * q * q)) * w0;
            const double prototypePeak = lowPassPrototype (wp, w0, q);
            EXPECT_NEAR (peak, prototypePeak, 2e-3 * prototypePeak);
            EXPECT_NEAR (peakFrequency, wp / (2.0 * pi), 2e-3 * wp / (2.0 * pi));
        }
}

TEST (BiquadDesigners, InversionUndoesTheSection)
{
    const BiquadCoefficients sections[] = { matched (FilterType::peak, 44100.0, 150.0, 0.05, 3.9810717055349727),
                                            matched (FilterType::highShelf, 44100.0, 26000.0, 0.8, 3.162277660168379),
                                            cookbook (FilterType::lowShelf, 96000.0, 300.0, 0.7, 4.0) };
    for (const auto& section : sections)
    {
        auto inverse = section;
        invertBiquad (inverse);
        EXPECT_DOUBLE_EQ (inverse.b0, 1.0 / section.b0);
        EXPECT_DOUBLE_EQ (inverse.b1, section.a1 / section.b0);
        EXPECT_DOUBLE_EQ (inverse.a1, section.b1 / section.b0);
        EXPECT_DOUBLE_EQ (inverse.b2, section.a2 / section.b0);
        EXPECT_DOUBLE_EQ (inverse.a2, section.b2 / section.b0);

        // H(z) Hinv(z) = 1 as complex values, not only in magnitude.
        for (double f : { 0.0, 37.0, 150.0, 1000.0, 9000.0, 22050.0 })
        {
            const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * f / 44100.0);
            const auto h = [z1] (const BiquadCoefficients& c)
            { return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1); };
            const auto product = h (section) * h (inverse);
            EXPECT_NEAR (product.real(), 1.0, 1e-12) << f;
            EXPECT_NEAR (product.imag(), 0.0, 1e-12) << f;
        }
    }
}
