#pragma once
// The deterministic number stream the benchmark programs make their rows from, so the measured
// operation and its hand-written baseline see the same data in every run; and keys chosen to
// collide in an unseeded hash (benchmarks and tests of the grouping).

#include <cstdint>

namespace mv {

struct XorShift {
  uint64_t state = 88172645463325252ull;
  uint64_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

// The integer whose plain 64-bit finalizer hash (multiply-xorshift, no seed) is `h`: keys made
// from hashes that share their low bits all fall into one place of a table hashed that way.
inline uint64_t UnmixedKey(uint64_t h) {
  auto inverse = [](uint64_t a) {  // multiplicative inverse modulo 2^64 (Newton's iteration)
    uint64_t x = a;
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
  };
  h ^= h >> 33;
  h *= inverse(0xc4ceb9fe1a85ec53ULL);
  h ^= h >> 33;
  h *= inverse(0xff51afd7ed558ccdULL);
  h ^= h >> 33;
  return h;
}

}  // namespace mv
