#!/usr/bin/env python3
"""Writes dsp/TubeCurveData.cpp, the nineteen valve transfer curves.

How the curves are made: each curve is y(k) = S / (1 + (k - k0)^p exp(v(k))) in the sample
index k, S its supply, with v a natural C2 cubic spline through fixed points: the measured values
at k = 256, 512, 768, 1023, 1024, 1280, 1536, 1792, 2047 and, for stages 1, 3 and 4, the resting
point that the operating-point table implies (the output at input -bias that makes the bias
feedback stand still). The logistic form keeps every curve between 0 and S and non-increasing as
long as the exponent rises (checked), and stays C2 throughout, knots included; the factor
(k - k0)^p makes the cut-off end flat: stages 1 to 3 start at k0 = 0 with p = 2 (zero slope at
k = 0), stage 4 is S = 305 up to k0 = 794 and leaves it with p = 3 (zero slope and curvature at
the join). A resting point falls between two samples; its knot value is nudged until the linear
interpolation of the two bracketing samples returns the resting output, and a last shift of
those two samples (about 1e-13) removes the rounding residue. The measured values are then
stored exactly as given. Run: python3 tools/generate_tube_curves.py [output path].
Python 3 standard library only; the build never runs this.
"""

import math
import sys

N = 2048
SCALE = 0.0333333333
TELLING_K = [0, 256, 512, 768, 1023, 1024, 1280, 1536, 1792, 2047]

# (name, values at TELLING_K); stage 1..3 curves in the order 2 * tube + bias.
TELLING = {
    "stage1": [
        [172.0, 171.9607224565, 170.8587691514, 151.6956920722, 101.8815110521, 101.6621386978, 52.2417514198, 21.5501334202, 3.3346634471, 0.0408533103],
        [255.0, 254.8111955171, 249.6311324355, 208.2538398562, 137.6775597139, 137.3847880047, 68.8878523877, 27.8214634019, 4.2863608046, 0.0097694178],
        [172.0, 171.7115580042, 167.5103376306, 140.89529304, 93.3696146117, 93.1689593102, 47.2066678515, 19.0760486873, 2.8059605999, 0.0068964787],
        [255.0, 254.5198255007, 245.5759346499, 200.4369685111, 132.1718757329, 131.8924859442, 66.0243354085, 26.2924588044, 3.9456331629, 0.0087501945],
        [172.0, 171.9007890917, 167.3818135399, 136.1092341224, 89.1331943322, 88.9429858777, 47.578136155, 18.3551565182, 2.1100208502, 0.0001486257],
        [255.0, 254.5857728438, 239.6718325534, 188.0203501835, 122.8157077979, 122.5565954917, 64.4262478658, 24.8563967595, 2.9509718872, 0.0313785853],
    ],
    "stage2": [
        [180.0, 179.8231745944, 170.6332112265, 125.3315889498, 77.655559534, 77.4902140083, 39.1642383012, 12.176164376, 0.3795411353, 0.0166074834],
        [280.0, 278.0091908481, 245.3040611857, 173.0412613871, 105.5499082539, 105.3208840102, 52.8838802916, 16.3778964974, 0.474156829, 0.0102910682],
        [180.0, 179.9055809172, 172.0261735693, 126.4947020404, 78.4619934716, 78.2948447181, 39.5580347642, 12.2820342966, 0.3577134396, 0.0087407523],
        [280.0, 279.7412890748, 257.1291099328, 182.2904919643, 111.5432377203, 111.3022620622, 55.9869739954, 17.3541358857, 0.5017424004, 0.0100111154],
        [180.0, 179.9738920226, 171.1789846898, 127.8607445608, 82.5438517325, 82.3760064464, 42.4589395649, 13.3347945205, 0.3898791297, 0.0095535455],
        [280.0, 279.7062130433, 250.407177615, 183.0292739994, 117.4726583304, 117.2318294998, 60.2369687231, 18.8871237192, 0.5480624354, 0.010695638],
    ],
    "stage3": [
        [180.0, 179.6365805053, 166.1701601524, 116.6057631606, 70.3866583269, 70.2358968391, 35.3043710998, 10.8994428848, 0.3089589364, 0.0013659776],
        [280.0, 279.0095362486, 247.3510327447, 168.8248980651, 99.6823231943, 99.4624871273, 49.5097078844, 15.2349735011, 0.4342802602, 0.005069659],
        [180.0, 176.2339276658, 151.9943119102, 105.2107675938, 63.645309812, 63.5096906355, 32.0326170185, 9.9157725162, 0.2869899862, 0.0069558333],
        [280.0, 277.629017887, 240.0931996609, 163.8894116987, 97.3417126732, 97.1281128579, 48.4538133116, 14.9314486291, 0.4288910319, 0.0064070063],
        [180.0, 179.949243891, 168.2680131861, 122.627648998, 78.0082674899, 77.8480979541, 39.9370519596, 12.5074564387, 0.370990529, 0.0165402834],
        [280.0, 279.4341408063, 245.3602569226, 175.5007650943, 110.7267008595, 110.497110449, 56.4995330751, 17.6599088513, 0.5073020435, 0.0067532852],
    ],
    "stage4": [[305.0, 305.0, 305.0, 305.0, 255.837, 255.425, 153.28, 64.6329, 9.92865, 0.1761877233]],
}

STAGE1_SUPPLY = [172.0, 255.0]
STAGE3_SUPPLY = [180.0, 280.0]
STAGE4_SUPPLY = 305.0
TUBE_GAIN_DB = [0.0, -0.2, -1.0]
STAGE1_BIAS_RATIO = 0.008181818181818182
STAGE3_BIAS_RATIO = 0.00045454545454545455
STAGE4_BIAS_RATIO = 0.03133333333333333

# Operating-point entries 2 (stage 1), 13 (stage 3) and 14 (stage 4), by [bias][tube]; they are
# the same for the Mic and Line halves of the table.
ENTRY2 = [[0.51221, 0.59645, 0.692379], [0.826489, 0.894503, 1.05536]]
ENTRY13 = [[0.0496262, 0.0533576, 0.0500267], [0.0814559, 0.083539, 0.0819416]]
ENTRY14 = [0.839646, 0.951954, 1.41042]

STAGE4_FLAT_END = 794


def tube_gain(tube):
    return 10.0 ** (TUBE_GAIN_DB[tube] / 20.0)


def position(x):
    """The table position lookUpCurve reads for input x, in the same double operations."""
    r = x * SCALE + 0.5
    return r * 2047.0


def look_up(samples, x):
    r = x * SCALE + 0.5
    i = 2047.0 if r > 1.0 else (r * 2047.0 if r >= 0.0 else 0.0)
    k = int(i)
    j = min(k, 2046)
    f = i - k
    return samples[k] + (samples[j + 1] - samples[k]) * f


def natural_spline_slopes(xs, ys):
    """Knot slopes of the natural C2 cubic spline (tridiagonal system, Thomas algorithm)."""
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    lower = [0.0] * n
    diag = [0.0] * n
    upper = [0.0] * n
    rhs = [0.0] * n
    diag[0], upper[0], rhs[0] = 2.0, 1.0, 3.0 * d[0]
    for i in range(1, n - 1):
        lower[i], diag[i], upper[i] = h[i], 2.0 * (h[i - 1] + h[i]), h[i - 1]
        rhs[i] = 3.0 * (h[i] * d[i - 1] + h[i - 1] * d[i])
    lower[-1], diag[-1], rhs[-1] = 1.0, 2.0, 3.0 * d[-1]
    for i in range(1, n):
        f = lower[i] / diag[i - 1]
        diag[i] -= f * upper[i - 1]
        rhs[i] -= f * rhs[i - 1]
    m = [0.0] * n
    m[-1] = rhs[-1] / diag[-1]
    for i in range(n - 2, -1, -1):
        m[i] = (rhs[i] - upper[i] * m[i + 1]) / diag[i]
    return m


def spline_value(xs, ys, ms, k):
    """The spline at k; linear beyond the end knots (where a natural spline has no curvature)."""
    if k <= xs[0]:
        return ys[0] + ms[0] * (k - xs[0])
    if k >= xs[-1]:
        return ys[-1] + ms[-1] * (k - xs[-1])
    i = 0
    while k > xs[i + 1]:
        i += 1
    h = xs[i + 1] - xs[i]
    t = (k - xs[i]) / h
    t2 = t * t
    t3 = t2 * t
    return ((2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * ms[i] + (-2 * t3 + 3 * t2) * ys[i + 1]
            + (t3 - t2) * h * ms[i + 1])


class Shape:
    """y(k) = S / (1 + (k - k0)^p exp(v(k))) for k > k0 and S for k <= k0, with v a natural
    spline. The logistic form keeps y between 0 and S; (k - k0)^p gives the cut-off end p - 1
    vanishing derivatives."""

    def __init__(self, supply, k0, power):
        self.supply, self.k0, self.power = supply, k0, power

    def to_v(self, k, y):
        return math.log((self.supply - y) / y) - self.power * math.log(k - self.k0)

    def value(self, knots, k):
        if k <= self.k0:
            return self.supply
        xs, vs, ms = knots
        u = self.power * math.log(k - self.k0) + spline_value(xs, vs, ms, k)
        return self.supply / (1.0 + math.exp(u))


def build_curve(name, telling, resting, flat_end=None):
    """telling: values at TELLING_K; resting: list of (input x, output y)."""
    fixed = dict(zip(TELLING_K, telling))
    supply = telling[0]
    shape = Shape(supply, 0.0 if flat_end is None else float(flat_end), 2 if flat_end is None else 3)
    knots = {float(k): v for k, v in fixed.items() if k > shape.k0 and v < supply}
    positions = [position(x) for x, _ in resting]
    adjusted = [y for _, y in resting]

    for _ in range(60):
        pts = dict(knots)
        for p, y in zip(positions, adjusted):
            pts[p] = y
        xs = sorted(pts)
        vs = [shape.to_v(x, pts[x]) for x in xs]
        spline = (xs, vs, natural_spline_slopes(xs, vs))
        samples = [fixed[k] if k in fixed else shape.value(spline, float(k)) for k in range(N)]
        worst = 0.0
        for j, (x, y) in enumerate(resting):
            err = y - look_up(samples, x)
            adjusted[j] += err
            worst = max(worst, abs(err) / y)
        if worst < 1e-15:
            break

    # Remove the rounding residue: shift the two samples around each resting point together.
    for x, y in resting:
        k = int(position(x))
        err = y - look_up(samples, x)
        samples[k] += err
        samples[k + 1] += err

    check(name, samples, fixed, resting, flat_end)
    return samples, max(abs(samples[k + 1] - 2 * samples[k] + samples[k - 1]) for k in range(1, N - 1))


def check(name, samples, fixed, resting, flat_end):
    for k in range(1, N):
        assert samples[k] <= samples[k - 1], (name, k)
    for k, v in fixed.items():
        assert samples[k] == v, (name, k)
    for x, y in resting:
        assert abs(look_up(samples, x) - y) <= 1e-12 * y, (name, x)
    if flat_end is not None:
        assert all(s == fixed[0] for s in samples[: flat_end + 1]), name
        assert samples[flat_end + 1] < fixed[0], name


def resting_points(stage, curve_index):
    tube, bias = divmod(curve_index, 2)
    g = tube_gain(tube)
    if stage == "stage1":
        c = ENTRY2[bias][tube]
        return [(-c, (STAGE1_SUPPLY[bias] - c / STAGE1_BIAS_RATIO) / g)]
    if stage == "stage3":
        c = ENTRY13[bias][tube]
        return [(-c, (STAGE3_SUPPLY[bias] - c / STAGE3_BIAS_RATIO) / g)]
    if stage == "stage4":
        return [(-c, (STAGE4_SUPPLY - c / STAGE4_BIAS_RATIO) / tube_gain(t)) for t, c in enumerate(ENTRY14)]
    return []


def literal(v):
    text = "%.17g" % v
    return text if any(c in text for c in ".e") else text + ".0"


def format_curve(samples):
    lines = []
    for k in range(0, N, 4):
        lines.append("          " + ", ".join(literal(v) for v in samples[k : k + 4]) + ",")
    return "\n".join(lines)


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "dsp/TubeCurveData.cpp"
    parts = []
    reports = []
    for stage in ("stage1", "stage2", "stage3", "stage4"):
        curves = []
        for i, telling in enumerate(TELLING[stage]):
            flat_end = STAGE4_FLAT_END if stage == "stage4" else None
            samples, d2 = build_curve("%s[%d]" % (stage, i), telling, resting_points(stage, i), flat_end)
            reports.append(("%s[%d]" % (stage, i), d2))
            curves.append(samples)
        body = ",\n".join("    { %s,\n      {\n%s\n      } }" % ("0.0333333333", format_curve(s)) for s in curves)
        if stage == "stage4":
            parts.append("const TubeCurve stage4Curve =\n%s;\n" % body.replace("    {", "{", 1))
        else:
            parts.append("const TubeCurve %sCurves[6] = {\n%s\n};\n" % (stage, body))

    with open(out_path, "w") as f:
        f.write("// Generated by tools/generate_tube_curves.py; edit the generator, not this file.\n\n")
        f.write('#include "dsp/ValveTables.h"\n\nnamespace QMA\n{\n\n// clang-format off\n')
        f.write("\n".join(parts))
        f.write("// clang-format on\n\n} // namespace QMA\n")

    for name, d2 in reports:
        print("%-10s max |second difference| %.6g" % (name, d2))


if __name__ == "__main__":
    main()
