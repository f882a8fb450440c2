#pragma once
// A small seeded number generator for the benchmark's synthetic boards. Its
// sequence is fixed by the seed alone, on every platform and standard library
// (the standard distributions are not), so generated files are byte-stable.

#include <cstdint>
#include <utility>
#include <vector>

class cBenchRandom {
 public:
  explicit cBenchRandom(uint64_t seed) : state_(seed) {}

  // The next number of the splitmix64 sequence.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // A number in [0, n); `n` must not be 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

  // True in `percent` of the calls.
  bool Chance(uint32_t percent) { return Below(100) < percent; }

  // One element of `items`, which must not be empty.
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }

  // Shuffles `items` in place (Fisher-Yates).
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[Below(static_cast<uint32_t>(i))]);
    }
  }

 private:
  uint64_t state_;
};
