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

// One design request.
struct Request
{
    double fs, f0, q, g;
};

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

TEST (BiquadDesigners, MatchedPeakOutputCut)
{
    // The 700 Hz output cut's boost at the raised rate.
    const double fs = 176400.0, f0 = 700.0, q = 0.05, g = 3.9810717055349727;
    const auto c = matched (FilterType::peak, fs, f0, q, g);
    EXPECT_NEAR (magnitudeAt (c, fs, 0.0), 1.0, 1e-12);
    EXPECT_NEAR (magnitudeAt (c, fs, f0), 3.981072, 1e-6);
    const double hn = peakPrototype (pi * fs, 2.0 * pi * f0, q, g);
    EXPECT_NEAR (hn, 1.168, 5e-4);
    EXPECT_NEAR (magnitudeAt (c, fs, fs / 2.0), hn, 1e-9);
}

TEST (BiquadDesigners, MatchedPeakFollowsThePrototypeWhereBilinearWouldWarp)
{
    // Near the top of the band a bilinear peak would drop to 1 at Nyquist; the matched one keeps
    // the prototype's gain there and stays within about half a dB of it across the band.
    const Request cases[] = { { 44100.0, 150.0, 0.05, 3.9810717055349727 },
                              { 44100.0, 700.0, 0.05, 3.9810717055349727 },
                              { 176400.0, 400.0, 0.6, 15.848931924611133 },
                              { 44100.0, 12000.0, 0.7, 4.0 },
                              { 48000.0, 16000.0, 2.0, 2.0 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.f0);
        const auto c = matched (FilterType::peak, k.fs, k.f0, k.q, k.g);
        const double w0 = 2.0 * pi * k.f0;
        EXPECT_NEAR (magnitudeAt (c, k.fs, 0.0), 1.0, 1e-9);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.f0), k.g, 1e-9 * k.g);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.fs / 2.0), peakPrototype (pi * k.fs, w0, k.q, k.g), 1e-9);
        const auto prototype = [&] (double w) { return peakPrototype (w, w0, k.q, k.g); };
        EXPECT_LT (maxDeviationDb (c, k.fs, prototype), 0.6);
        const auto bilinear = cookbook (FilterType::peak, k.fs, k.f0, k.q, k.g);
        EXPECT_LE (deviationNearNyquistDb (c, k.fs, prototype), deviationNearNyquistDb (bilinear, k.fs, prototype));
    }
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

TEST (BiquadDesigners, MatchedHighShelf)
{
    // The 26 kHz output shelf at the raised rate and at base rates where 26 kHz is at or above
    // Nyquist; treble settings at the raised rate, cut gains designed as they stand.
    const Request cases[] = { { 176400.0, 26000.0, 0.8, 3.162277660168379 },
                              { 44100.0, 26000.0, 0.8, 3.162277660168379 },
                              { 48000.0, 26000.0, 0.8, 3.162277660168379 },
                              { 96000.0, 26000.0, 0.8, 3.162277660168379 },
                              { 176400.0, 4500.0, 0.6, 10.0 },
                              { 176400.0, 1000.0, 0.6, 3.0 },
                              { 176400.0, 8000.0, 0.6, 0.25 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.fs);
        SCOPED_TRACE (k.f0);
        const auto c = matched (FilterType::highShelf, k.fs, k.f0, k.q, k.g);
        ASSERT_TRUE (allFinite (c));
        const double w0 = 2.0 * pi * k.f0;
        const double hn = highShelfPrototype (pi * k.fs, w0, k.q, k.g);
        EXPECT_NEAR (magnitudeAt (c, k.fs, 0.0), 1.0, 1e-9);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.fs / 2.0), hn, 1e-9 * hn);
        const auto prototype = [&] (double w) { return highShelfPrototype (w, w0, k.q, k.g); };
        EXPECT_LT (maxDeviationDb (c, k.fs, prototype), 0.8);
        const auto bilinear = cookbook (FilterType::highShelf, k.fs, k.f0, k.q, k.g);
        EXPECT_LE (deviationNearNyquistDb (c, k.fs, prototype),
                   deviationNearNyquistDb (bilinear, k.fs, prototype) + 0.001);
    }
    EXPECT_NEAR (
        magnitudeAt (matched (FilterType::highShelf, 176400.0, 26000.0, 0.8, 3.162277660168379), 176400.0, 88200.0),
        3.19, 0.005);
}

TEST (BiquadDesigners, MatchedHighShelfAtUnityGainIsTransparent)
{
    // A treble control at its centre asks for a shelf of gain 1.
    const auto c = matched (FilterType::highShelf, 176400.0, 4500.0, 0.6, 1.0);
    ASSERT_TRUE (allFinite (c));
    for (double f : { 0.0, 100.0, 4500.0, 20000.0, 88200.0 })
        EXPECT_NEAR (magnitudeAt (c, 176400.0, f), 1.0, 1e-9) << f;
}

TEST (BiquadDesigners, MatchedLowPass)
{
    // Both branches of the design: resonant (Q above 1/sqrt 2) and not.
    const Request cases[] = { { 44100.0, 1000.0, 0.5, 1.0 },
                              { 44100.0, 10000.0, 0.5, 2.0 },
                              { 44100.0, 1000.0, 2.0, 1.0 },
                              { 48000.0, 15000.0, 1.5, 0.5 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.f0);
        SCOPED_TRACE (k.q);
        const auto c = matched (FilterType::lowPass, k.fs, k.f0, k.q, k.g);
        ASSERT_TRUE (allFinite (c));
        const double w0 = 2.0 * pi * k.f0;
        EXPECT_NEAR (magnitudeAt (c, k.fs, 0.0), k.g, 1e-9 * k.g);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.fs / 2.0), k.g * lowPassPrototype (pi * k.fs, w0, k.q), 1e-6 * k.g);
        const auto prototype = [&] (double w) { return k.g * lowPassPrototype (w, w0, k.q); };
        EXPECT_LT (maxDeviationDb (c, k.fs, prototype), 0.9);
        const auto bilinear = cookbook (FilterType::lowPass, k.fs, k.f0, k.q, k.g);
        EXPECT_LT (deviationNearNyquistDb (c, k.fs, prototype), deviationNearNyquistDb (bilinear, k.fs, prototype));
    }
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

TEST (BiquadDesigners, MatchedHighPassMatchesAtTheCornerAndTwoOctavesBelow)
{
    const Request cases[] = { { 44100.0, 100.0, 0.7071, 1.0 },
                              { 44100.0, 1000.0, 0.5, 2.0 },
                              { 44100.0, 5000.0, 2.0, 1.5 },
                              { 48000.0, 16000.0, 0.9, 1.0 } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.f0);
        const auto c = matched (FilterType::highPass, k.fs, k.f0, k.q, k.g);
        ASSERT_TRUE (allFinite (c));
        const double w0 = 2.0 * pi * k.f0;
        EXPECT_NEAR (magnitudeAt (c, k.fs, 0.0), 0.0, 1e-12);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.f0), k.g * k.q, 1e-9);
        EXPECT_NEAR (magnitudeAt (c, k.fs, k.f0 / 4.0), k.g * highPassPrototype (w0 / 4.0, w0, k.q), 1e-9);
        // Its numerator is a fixed double zero at DC, so only corners well inside the band follow
        // the prototype everywhere.
        if (k.f0 < 0.15 * k.fs)
        {
            EXPECT_LT (maxDeviationDb (c, k.fs, [&] (double w) { return k.g * highPassPrototype (w, w0, k.q); }), 0.35);
        }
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
