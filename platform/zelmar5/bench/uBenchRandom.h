#pragma once
// The deterministic number stream the benchmark programs make their rows from, so the measured
// operation and its hand-written baseline see the same data in every run.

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

}  // namespace mv
