/*
 * Sets up the preamplifier model: turns the stream format and the control values into filter
 * coefficients and gains, and puts the filter and valve states at a resting point. prepare() does
 * the format-dependent work through prepareFormat(), which ends by restoring the default controls,
 * then snaps current[] to target[] and resets the histories. After that, setParameter() writes new
 * designs into target[], and the smoothing moves current[] towards them. Tube and bias choices
 * take another route: they wait in the pending fields while the armed switch sequence runs. The
 * designs read sampleRate and oversamplingFactor, so both must be set before a design runs.
 */
#include "dsp/Lumora20CDsp.h"

#include "dsp/BiquadDesigners.h"
#include "dsp/ControlCurves.h"
#include "dsp/ResamplingSums.h"
#include "dsp/ValveTables.h"

#include <cmath>
#include <complex>

namespace QMA
{

namespace
{
    constexpr double pi = 3.141592653589793;

    /** A choice index 0..maxIndex from a plain value; NaN gives 0. */
    int toChoiceIndex (float value, int maxIndex) noexcept
    {
        // The negated test also catches NaN, for which every comparison is false; a plain value <
        // 0 would let it through to the cast.
        if (!(value >= 0.0f))
            return 0;
        if (value >= static_cast<float> (maxIndex))
            return maxIndex;
        // The cast truncates: with maxIndex 2, 1.9 gives 1 and 2.0 has already returned above.
        return static_cast<int> (value);
    }

    double decibelsToGain (double dB) noexcept
    {
        return std::pow (10.0, dB / 20.0);
    }

    /** Bilinear first-order high-pass of gain 1, corner limited to 0.995 of the Nyquist frequency. */
    BiquadCoefficients designFixedHighPass (double angularCorner, double cornerHz, double rate) noexcept
    {
        // The corner comes in twice, in rad/s and in Hz (100 rad/s is 15.9155 Hz), and the two
        // must agree: the Hz value picks the branch, the rad/s value sets the angle.
        const double limit = 0.995 * rate / 2.0;
        const double w = cornerHz < limit ? angularCorner / rate : 2.0 * pi * limit / rate;
        const double c = std::cos (w);
        const double s = std::sin (w);
        const double d = 1.0 + s + c;
        BiquadCoefficients hp;
        // With t = tan(w / 2) = s / (1 + c), this is b0 = 1 / (1 + t). b0 + b1 = 0 blocks DC, and
        // the gain at Nyquist is exactly 1.
        hp.b0 = (1.0 + c) / d;
        hp.b1 = -(1.0 + c) / d;
        hp.a1 = (s - 1.0 - c) / d;
        hp.b2 = 0.0;
        hp.a2 = 0.0;
        return hp;
    }

    double sinc (double u) noexcept
    {
        // At u = 0 the quotient would be 0 / 0; the limit there is 1.
        return std::fabs (u) <= 2.220446049250313e-16 ? 1.0 : std::sin (u) / u;
    }

    /** Chebyshev polynomial of degree n, valid for y >= -1. */
    double chebyshev (int n, double y) noexcept
    {
        if (std::fabs (y) <= 1.0)
            return std::cos (n * std::acos (y));
        // Past 1 the arc cosine is undefined, so this uses the hyperbolic form, with the logarithm
        // standing for acosh(y). Below -1 the logarithm's argument would be negative, hence the
        // stated range.
        return std::cosh (n * std::log (y + std::sqrt (y * y - 1.0)));
    }

} // namespace

//==============================================================================
Lumora20CDsp::Lumora20CDsp()
{
    latencySamples = 0;
    blockSize = 0;
    sampleRate = 0.0;
    numInputChannels = 0;
    numOutputChannels = 0;

    lineMode = 0;
    activeBias = 0;
    activeTubeSlot = 0;

    // Tries the widest kernel set first; useKernels() changes nothing when it returns false, so
    // the next narrower set can be tried.
    if (!useKernels (Kernels::wide512) && !useKernels (Kernels::wide))
        useKernels (Kernels::twoLane);

    interpolatorHistory = new DelayRing();
    decimatorHistory = new DelayRing();
    dryDelay = new DelayRing();

    // The two resampling filters are symmetric with 32 x OS + 1 taps, so each delays by 16 x OS
    // sub-samples, or 16 base samples: 32 together, at every oversampling factor.
    latencySamples = 32;
    // The rate is still zero here, so the rate-dependent targets become usable once
    // prepareFormat() repeats this call with the real rate.
    initialiseDefaults();
}

Lumora20CDsp::~Lumora20CDsp()
{
    for (DelayRing* ring : { interpolatorHistory, decimatorHistory, dryDelay })
    {
        if (ring != nullptr)
        {
            // The ring's contents are released first, then the DelayRing object itself, which this
            // class owns.
            freeDelayRing (*ring);
            delete ring;
        }
    }
}

//==============================================================================
void Lumora20CDsp::prepare (double newSampleRate, int newBlockSize, int newNumInputChannels, int newNumOutputChannels)
{
    // Exact comparison: a NaN on either side counts as a new format.
    const bool sameFormat = newSampleRate == sampleRate && newBlockSize == blockSize &&
                            newNumInputChannels == numInputChannels && newNumOutputChannels == numOutputChannels;

    // A new format also puts the controls back to their defaults, so their values must be sent
    // again afterwards. With an unchanged format the targets stay as they are and just the running
    // state is reset.
    if (!sameFormat)
        prepareFormat (newSampleRate, newBlockSize, newNumInputChannels, newNumOutputChannels);

    // Reset: everything that runs starts from the model's resting point.
    for (std::uint64_t i = 0; i < numSmoothed; ++i)
        current[i] = target[i];

    for (DelayRing* ring : { interpolatorHistory, decimatorHistory, dryDelay })
        resetDelayRing (*ring);

    // Clears the filter's past inputs and outputs along with the published value, so the meter
    // does not decay from an earlier signal.
    for (double& h : meterHistory)
        h = 0.0;
    meterValue.store (0.0, std::memory_order_relaxed);

    const int numChannels = getNumProcessedChannels();
    for (int c = 0; c < numChannels; ++c)
        loadOperatingPoint (c);
}

// Order matters: the format fields come first, then the oversampling factor, then the designs and
// ring sizes that are computed from them.
void Lumora20CDsp::prepareFormat (double newSampleRate, int newBlockSize, int newNumInputChannels,
                                  int newNumOutputChannels)
{
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
    numInputChannels = newNumInputChannels;
    numOutputChannels = newNumOutputChannels;

    const double fs = sampleRate;
    // One-pole step for a 50 ms time constant: at 48000 Hz it is 1 - exp(-1 / 2400), about
    // 0.000417 of the remaining distance per base sample.
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (0.05 * fs));
    numSmoothed = Smoothed::count;

    // Raises the usual rates to a similar range: 44100 Hz runs at 4x (176400), 96000 at 2x
    // (192000), 192000 at 1x.
    oversamplingFactor = fs < 50000.0 ? 4 : (fs < 100000.0 ? 2 : 1);
    const double fsOS = oversamplingFactor * fs;

    designResamplingFilters();

    const int numChannels = getNumProcessedChannels();
    // With two channels this marks entries 56 to 61. With eight the count is zero and the mask is
    // empty.
    idleRamps = Smoothed::entries (Smoothed::switchRamp + numChannels, maxChannels - numChannels);
    const int order = 32 * oversamplingFactor;
    // The lengths follow the filters: an interpolation phase spans 33 base samples, while the
    // decimator spans order + 1 sub-samples, 129 at 4x. The returned ring replaces the member, so
    // the result must be stored.
    interpolatorHistory = reallocateDelayRing (interpolatorHistory, numChannels, 33);
    decimatorHistory = reallocateDelayRing (decimatorHistory, numChannels, order + 1);
    dryDelay = reallocateDelayRing (dryDelay, numChannels, 32);

    inverseSampleRate = 1.0 / fs;

    couplingHighPass1 = designFixedHighPass (100.0, 15.915494309189533, fsOS);
    couplingHighPass2 = designFixedHighPass (13.774104683195592, 2.1922168469958034, fsOS);
    couplingHighPass3 = designFixedHighPass (45.45454545454546, 7.234315595086153, fsOS);
    couplingHighPass4 = couplingHighPass1;

    // Cathode time constants are the doubles next above 0.09 s and 0.05875 s.
    stage1BiasCoefficient = 1.0 - std::exp (-1.0 / (0.09000000000000001 * fsOS));
    stage1BiasRatio = 0.008181818181818182;
    stage3BiasRatio = 0.00045454545454545455;
    stage4BiasCoefficient = 1.0 - std::exp (-1.0 / (0.058750000000000004 * fsOS));
    stage4BiasRatio = 0.03133333333333333;

    // Both transformers run at the base rate with a high-pass designed for the raised rate.
    transformerInputGain = 1.0;
    transformerOutputGain = 1.0;
    // The step of a one-second time constant at the base rate.
    transformerLeak = 1.0 - std::exp (-1.0 / fs);
    transformerHighPass = designFixedHighPass (3.330088212805181, 0.53, fsOS);
    transformerInputDrive = 48.3412769135275;
    transformerOutputDrive = 1.74028596888699;

    // Output equaliser: cuts designed as the boost of the reciprocal gain, then inverted.
    struct EqDesign
    {
        int index, type;
        double frequency, q, gain;
    };
    const EqDesign eqDesigns[] = {
        { Smoothed::outputEq700Coefficients, FilterType::peak, 700.0, 0.05, 3.9810717055349727 },
        { Smoothed::outputEq150Coefficients, FilterType::peak, 150.0, 0.9, 1.7179083871575882 },
        { Smoothed::outputEq26kCoefficients, FilterType::highShelf, 26000.0, 0.8, 3.162277660168379 },
    };
    // These sections are designed for fs, whereas the bass, mid and treble designs use the raised
    // rate. The 700 Hz boost of 3.981 (+12 dB), for example, becomes a cut to 0.251 (-12 dB).
    for (const auto& eq : eqDesigns)
    {
        BiquadCoefficients section;
        designMatchedBiquad (section, eq.type, fs, eq.frequency, eq.q, eq.gain);
        invertBiquad (section);
        storeTarget (eq.index, section);
    }

    target[Smoothed::tubeGain] = 1.0;

    // VU meter: second-order 2 Hz low-pass, Q 0.45.
    const double nyq = 0.995 * fs * 0.5;
    const double w = nyq > 2.0 ? 12.566370614359172 / fs : 2.0 * pi * nyq / fs;
    const double c = std::cos (w);
    // The usual sin(w) / (2 Q), with 2 x 0.45 = 0.9. The coefficients give a gain of 1 at DC, so a
    // steady input is shown at its own level.
    const double alpha = std::sin (w) / 0.9;
    meterFilter.b0 = 0.5 * (1.0 - c) / (1.0 + alpha);
    meterFilter.b2 = meterFilter.b0;
    meterFilter.b1 = (1.0 - c) / (1.0 + alpha);
    meterFilter.a1 = -2.0 * c / (1.0 + alpha);
    meterFilter.a2 = (1.0 - alpha) / (1.0 + alpha);

    // Comes last because it redesigns the controls' filters with the rate and oversampling factor
    // set above.
    initialiseDefaults();
}

// Builds one windowed-sinc low-pass and uses it twice: split into OS phases for interpolation and
// whole for decimation. At 1x the cutoff is the Nyquist frequency, so the sinc is zero, up to
// rounding, at every tap but the centre and the filter is in effect a 16-sample delay.
void Lumora20CDsp::designResamplingFilters() noexcept
{
    const int os = oversamplingFactor;
    const int order = 32 * os;
    const double halfOrder = order / 2;
    const double wc = os == 1 ? pi : 2.9845130209103035 / os; // 0.95 pi / OS per sub-sample

    // Dolph-Chebyshev window, 72 dB side lobes, 1 at its centre.
    const double x0 = std::cosh (8.982453499564576 / order);
    // Holds order / 2 terms, which is at most 64, at 4x.
    double terms[64]{};
    double sumTerms = 0.0;
    for (int k = 1; k <= order / 2; ++k)
    {
        // k stays at or below order / 2, so the cosine is positive and chebyshev() gets an
        // argument in its valid range.
        terms[k - 1] = chebyshev (order, x0 * std::cos (k * pi / (order + 1)));
        sumTerms += terms[k - 1];
    }
    // Twice the reciprocal of the 72 dB amplitude ratio, 2 / 3981.07. It weighs the cosine terms
    // against the constant 1, so it must change together with the 8.98245 in x0, which is
    // acosh(3981.07).
    constexpr double m = 0.0005023772863019159;
    const auto window = [&] (int t)
    {
        if (t < 0 || t > order)
            return 0.0;
        double s = 0.0;
        for (int k = 1; k <= order / 2; ++k)
            s += terms[k - 1] * std::cos (2.0 * pi * k * (t - halfOrder) / (order + 1));
        return (1.0 + m * s) / (1.0 + m * sumTerms);
    };

    // A lower factor fills fewer rows and taps than a higher one, so values from an earlier format
    // would otherwise remain.
    for (auto& row : interpolationTable)
        for (double& tap : row)
            tap = 0.0;
    for (double& tap : decimationTable)
        tap = 0.0;

    for (int l = 0; l < os; ++l)
    {
        for (int j = 0; j < 33; ++j)
        {
            // Phase l takes every OS-th tap of the prototype: at 4x, phase 1 and j = 2 read tap 9.
            // At j = 32 just phase 0 still lies within the order; the last tap of the other phases
            // stays zero.
            const int f = j * os + l;
            // The factor os makes up for the level lost when one base sample is spread over OS
            // sub-samples; the decimation taps below go without it.
            if (f <= order)
                interpolationTable[l][j] = (os * wc / pi) * sinc (wc * (f - halfOrder)) * window (f);
        }
    }
    // Must follow every change to interpolationTable, since the resampling sums read the
    // transposed copy.
    engine::transposeInterpolationTable (interpolationTable, os, interpolationTaps);

    for (int j = 0; j <= order; ++j)
        decimationTable[j] = (wc / pi) * sinc (wc * (j - halfOrder)) * window (j);
}

// The smaller of the two channel counts, held to 0..maxChannels because the per-channel arrays are
// indexed with it: 1 input and 2 outputs give 1.
int Lumora20CDsp::getNumProcessedChannels() const noexcept
{
    const int n = numInputChannels < numOutputChannels ? numInputChannels : numOutputChannels;
    return n < 0 ? 0 : (n > maxChannels ? maxChannels : n);
}

// Copies one stored row of 29 values into channel c's states, so the model does not have to settle
// from zero. The row follows the active tube and bias, not the pending ones.
void Lumora20CDsp::loadOperatingPoint (int channel) noexcept
{
    const int t = activeTubeSlot / 2;
    const double* const r = getOperatingPoint (lineMode, activeBias, t);
    // Both input networks are loaded from their own mode's row, whichever mode is selected, so the
    // other one also starts from its own resting point.
    const double* const mic = getOperatingPoint (0, activeBias, t);
    const double* const line = getOperatingPoint (1, activeBias, t);
    const int c = channel;

    inputTransformerState[c] = r[0];
    inputTransformerFlux[c] = r[1];
    stage1Bias[c] = r[2];
    micNetworkState[c][0] = mic[3];
    micNetworkState[c][1] = mic[4];
    lineNetworkState[c][0] = line[3];
    lineNetworkState[c][1] = line[4];

    // The order of this list is the row's layout: entries 5..12, two per filter. Reordering it
    // would load states into the wrong filters.
    double (*const pairs[])[2] = { couplingHighPass1State, bassState, midState, trebleState };
    for (int i = 0; i < 4; ++i)
    {
        pairs[i][c][0] = r[5 + 2 * i];
        pairs[i][c][1] = r[6 + 2 * i];
    }

    stage3Bias[c] = r[13];
    stage4Bias[c] = r[14];

    // Entries 15..26 of the row, in the same fixed order.
    double (*const laterPairs[])[2] = { couplingHighPass2State, couplingHighPass3State, couplingHighPass4State,
                                        outputEq700State,       outputEq150State,       outputEq26kState };
    for (int i = 0; i < 6; ++i)
    {
        laterPairs[i][c][0] = r[15 + 2 * i];
        laterPairs[i][c][1] = r[16 + 2 * i];
    }

    outputTransformerState[c] = r[27];
    outputTransformerFlux[c] = r[28];
}

//==============================================================================
void Lumora20CDsp::storeTarget (int index, const BiquadCoefficients& coefficients) noexcept
{
    // The order is b0, b1, a1, b2, a2, with a1 ahead of b2. This writes target[] alone; the
    // running filter changes as the smoothing follows.
    target[index] = coefficients.b0;
    target[index + 1] = coefficients.b1;
    target[index + 2] = coefficients.a1;
    target[index + 3] = coefficients.b2;
    target[index + 4] = coefficients.a2;
}

// Stores the control's value and recomputes the targets that depend on it. In the range test, a
// negative index turns into a large unsigned number and is rejected with those above 10.
void Lumora20CDsp::setParameter (int index, float value)
{
    // A NaN or an infinity has no meaning for any control; taking it would poison the smoothed
    // values until the next prepare.
    if (static_cast<unsigned> (index) > 10u || !std::isfinite (value))
        return;

    const float x = value;
    const double fsOS = oversamplingFactor * sampleRate;

    switch (index)
    {
    case 0: // Power
        powerOn.store (x > 0.5f, std::memory_order_relaxed);
        target[Smoothed::powerMix] = x > 0.5f ? 1.0 : 0.0;
        break;

    case 1: // Phase: only exactly 1 is "In"
        target[Smoothed::polarity] = x == 1.0f ? 1.0 : 0.0;
        break;

    case 2: // MicLine
        micLine = x;
        lineMode = x == 1.0f ? 1 : 0;
        target[Smoothed::lineBlend] = lineMode;
        // The bass curve and the input network both depend on micLine, so both are redesigned
        // after it is stored.
        designBassShelf();
        designInputNetwork (input);
        break;

    case 3: // Tube
        // tube changes at once, but the active slot does not. The treble shelf also depends on the
        // tube and is not redesigned here; the take-over does that through applyTreble().
        tube = toChoiceIndex (x, 2);
        armTubeSwitch();
        // Slots count in twos to leave room for the bias: tube 2 with bias 1 selects curve 4 + 1 =
        // 5.
        pendingTubeSlot = 2 * tube;
        break;

    case 4: // Bias
        bias = toChoiceIndex (x, 1);
        armTubeSwitch();
        pendingBias = bias;
        break;

    case 5: // Mix
        target[Smoothed::mix] = x;
        break;

    case 6: // Bass
        bass = x;
        designBassShelf();
        break;

    case 7: // Mid
    {
        mid = x;
        // 0..1 maps to -12..+12 dB. At 0.25 the gain is -6 dB (0.501), so the peak is designed as
        // a boost of 1.995 and then inverted; the design gets a gain of at least 1 either way.
        const double g = decibelsToGain (24.0 * static_cast<double> (x) - 12.0);
        BiquadCoefficients peak;
        designMatchedBiquad (peak, FilterType::peak, fsOS, 400.0, 0.6, g > 1.0 / g ? g : 1.0 / g);
        if (g < 1.0)
            invertBiquad (peak);
        storeTarget (Smoothed::midCoefficients, peak);
        break;
    }

    case 8: // Treble
        applyTreble (x);
        break;

    case 9: // Input
        designInputNetwork (x);
        break;

    case 10: // Output
    {
        output = x;
        // The limit applies to the table position; output keeps the value as received. This one
        // control sets both the drive into stage 3 and the final level.
        const double d = x > 1.0f ? 1.0 : (x < 0.0f ? 0.0 : static_cast<double> (x));
        target[Smoothed::interstageGain] = lerpTable (interstageGainTable, 11, d);
        target[Smoothed::outputLevel] = decibelsToGain (lerpTable (outputLevelDbTable, 13, d));
        break;
    }

    default:
        break;
    }
}

void Lumora20CDsp::designBassShelf() noexcept
{
    // First-order low shelf: gain K at DC, 1 at Nyquist; a cut is the inverted boost.
    const double fsOS = oversamplingFactor * sampleRate;
    const double v = lerp3 (bassCurve[micLine >= 0.5f ? 1 : 0], bass);
    // A curve value of 0.5 is 0 dB and 0.75 is +10 dB, a gain of 3.162.
    const double g = decibelsToGain (40.0 * v - 20.0);
    const double k = g > 1.0 / g ? g : 1.0 / g;
    const double limit = 0.995 * fsOS / 2.0;
    // 314.159 rad/s is the 50 Hz corner, replaced by 0.995 of the Nyquist frequency if the rate is
    // too low for it.
    const double w = limit > 50.0 ? 314.1592653589793 / fsOS : 2.0 * pi * limit / fsOS;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double o = 1.0 + c;

    BiquadCoefficients shelf;
    shelf.b0 = (k * s + o) / (s + o);
    shelf.b1 = (k * s - o) / (s + o);
    shelf.a1 = (s - o) / (s + o);
    shelf.b2 = 0.0;
    shelf.a2 = 0.0;
    if (g < 1.0)
        invertBiquad (shelf);
    storeTarget (Smoothed::bassCoefficients, shelf);
}

void Lumora20CDsp::applyTreble (float value) noexcept
{
    treble = value;
    const double fsOS = oversamplingFactor * sampleRate;
    // The stored shelf counts only if tube, value and rate match bit for bit. Otherwise the same
    // design runs here, so the coefficients are equal and just the cost differs.
    if (preparedTreble.isFor (tube, value, fsOS))
        storeTarget (Smoothed::trebleCoefficients, preparedTreble.shelf);
    else
        storeTarget (Smoothed::trebleCoefficients, designTreble (tube, value, fsOS));
}

BiquadCoefficients Lumora20CDsp::designTreble (int tubeIndex, float value, double fsOS) noexcept
{
    const double v = lerp3 (trebleCurve[tubeIndex], value);
    const double g = decibelsToGain (40.0 * v - 20.0);
    // The corner falls as the control rises: 8000 Hz at 0, 4500 Hz at 0.5, 1000 Hz at 1.
    const float f0 = 8000.0f - 7000.0f * value;

    BiquadCoefficients shelf;
    designMatchedBiquad (shelf, FilterType::highShelf, fsOS, f0, 0.6, g > 1.0 / g ? g : 1.0 / g);
    if (g < 1.0)
        invertBiquad (shelf);
    return shelf;
}

void Lumora20CDsp::prepareSwitchTreble() noexcept
{
    const double fsOS = oversamplingFactor * sampleRate;
    // tube already holds the new choice while the switch is pending, so this designs for the
    // coming tube. The result stays out of target[], which would otherwise start moving before the
    // take-over.
    if (!preparedTreble.isFor (tube, treble, fsOS))
        preparedTreble = { designTreble (tube, treble, fsOS), tube, treble, fsOS };
}

void Lumora20CDsp::designInputNetwork (float inputValue) noexcept
{
    input = inputValue;

    const double d = lerp3 (inputPotCurve, inputValue);
    // The two parts of a 250 kilohm pot on either side of the wiper. Their sum is constant; at d =
    // 0, ra and with it the numerator are zero, so the network passes nothing.
    const double ra = 250000.0 * d;
    const double rb = 250000.0 * (1.0 - d);
    const bool line = micLine >= 0.5f;
    const double rs = sourceResistance[line ? 1 : 0];

    // Analog transfer function in powers of s, num over den. Mic is a second-order high-pass (s
    // squared alone on top), Line a first-order one.
    double num0 = 0.0, num1 = 0.0, num2 = 0.0, den0 = 0.0, den1 = 0.0, den2 = 0.0;
    if (!line)
    {
        num2 = 2.2e-15 * 3300000.0 * ra;
        den0 = 1.0;
        den1 = 2.2e-8 * (ra + rs) + 1e-7 * (ra + rb) + 0.0726;
        den2 = 2.2e-15 * (ra * rb + rs * rb + 3300000.0 * rb + 3300000.0 * ra + rs * ra);
    }
    else
    {
        num1 = 2.2e-8 * 3300000.0 * ra;
        den0 = ra + rb;
        den1 = 2.2e-8 * (ra * rb + rs * rb + 3300000.0 * rb + rs * ra + 3300000.0 * ra);
    }

    // Bilinear transform prewarped at the network's corner.
    const double fsOS = oversamplingFactor * sampleRate;
    // As ra + rb is always 250000, up to rounding, this corner stays near 6.37 Hz whatever the pot
    // position.
    double fc = 1.0 / (2.0 * pi * (ra + rb) * 1e-7);
    const double limit = 0.995 * fsOS / 2.0;
    if (fc > limit)
        fc = limit;
    // The constant in s = k (1 - 1/z) / (1 + 1/z), chosen so that the digital response matches the
    // analog one at fc.
    const double k = 2.0 * pi * fc / std::tan (pi * fc / fsOS);

    double bz0 = 0.0, bz1 = 0.0, bz2 = 0.0, az0 = 0.0, az1 = 0.0, az2 = 0.0;
    // Mic takes this branch and Line the next, which leaves its second-order terms at zero.
    if (num2 != 0.0 || den2 != 0.0)
    {
        bz0 = num0 + num1 * k + num2 * k * k;
        bz1 = 2.0 * (num0 - num2 * k * k);
        bz2 = num0 - num1 * k + num2 * k * k;
        az0 = den0 + den1 * k + den2 * k * k;
        az1 = 2.0 * (den0 - den2 * k * k);
        az2 = den0 - den1 * k + den2 * k * k;
    }
    else if (num1 != 0.0 || den1 != 0.0)
    {
        bz0 = num0 + num1 * k;
        bz1 = num0 - num1 * k;
        az0 = den0 + den1 * k;
        az1 = den0 - den1 * k;
    }
    else
    {
        bz0 = num0;
        az0 = den0;
    }

    // Dividing by az0 makes the leading denominator coefficient 1, as the conversion below
    // assumes.
    const double b0 = bz0 / az0, b1 = bz1 / az0, b2 = bz2 / az0, a1 = az1 / az0, a2 = az2 / az0;

    // Section -> state-variable filter (frequency coefficient, damping, three output weights).
    const std::complex<double> za = std::sqrt (std::complex<double> (-1.0 - a1 - a2, 0.0));
    // For a stable section both radicands are negative, so both roots are imaginary; a real square
    // root would give NaN. Their quotient is real and positive and their product real and
    // negative, which makes the damping below positive.
    const std::complex<double> zb = std::sqrt (std::complex<double> (a1 - 1.0 - a2, 0.0));
    const double product = (za * zb).real();

    target[Smoothed::networkG] = (za / zb).real();
    target[Smoothed::networkR] = (a2 - 1.0) / product;
    // The section's gain at Nyquist; the low-pass weight below is its gain at DC, which is zero
    // for both networks since num0 is zero.
    target[Smoothed::networkHighPassMix] = (b0 - b1 + b2) / (1.0 - a1 + a2);
    target[Smoothed::networkBandPassMix] = -2.0 * (b0 - b2) / product;
    target[Smoothed::networkLowPassMix] = (b0 + b1 + b2) / (1.0 + a1 + a2);
}

void Lumora20CDsp::initialiseDefaults() noexcept
{
    const double fsOS = oversamplingFactor * sampleRate;

    powerOn.store (true, std::memory_order_relaxed);
    tube = 0;
    bias = 1;
    output = 0.5f;
    target[Smoothed::powerMix] = 1.0;
    target[Smoothed::polarity] = 1.0;
    // These values and micLine must be set before the designs below, which read them.
    bass = mid = treble = input = 0.5f;

    micLine = 1.0f;
    lineMode = 1;
    target[Smoothed::lineBlend] = 1.0;

    designBassShelf();

    // Armed as in setParameter(), so the default tube and bias also become active through the
    // switch sequence.
    armTubeSwitch();
    pendingBias = 1;
    pendingTubeSlot = 0;
    target[Smoothed::mix] = 1.0;

    mid = 0.5f;
    BiquadCoefficients peak;
    designMatchedBiquad (peak, FilterType::peak, fsOS, 400.0, 0.6, 1.0);
    storeTarget (Smoothed::midCoefficients, peak);

    treble = 0.5f;
    // Entry 1 is the curve's value for the middle position, and 4500 Hz below is 8000 - 7000 x
    // 0.5. Both repeat designTreble() at 0.5 and must be changed along with it.
    const double g = decibelsToGain (40.0 * trebleCurve[tube][1] - 20.0);
    BiquadCoefficients shelf;
    designMatchedBiquad (shelf, FilterType::highShelf, fsOS, 4500.0, 0.6, g > 1.0 / g ? g : 1.0 / g);
    if (g < 1.0)
        invertBiquad (shelf);
    storeTarget (Smoothed::trebleCoefficients, shelf);

    designInputNetwork (0.5f);

    // Fixed values for Output at 0.5: a change to outputLevelDbTable or interstageGainTable does
    // not reach them by itself.
    target[Smoothed::outputLevel] = 0.8953647655495938;
    target[Smoothed::interstageGain] = 0.00802685;
}

} // namespace QMA
