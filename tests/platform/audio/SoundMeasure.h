// Measurements of a mono clip for the effect-levelling tests: the loudest 0.4 s of it
// and the share of its energy above a frequency. scripts/gen_sounds levels the effects
// by the same window (its `measure`), so the two agree on what "loud" is.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace tftest {

// Decibels of a power ratio; -200 for nothing at all.
inline double PowerDb(double ratio) {
    return ratio > 0 ? 10.0 * std::log10(ratio) : -200.0;
}

// RMS of the loudest `seconds` of the clip, in dB relative to full scale (a full-scale
// square wave is 0, a full-scale sine -3.01). A clip shorter than the window counts as
// padded with silence: a 0.1 s click is heard as quieter than 0.4 s of the same level,
// and the window says so.
inline double LoudestWindowDb(const std::vector<int16_t>& s, int rate, double seconds = 0.4) {
    const size_t w = size_t(std::lround(seconds * rate));
    if (w == 0 || s.empty()) return -200.0;
    std::vector<double> cum(s.size() + 1, 0.0);  // running sum of squares, full scale = 1
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = s[i] / 32768.0;
        cum[i + 1] = cum[i] + x * x;
    }
    double best = 0;
    if (s.size() <= w) best = cum.back();
    for (size_t i = 0; i + w <= s.size(); ++i) best = std::max(best, cum[i + w] - cum[i]);
    return PowerDb(best / double(w));
}

// Highest sample, in dB relative to full scale.
inline double PeakDb(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    return PowerDb(double(peak) * peak / (32768.0 * 32768.0));
}

// The share of the clip's energy at frequencies above `hz`, in dB (0: all of it, -10: a
// tenth). From a Fourier transform of the whole clip (zero-padded to a power of two), so
// the split is sharp at `hz`.
inline double EnergyAboveDb(const std::vector<int16_t>& s, int rate, double hz) {
    size_t n = 1;
    while (n < s.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size(); ++i) a[i] = s[i] / 32768.0;
    // Iterative radix-2 FFT.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * M_PI / double(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= wl;
            }
        }
    }
    // Bins 0..n/2 of a real signal; the ones between stand for their mirror too.
    double total = 0, above = 0;
    for (size_t k = 0; k <= n / 2; ++k) {
        const double e = std::norm(a[k]) * ((k == 0 || k == n / 2) ? 1.0 : 2.0);
        total += e;
        if (double(k) * rate / double(n) > hz) above += e;
    }
    return total > 0 ? PowerDb(above / total) : -200.0;
}

}  // namespace tftest
