#!/usr/bin/env python3
"""Writes dsp/TubeCurveData.cpp, the nineteen valve transfer curves.

How the curves are made: each curve is a cubic Hermite spline in the sample index k, through
fixed points: the measured values at k = 0, 256, 512, 768, 1023, 1024, 1280, 1536, 1792, 2047
and, for stages 1, 3 and 4, the resting point that the operating-point table implies (the output
at input -bias that makes the bias feedback stand still). The knot slopes are those of the C2
cubic spline (zero slope at the cut-off end, natural at full drive), passed through Hyman's
monotonicity filter, so a curve stays C2 wherever the filter leaves a slope alone and never
rises. The resting point falls between two samples; its knot value is nudged until the linear
interpolation of the two bracketing samples returns the resting output, and a last shift of
those two samples removes the rounding residue. Stage 4 is 305 up to k = 794 and joins its
falling part there with zero slope and zero curvature: one extra knot of free value (k = 860)
buys the second condition. Run: python3 tools/generate_tube_curves.py [output path].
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
STAGE4_FREE_KNOT = 860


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


def solve_linear(a, b):
    """Gaussian elimination with partial pivoting (small dense systems)."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            if f != 0.0:
                for cc in range(c, n + 1):
                    m[r][cc] -= f * m[c][cc]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        s = m[r][n] - sum(m[r][cc] * x[cc] for cc in range(r + 1, n))
        x[r] = s / m[r][r]
    return x


def spline_rows(xs):
    """Rows of the C2 conditions on slopes m and values y: for each interior knot i,
    h_i m_{i-1} + 2 (h_{i-1} + h_i) m_i + h_{i-1} m_{i+1} = 3 (h_i d_{i-1} + h_{i-1} d_i),
    with d the secants, expressed as linear forms in (m, y)."""
    n = len(xs)
    rows = []
    for i in range(1, n - 1):
        h0 = xs[i] - xs[i - 1]
        h1 = xs[i + 1] - xs[i]
        mc = [0.0] * n
        yc = [0.0] * n
        mc[i - 1] = h1
        mc[i] = 2.0 * (h0 + h1)
        mc[i + 1] = h0
        # right side moved left: -3 (h1 (y_i - y_{i-1}) / h0 + h0 (y_{i+1} - y_i) / h1)
        yc[i - 1] += 3.0 * h1 / h0
        yc[i] += -3.0 * h1 / h0 + 3.0 * h0 / h1
        yc[i + 1] += -3.0 * h0 / h1
        rows.append((mc, yc))
    return rows


def second_derivative_at_start(xs):
    """f''(x_0) of the Hermite cubic on the first interval as a form in (m, y):
    f''(0) = (6 d - 4 m0 - 2 m1) / h."""
    n = len(xs)
    h = xs[1] - xs[0]
    mc = [0.0] * n
    yc = [0.0] * n
    mc[0] = -4.0 / h
    mc[1] = -2.0 / h
    yc[0] = -6.0 / (h * h)
    yc[1] = 6.0 / (h * h)
    return mc, yc


def second_derivative_at_end(xs):
    """f''(x_n) of the last interval: (4 m_n + 2 m_{n-1} - 6 d) / h."""
    n = len(xs)
    h = xs[-1] - xs[-2]
    mc = [0.0] * n
    yc = [0.0] * n
    mc[-1] = 4.0 / h
    mc[-2] = 2.0 / h
    yc[-1] = 6.0 / (h * h)
    yc[-2] = -6.0 / (h * h)
    return mc, yc


def design_slopes(xs, ys, free_index=None):
    """C2 spline slopes with m_0 = 0 and a natural far end. With free_index, the value at that
    knot is an unknown too, fixed by the extra condition f''(x_0) = 0."""
    n = len(xs)
    rows = spline_rows(xs)
    rows.append(second_derivative_at_end(xs))
    start_slope = ([1.0 if i == 0 else 0.0 for i in range(n)], [0.0] * n)
    rows.append(start_slope)
    if free_index is not None:
        rows.append(second_derivative_at_start(xs))
    unknowns = n + (1 if free_index is not None else 0)
    a = []
    b = []
    for mc, yc in rows:
        row = mc[:]
        rhs = 0.0
        for i in range(n):
            if i == free_index:
                continue
            rhs -= yc[i] * ys[i]
        if free_index is not None:
            row.append(yc[free_index])
        a.append(row)
        b.append(rhs)
    assert len(a) == unknowns
    sol = solve_linear(a, b)
    ys = ys[:]
    if free_index is not None:
        ys[free_index] = sol[n]
    return sol[:n], ys


def hyman_filter(xs, ys, ms):
    """Limits each slope so every Hermite piece stays non-increasing. Returns the new slopes and
    the knots whose slope had to change (there the curve is only C1)."""
    n = len(xs)
    d = [(ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) for i in range(n - 1)]
    out = ms[:]
    changed = []
    for i in range(n):
        left = d[i - 1] if i > 0 else d[0]
        right = d[i] if i < n - 1 else d[-1]
        if left > 0.0 or right > 0.0:
            raise ValueError("data rise at knot %d" % i)
        limit = 3.0 * min(-left, -right)
        m = out[i]
        if m > 0.0:
            m = 0.0
        if -m > limit:
            m = -limit
        if m != out[i]:
            changed.append(i)
        out[i] = m
    return out, changed


def evaluate(xs, ys, ms, k):
    for i in range(len(xs) - 1):
        if xs[i] <= k <= xs[i + 1]:
            break
    if k == xs[i]:
        return ys[i]
    if k == xs[i + 1]:
        return ys[i + 1]
    h = xs[i + 1] - xs[i]
    t = (k - xs[i]) / h
    t2 = t * t
    t3 = t2 * t
    return ((2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * ms[i] + (-2 * t3 + 3 * t2) * ys[i + 1]
            + (t3 - t2) * h * ms[i + 1])


def build_curve(name, telling, resting, flat_end=None):
    """telling: values at TELLING_K; resting: list of (input x, output y)."""
    fixed = dict(zip(TELLING_K, telling))
    start = 0 if flat_end is None else flat_end
    knots = {k: v for k, v in fixed.items() if k >= start}
    if flat_end is not None:
        knots[flat_end] = fixed[0]
    positions = [position(x) for x, _ in resting]
    targets = [y for _, y in resting]
    adjusted = targets[:]
    free_k = STAGE4_FREE_KNOT if flat_end is not None else None

    for _ in range(60):
        pts = dict(knots)
        for p, y in zip(positions, adjusted):
            pts[p] = y
        if free_k is not None:
            pts[free_k] = 0.0
        xs = sorted(pts)
        ys = [pts[x] for x in xs]
        ms, ys = design_slopes(xs, ys, xs.index(free_k) if free_k is not None else None)
        ms, changed = hyman_filter(xs, ys, ms)
        samples = [fixed[0]] * N
        for k in range(start, N):
            samples[k] = fixed[k] if k in fixed else evaluate(xs, ys, ms, float(k))
        worst = 0.0
        for j, (x, y) in enumerate(resting):
            err = y - look_up(samples, x)
            adjusted[j] += err
            worst = max(worst, abs(err) / y)
        if worst < 1e-15:
            break

    # Remove the rounding residue: shift the two samples around each resting point together.
    for x, y in resting:
        i = position(x)
        k = int(i)
        err = y - look_up(samples, x)
        samples[k] += err
        samples[k + 1] += err

    report = {
        "clipped_slopes": [xs[i] for i in changed],
        "max_second_difference": max(abs(samples[k + 1] - 2 * samples[k] + samples[k - 1]) for k in range(1, N - 1)),
    }
    check(name, samples, fixed, resting, flat_end)
    return samples, report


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
            samples, report = build_curve("%s[%d]" % (stage, i), telling, resting_points(stage, i), flat_end)
            reports.append(("%s[%d]" % (stage, i), report))
            curves.append(samples)
        body = ",\n".join("    { %s,\n      {\n%s\n      } }" % ("0.0333333333", format_curve(s)) for s in curves)
        if stage == "stage4":
            parts.append("const TubeCurve stage4Curve =\n%s;\n" % body.replace("    {", "{", 1))
        else:
            parts.append("const TubeCurve %sCurves[6] = {\n%s\n};\n" % (stage, body))

    with open(out_path, "w") as f:
        f.write("// Generated by tools/generate_tube_curves.py; edit the generator, not this file.\n\n")
        f.write('#include "dsp/ValveTables.h"\n\nnamespace QMA\n{\n\n')
        f.write("\n".join(parts))
        f.write("\n} // namespace QMA\n")

    for name, report in reports:
        print("%-10s max |second difference| %.6g  slopes limited at k = %s"
              % (name, report["max_second_difference"], ", ".join("%.1f" % k for k in report["clipped_slopes"]) or "-"))


if __name__ == "__main__":
    main()
