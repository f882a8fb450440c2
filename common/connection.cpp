/*
 * Grows cConList by appending to its deque, which keeps earlier connections' addresses, and sets
 * or clears marks across all of it.
 */
#include "common/connection.h"

#include <cassert>

#include "common/unit.h"

void cConList::Add(cUnit* a, cUnit* b, std::string keyA, std::string keyB) {
  cons_.push_back(cCon{a, b, std::move(keyA), std::move(keyB), false});
}

size_t cConList::AddBlank(size_t n) {
  const size_t first = cons_.size();
  cons_.resize(first + n);
  return first;
}

void cConList::AddRange(const cConList& p) {
  // Appending a list to itself would grow cons_ while the loop reads it.
  assert(&p != this);
  for (const cCon& c : p.cons_) {
    const bool both = c.A != nullptr && c.B != nullptr;
    Add(both ? c.A : nullptr, both ? c.B : nullptr, c.keyA, c.keyB);
  }
}

void cConList::ClearAgain() {
  for (cCon& c : cons_) c.again = false;
}

void cConList::InitAgain(std::string_view cat, std::string_view val) {
  for (cCon& c : cons_) {
    if (c.A) c.A->SetData(cat, val);
    if (c.B) c.B->SetData(cat, val);
  }
}
