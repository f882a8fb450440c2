/*
 * Draws random walks over a synthetic board and mixes in reversed copies, shortened starts and
 * walks that turn back into their first part. cWalker keeps the board and a generator that it
 * shares with MakeSyntheticPaths, and it starts walks only at parts of more than two pins, or at
 * any part when no part has more. MakeSyntheticPaths keeps asking it for walks until it has
 * `count` of them. Because the walker and the loop draw from the same generator, the order of
 * their draws fixes the output for a given seed.
 */
#include "bench/synthetic_paths.h"

#include <algorithm>

#include "bench/bench_random.h"

namespace {

// Counted per net crossing, so the walk may pass four two-pin parts, and the fifth part it reaches
// ends it, whatever that part's size.
constexpr int kMaxHops = 4;  // parts of two pins passed in one walk

using cKind = cWalkStep::cKind;

class cWalker {
 public:
  cWalker(const cSyntheticBoard& board, cBenchRandom& rnd) : board_(board), rnd_(rnd) {
    for (size_t i = 0; i < board.parts.size(); ++i) {
      if (!board.parts[i].PassesWalk()) starts_.push_back(static_cast<int>(i));
    }
    if (starts_.empty()) {
      for (size_t i = 0; i < board.parts.size(); ++i) starts_.push_back(static_cast<int>(i));
    }
  }

  // A walk from a random pin of a part that ends walks.
  cWalk Walk() {
    const int part = rnd_.Pick(starts_);
    int pin = Part(part).first_pin + static_cast<int>(rnd_.Below(Pins(part)));
    cWalk walk = {{cKind::kPart, part}};
    for (int hops = 0;; ++hops) {
      const int net = Pin(pin).net;
      walk.push_back({cKind::kPin, pin});
      walk.push_back({cKind::kNet, net});
      const std::vector<int>& on_net = board_.nets[static_cast<size_t>(net)].pins;
      // A one-pin net ends the walk at a net, not at a part.
      if (on_net.size() < 2) return walk;
      const int other = OtherPinOnNet(on_net, pin);
      const int next = Pin(other).part;
      walk.push_back({cKind::kPin, other});
      walk.push_back({cKind::kPart, next});
      if (!Part(next).PassesWalk() || Pins(next) < 2 || hops == kMaxHops) return walk;
      // The two pins of the part are first_pin and first_pin + 1, so the sum minus `other` gives
      // the other pin: with first_pin 10 and other 11 it gives 10.
      pin = Part(next).first_pin * 2 + 1 - other;  // the other pin of a two-pin part
    }
  }

  // Another pin of the part that starts `walk`, when it has one.
  int OtherPinOfFirstPart(const cWalk& walk) {
    const int part = walk[0].index;
    if (Pins(part) < 2) return -1;
    const int first = Part(part).first_pin;
    // The offset 1 + Below(n - 1) lies in 1..n-1 from the start pin, wrapped mod n, so the start
    // pin itself is never chosen: with n 4, first 20, start 22 and a draw of 2 it gives 21.
    return first + (walk[1].index - first + 1 + static_cast<int>(rnd_.Below(Pins(part) - 1))) %
                       static_cast<int>(Pins(part));
  }

 private:
  const cGenPart& Part(int i) const { return board_.parts[static_cast<size_t>(i)]; }
  const cGenPin& Pin(int i) const { return board_.pins[static_cast<size_t>(i)]; }
  uint32_t Pins(int part) const { return static_cast<uint32_t>(Part(part).pin_count); }

  int OtherPinOnNet(const std::vector<int>& on_net, int pin) {
    const uint32_t n = static_cast<uint32_t>(on_net.size());
    uint32_t i = rnd_.Below(n);
    // The net has at least two pins here, so stepping to the next entry gives a different pin.
    if (on_net[i] == pin) i = (i + 1) % n;
    return on_net[i];
  }

  const cSyntheticBoard& board_;
  cBenchRandom& rnd_;
  std::vector<int> starts_;
};

// The walk turned back into its first part: part, another pin, the part
// again, then the walk as it was.
cWalk TurnBack(const cWalk& walk, int other_pin) {
  cWalk turned = {walk[0], {cKind::kPin, other_pin}};
  turned.insert(turned.end(), walk.begin(), walk.end());
  return turned;
}

}  // namespace

std::vector<cWalk> MakeSyntheticPaths(const cSyntheticBoard& board, int count, uint64_t seed) {
  std::vector<cWalk> paths;
  if (board.nets.empty() || count <= 0) return paths;
  cBenchRandom rnd(seed);
  cWalker walker(board, rnd);
  auto emit = [&](cWalk w) {
    if (static_cast<int>(paths.size()) < count) paths.push_back(std::move(w));
  };
  while (static_cast<int>(paths.size()) < count) {
    const cWalk walk = walker.Walk();
    cWalk reversed(walk.rbegin(), walk.rend());
    emit(walk);
    // Only walks that end at a part are reversed, so every walk starts at a part.
    if (walk.back().kind == cKind::kPart && rnd.Chance(50)) emit(reversed);
    if (rnd.Chance(15)) {
      const cWalk& whole = rnd.Chance(50) ? walk : reversed;
      // A walk holds at least part, pin and net, so the prefix takes 2 to size - 1 steps: with
      // size 7, from 2 to 6.
      const size_t length = 2 + rnd.Below(static_cast<uint32_t>(whole.size() - 2));
      emit(cWalk(whole.begin(), whole.begin() + static_cast<long>(length)));
    }
    const int other = walker.OtherPinOfFirstPart(walk);
    if (other >= 0 && rnd.Chance(5)) emit(TurnBack(walk, other));
  }
  return paths;
}
