/*
 * Computes the coefficients of one biquad section from a filter type, frequency, Q and linear
 * gain. designMatchedBiquad has its own designs for the peak, high shelf, low-pass and high-pass
 * and hands other types to designCookbookBiquad, which uses bilinear formulas. The matched designs
 * evaluate an analogue prototype's gain at a few frequencies and solve for a digital filter that
 * follows it there, which counters the bilinear transform's squeezing of the response near
 * Nyquist. The results pass through normalise, except the plain gain set for an unknown type.
 * Nothing is kept between calls.
 */
#include "dsp/BiquadDesigners.h"

#include <algorithm>
#include <cmath>

namespace QMA
{

namespace
{
    constexpr double pi = 3.141592653589793;

    // The parameters run numerator first, then denominator, unlike the field order of the set. a0
    // must not be zero. A caller that swaps the two halves gets the inverse filter.
    void normalise (BiquadCoefficients& out, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        out.b0 = b0 / a0;
        out.b1 = b1 / a0;
        out.a1 = a1 / a0;
        out.b2 = b2 / a0;
        out.a2 = a2 / a0;
    }

    // 1 / |1 - r^2 + j r / Q|: the second-order low-pass prototype at r = w / W, the high-pass
    // one at r = W / w.
    double resonanceMagnitude (double r, double q) noexcept
    {
        // At r = 1 the term b is 0 and the result is q itself: q = 2 gives a gain of 2 at the
        // corner.
        const double a = r / q;
        const double b = 1.0 - r * r;
        return 1.0 / std::sqrt (a * a + b * b);
    }

    // Matched peak: gain 1 at DC, the prototype's gain at f0 (up to 0.999 fs / 2) and at Nyquist.
    void designMatchedPeak (BiquadCoefficients& out, double fs, double f0, double q, double gain) noexcept
    {
        // A cut is designed as the boost of the same depth, so 0.5 becomes 2. The floor keeps h
        // above 1, because h - 1 and h2 - 1 are divisors below.
        const double gd = std::max (gain < 1.0 ? 1.0 / gain : gain, 1.000001);
        const double w = 2.0 * pi * f0;
        const double wc = std::min (w, 3.1384510609362035 * fs); // 0.999 pi fs
        const double q2 = q * q;
        const double gd2 = gd * gd;
        const double w2 = w * w;
        const double wc2 = wc * wc;

        // While f0 is below the clamp, wc equals w, so e is 0 and h is gd itself. Above it, h is
        // the prototype's gain at wc, on the lower skirt.
        const double e = q2 * (wc2 - w2) * (wc2 - w2);
        const double h = std::sqrt ((gd2 * w2 * wc2 + e) / (w2 * wc2 + e));
        const double t0 = std::tan (wc / (2.0 * fs));

        const double s = std::sqrt ((gd2 + 4.0 * h * q2 - h - 4.0 * q2) * (gd2 - h));
        const double r = std::sqrt (2.0 * (2.0 * h * q2 + gd2 - h - 2.0 * q2 - s) / (h - 1.0));
        const double t1 = std::tan ((w * r / (2.0 * q)) / (2.0 * fs));

        const double piFs2 = pi * pi * fs * fs;
        const double dn = (w2 - piFs2) * (w2 - piFs2);
        double hn = std::sqrt ((q2 * dn + gd2 * w2 * piFs2) / (q2 * dn + w2 * piFs2));
        // The gain wanted at Nyquist has to stay below h, or the roots of h2 - hn * hn would get a
        // negative argument.
        hn = std::min (hn, 1.0 + 0.999999 * (h - 1.0));

        const double h2 = h * h;
        const double x = t0 * t0 * std::sqrt ((h2 - hn * hn) / (h2 - 1.0));
        const double v = 2.0 * x * (h2 - hn - std::sqrt ((h2 - 1.0) * (h2 - hn * hn)));

        const double t = t1 * t1;
        const double bq = std::sqrt ((v * t + h * (t - x) * (t - x) - (hn * t - x) * (hn * t - x)) / ((h2 - h) * t));
        const double p = std::sqrt (h2 * bq * bq - v);

        // At DC both halves add up to 4x, a gain of 1. At Nyquist b0 - b1 + b2 is 4 hn and a0 - a1
        // + a2 is 4, a gain of hn.
        const double b0 = hn + x + p;
        const double b1 = -2.0 * (hn - x);
        const double b2 = hn + x - p;
        const double a0 = 1.0 + x + bq;
        const double a1 = -2.0 * (1.0 - x);
        const double a2 = 1.0 + x - bq;

        if (gain >= 1.0)
            normalise (out, b0, b1, b2, a0, a1, a2);
        else
            normalise (out, a0, a1, a2, b0, b1, b2); // the cut of depth gd
    }

    // Matched high shelf: gain 1 at DC and the prototype's gain at Nyquist. The two pole/zero
    // Q values are refined by a fixed number of rounds so the cost never depends on the input.
    void designMatchedHighShelf (BiquadCoefficients& out, double fs, double f0, double q, double gain) noexcept
    {
        const double w0 = 2.0 * pi * f0;
        const auto magnitude = [w0, q, gain] (double w) noexcept
        {
            // The prototype has its poles at w0 and its zeros at w0 / sqrt (gain), so f0 is not
            // the middle of the slope: with gain 4 and f0 = 8000 Hz the zeros sit at 4000 Hz.
            const double x = (w / w0) * (w / w0);
            const double y = (w / (w0 * q)) * (w / (w0 * q));
            return std::sqrt ((y * gain + (1.0 - x * gain) * (1.0 - x * gain)) / ((1.0 - x) * (1.0 - x) + y));
        };

        const double hn = magnitude (pi * fs);
        const double wl = std::min (w0, 0.7 * pi * fs);
        const double tA = std::tan (wl / (2.0 * fs));
        // This ratio of the zero's tangent to the pole's fixes the gain at DC: the numerator sums
        // to 4 hn tB^2, which equals the denominator's 4 tA^2.
        const double tB = tA / std::sqrt (hn);
        const double m1 = magnitude (2.0 * fs * std::atan (tA));
        const double m2 = magnitude (2.0 * fs * std::atan (tB));

        // m1 = p * z and m2 = 1 / (qz * u), where z depends on the zero Q and u on the pole Q.
        // Each Q needs the other, so z starts with q as the zero Q and the loop alternates between
        // the two.
        double z = std::sqrt (hn / (q * q) + (hn - 1.0) * (hn - 1.0));
        double u = 0.0;
        for (int round = 0; round < 8; ++round)
        {
            u = std::sqrt ((1.0 / hn) / ((m1 / z) * (m1 / z)) + (1.0 / hn - 1.0) * (1.0 / hn - 1.0));
            z = std::sqrt (hn / (((1.0 / m2) / u) * ((1.0 / m2) / u)) + (hn - 1.0) * (hn - 1.0));
        }
        const double p = m1 / z;
        u = std::sqrt ((1.0 / hn) / (p * p) + (1.0 / hn - 1.0) * (1.0 / hn - 1.0));
        const double qz = (1.0 / m2) / u;

        const double b0 = hn * (tB * tB + tB / qz + 1.0);
        const double b1 = 2.0 * hn * (tB * tB - 1.0);
        const double b2 = hn * (tB * tB - tB / qz + 1.0);
        const double a0 = tA * tA + tA / p + 1.0;
        const double a1 = 2.0 * (tA * tA - 1.0);
        const double a2 = tA * tA - tA / p + 1.0;
        normalise (out, b0, b1, b2, a0, a1, a2);
    }

    // Matched low-pass: follows the prototype's gain at Nyquist and near its resonance.
    void designMatchedLowPass (BiquadCoefficients& out, double fs, double f0, double q, double gain) noexcept
    {
        const double w0 = 2.0 * pi * f0;
        const auto magnitude = [w0, q] (double w) noexcept { return resonanceMagnitude (w / w0, q); };

        // l becomes the prototype's gain at Nyquist. With fs = 48000, f0 = 12000 and q = 1, la is
        // 4, lb is -6 and l is 2 / sqrt (52) = 0.277.
        const double la = fs / (f0 * q);
        const double lb = 2.0 - (0.7071067811865476 * fs / f0) * (0.7071067811865476 * fs / f0);
        double l = 2.0 / std::sqrt (la * la + lb * lb);
        // kb and ka divide by l - 1, so l is moved off 1 without changing sides.
        if (std::abs (l - 1.0) < 1e-6)
            l = l >= 1.0 ? 1.000001 : 0.999999;

        double t;
        // The prototype has a resonant peak only for q above 1 / sqrt (2). The threshold lies 1e-6
        // higher because at the limit mp * mp - 1, a divisor, would be zero.
        if (q > 0.7071077811865476)
        {
            const double wp = std::min (std::sqrt (1.0 - 1.0 / (2.0 * q * q)) * w0, 3.1258846903218442 * fs);
            const double mp = std::max (magnitude (wp), 1.000001 * l);
            t = std::clamp (std::abs (std::tan (wp / (2.0 * fs))), 1e-6, 1e6) *
                std::pow ((mp * mp - l * l) / (mp * mp - 1.0), 0.25);
        }
        else
        {
            const double q2 = q * q;
            // v is the ratio w / w0 at which the prototype has fallen to sqrt (l). With fs =
            // 48000, f0 = 12000 and q = 0.5, l is 0.2 and v is 1.11; the tangent is then 1.19, but
            // the second bound holds t at 0.78.
            const double v = std::sqrt (((2.0 - 1.0 / q2) + std::sqrt ((1.0 - 4.0 * q2) / (q2 * q2) + 4.0 / l)) / 2.0);
            t = std::min (std::tan (v * w0 / (2.0 * fs)), std::pow (1.0 - l * l, 0.25) * w0 / (2.0 * fs));
        }

        // t belongs to the poles and t / sqrt (l) to the zeros. The prototype's gains at these two
        // frequencies give the pole Q kb and the zero Q ka directly, without the rounds the high
        // shelf needs.
        const double m1 = magnitude (2.0 * fs * std::atan (t));
        const double m2 = magnitude (2.0 * fs * std::atan (t / std::sqrt (l)));
        const double d = m1 * m1 - m2 * m2;
        const double kb = std::sqrt (l * d / ((m2 * m2 + l) * (l - 1.0) * (l - 1.0)));
        const double ka = std::sqrt (l * l * d / ((l - 1.0) * (l - 1.0) * (l + m1 * m1) * m2 * m2));

        const double t2 = t * t;
        const double b0 = gain * kb * (l * ka + t2 * ka + std::sqrt (l) * t);
        const double b1 = 2.0 * gain * kb * (t2 * ka - l * ka);
        const double b2 = gain * kb * (l * ka + t2 * ka - std::sqrt (l) * t);
        const double a0 = ka * (t2 * kb + t + kb);
        const double a1 = 2.0 * ka * (t2 * kb - kb);
        const double a2 = ka * (t2 * kb - t + kb);
        normalise (out, b0, b1, b2, a0, a1, a2);
    }

    // Matched high-pass: matches the prototype at the (clamped) corner Wl and at a second probe
    // two octaves below it, w2 = Wl / 4, on the skirt. Any probe below Wl keeps tS < tW; of
    // Wl / 4, Wl / 2, 0.7 Wl and 0.9 Wl, two octaves gave the smallest deviation from the
    // prototype across the band, for low and high corners alike (probes near Wl make the fit
    // ill-conditioned).
    void designMatchedHighPass (BiquadCoefficients& out, double fs, double f0, double q, double gain) noexcept
    {
        const double w0 = 2.0 * pi * f0;
        const auto magnitude = [w0, q] (double w) noexcept { return resonanceMagnitude (w0 / w, q); };

        // The corner is held at 0.85 of Nyquist, 20400 Hz at 48 kHz. m1 is taken at the held
        // frequency, so raising f0 further still lowers the level.
        const double wl = std::min (w0, 0.85 * pi * fs);
        const double tW = std::tan (wl / (2.0 * fs));
        const double w2 = 0.25 * wl;
        const double tS = std::tan (w2 / (2.0 * fs));
        const double m1 = magnitude (wl);
        const double m2 = magnitude (w2);

        const double ratio = (m1 / m2) * tS;
        // k is the pole Q that gives m2 at the lower probe once the corner has gain m1. The floor
        // keeps the root real and k above zero, since k is a divisor below; when it applies, the
        // probe is no longer matched exactly.
        const double k = std::sqrt (std::max (ratio * ratio - tW * tW, 1e-6)) * tS / (tW * tW - tS * tS);

        const double b0 = gain * m1 / k;
        const double b1 = -2.0 * gain * m1 / k;
        const double a0 = tW * tW + tW / k + 1.0;
        const double a1 = 2.0 * (tW * tW - 1.0);
        const double a2 = tW * tW - tW / k + 1.0;
        normalise (out, b0, b1, b0, a0, a1, a2);
    }
} // namespace

void designCookbookBiquad (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q,
                           double gain) noexcept
{
    const double f0 = std::min (frequency, 0.995 * sampleRate * 0.5);
    // The peak's gain at its centre is a * a, so a gain of 4 needs a = 2.
    const double a = std::sqrt (gain);
    const double w = 2.0 * pi * f0 / sampleRate;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double alpha = s / (2.0 * q);

    // This test and the one after the switch compare enumerator values, so reordering FilterType
    // would change which types they catch.
    if (type < FilterType::firstOrderHighPass || type > FilterType::peak)
    {
        out = { gain, 0.0, 0.0, 0.0, 0.0 };
        return;
    }

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    const double sqrtA2Alpha = 2.0 * std::sqrt (a) * alpha;

    switch (type)
    {
    // The first-order cases use tan (w / 2) = s / (1 + c), multiplied out. They leave b2 and a2 at
    // 0, and q has no effect on them.
    case FilterType::firstOrderHighPass:
        b0 = 1.0 + c;
        b1 = -(1.0 + c);
        a0 = 1.0 + s + c;
        a1 = s - 1.0 - c;
        break;
    case FilterType::firstOrderLowShelf:
        b0 = gain * s + (1.0 + c);
        b1 = gain * s - (1.0 + c);
        a0 = s + (1.0 + c);
        a1 = s - (1.0 + c);
        break;
    case FilterType::firstOrderHighShelf:
        b0 = gain * (1.0 + c) + s;
        b1 = s - gain * (1.0 + c);
        a0 = s + (1.0 + c);
        a1 = s - (1.0 + c);
        break;
    case FilterType::firstOrderAllPass:
        // The numerator is the denominator reversed, so the magnitude is 1 everywhere while the
        // sign goes from +1 at DC to -1 at Nyquist.
        b0 = s - (1.0 + c);
        b1 = s + (1.0 + c);
        a0 = s + (1.0 + c);
        a1 = s - (1.0 + c);
        break;
    case FilterType::lowPass:
        b0 = (1.0 - c) / 2.0;
        b1 = 1.0 - c;
        b2 = (1.0 - c) / 2.0;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    case FilterType::highPass:
        b0 = (1.0 + c) / 2.0;
        b1 = -(1.0 + c);
        b2 = (1.0 + c) / 2.0;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    case FilterType::bandPass:
        // alpha cancels at the centre, where the gain is 1 for any q; q sets only the width.
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    case FilterType::notch:
        b0 = 1.0;
        b1 = -2.0 * c;
        b2 = 1.0;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    case FilterType::allPass:
        b0 = 1.0 - alpha;
        b1 = -2.0 * c;
        b2 = 1.0 + alpha;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        break;
    case FilterType::lowShelf:
        b0 = a * ((a + 1.0) - (a - 1.0) * c + sqrtA2Alpha);
        b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
        b2 = a * ((a + 1.0) - (a - 1.0) * c - sqrtA2Alpha);
        a0 = (a + 1.0) + (a - 1.0) * c + sqrtA2Alpha;
        a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
        a2 = (a + 1.0) + (a - 1.0) * c - sqrtA2Alpha;
        break;
    case FilterType::highShelf:
        b0 = a * ((a + 1.0) + (a - 1.0) * c + sqrtA2Alpha);
        b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
        b2 = a * ((a + 1.0) + (a - 1.0) * c - sqrtA2Alpha);
        a0 = (a + 1.0) - (a - 1.0) * c + sqrtA2Alpha;
        a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
        a2 = (a + 1.0) - (a - 1.0) * c - sqrtA2Alpha;
        break;
    case FilterType::peak:
    default:
        b0 = 1.0 + alpha * a;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + alpha / a;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha / a;
        break;
    }

    // The plain-gain types take the gain as an overall factor; the shelves and the peak use it
    // as their boost.
    if (type == FilterType::firstOrderHighPass ||
        (type >= FilterType::firstOrderAllPass && type <= FilterType::allPass))
    {
        b0 *= gain;
        b1 *= gain;
        b2 *= gain;
    }

    normalise (out, b0, b1, b2, a0, a1, a2);
}

void designMatchedBiquad (BiquadCoefficients& out, int type, double sampleRate, double frequency, double q,
                          double gain) noexcept
{
    // The frequency limit depends on the branch: for instance, the high shelf holds its poles at
    // 0.7 of Nyquist, while the cookbook allows 0.995.
    switch (type)
    {
    case FilterType::peak:
        designMatchedPeak (out, sampleRate, frequency, q, gain);
        break;
    case FilterType::highShelf:
        designMatchedHighShelf (out, sampleRate, frequency, q, gain);
        break;
    case FilterType::lowPass:
        designMatchedLowPass (out, sampleRate, frequency, q, gain);
        break;
    case FilterType::highPass:
        designMatchedHighPass (out, sampleRate, frequency, q, gain);
        break;
    default:
        designCookbookBiquad (out, type, sampleRate, frequency, q, gain);
        break;
    }
}

void invertBiquad (BiquadCoefficients& c) noexcept
{
    // The copy is needed because b0 is overwritten first and the later lines still divide by the
    // old one, which must not be zero. The inverse is stable only if the original's zeros lie
    // inside the unit circle; a high-pass, with zeros at DC, does not qualify.
    const BiquadCoefficients old = c;
    c.b0 = 1.0 / old.b0;
    c.b1 = old.a1 / old.b0;
    c.a1 = old.b1 / old.b0;
    c.b2 = old.a2 / old.b0;
    c.a2 = old.b2 / old.b0;
}

} // namespace QMA
