/*
 * Appending and trimming for cULList, whose lists are held by value.
 */
#include "common/ul_list.h"

#include <cassert>

void cULList::AddRange(const cULList& p) {
  assert(&p != this);
  lists_.insert(lists_.end(), p.lists_.begin(), p.lists_.end());
}

void cULList::AddRange(cULList&& p) {
  assert(&p != this);
  // An empty list takes over the whole vector in one swap.
  if (lists_.empty()) {
    lists_.swap(p.lists_);
    return;
  }
  for (cUnitList& list : p.lists_) lists_.push_back(std::move(list));
  p.lists_.clear();
}

void cULList::RemoveLast() {
  if (!lists_.empty()) lists_.pop_back();
}
