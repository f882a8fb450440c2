#include "common/ul_list.h"

#include <cassert>

void cULList::AddRange(const cULList& p) {
  assert(&p != this);
  lists_.insert(lists_.end(), p.lists_.begin(), p.lists_.end());
}

void cULList::RemoveLast() {
  if (!lists_.empty()) lists_.pop_back();
}
