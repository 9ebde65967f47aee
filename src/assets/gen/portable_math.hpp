#pragma once
// Sine, cosine, exponential, power and tanh made only of additions, multiplications and
// divisions (each exactly rounded by IEEE 754 on every processor), for the synthesised sounds.
// The C libraries' own functions differ in their last bit between glibc and the WebAssembly
// build's musl, and with them every sample that passes through one; these give the same bytes
// everywhere, to about 1e-12 of the true value.

#include <cmath>

namespace hoofbeat::assetgen::portable {

inline double sinReduced(double r) {
    // Taylor series on [-pi/2, pi/2]; the first term left out is below 1e-11 there.
    const double r2 = r * r;
    double term = r, sum = r;
    for (int k = 1; k <= 8; ++k) {
        term = -term * r2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

inline double sin(double x) {
    constexpr double pi = 3.14159265358979323846, tau = 2 * pi;
    double r = x - std::floor(x / tau + 0.5) * tau;  // [-pi, pi]
    if (r > pi / 2) r = pi - r;
    if (r < -pi / 2) r = -pi - r;
    return sinReduced(r);
}

inline double cos(double x) { return sin(x + 3.14159265358979323846 / 2); }

inline double exp(double x) {
    constexpr double ln2 = 0.69314718055994530942;
    if (x < -700) return 0;
    if (x > 700) return HUGE_VAL;
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2;  // |r| <= ln2 / 2
    double term = 1, sum = 1;
    for (int n = 1; n <= 14; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// Natural logarithm of a positive number.
inline double log(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);              // [0.5, 1)
    const double s = (m - 1) / (m + 1), s2 = s * s;  // |s| <= 1/3
    double term = s, sum = s;
    for (int k = 1; k <= 20; ++k) {
        term *= s2;
        sum += term / (2 * k + 1);
    }
    return 2 * sum + e * 0.69314718055994530942;
}

// A positive base to any power.
inline double pow(double base, double power) { return exp(power * log(base)); }

inline double tanh(double x) {
    if (x > 20) return 1;
    if (x < -20) return -1;
    const double e = exp(2 * x);
    return (e - 1) / (e + 1);
}

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float pow(float b, float p) {
    return static_cast<float>(pow(static_cast<double>(b), static_cast<double>(p)));
}
inline float tanh(float x) { return static_cast<float>(tanh(static_cast<double>(x))); }

}  // namespace hoofbeat::assetgen::portable
