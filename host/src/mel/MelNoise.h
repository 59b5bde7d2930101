#pragma once
// The MEL noise(x): a fixed 1-D gradient noise in [-1, 1]. The same x gives the same value
// in every run and on every machine (integer hashing, no state).
namespace kx::mel {
double melNoise(double x);
}
