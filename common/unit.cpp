#include "common/unit.h"

#include <cstring>

#include "common/keywords.h"

namespace {

// Whether category `a` is `b`. Many categories share a length and differ in
// their first byte ("cSIG", "jSIG"), which rejects them without a call.
bool SameCategory(const std::string& a, std::string_view b) {
  return a.size() == b.size() &&
         (b.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), b.size()) == 0));
}

}  // namespace

// Units hold a handful of entries, so a linear walk beats any index here.
cInfo* cUnit::Find(std::string_view cat) {
  for (cInfo& info : entries_) {
    if (SameCategory(info.cat, cat)) return &info;
  }
  return nullptr;
}

const std::string& cUnit::GetData(std::string_view cat) const {
  for (const cInfo& info : entries_) {
    if (SameCategory(info.cat, cat)) return info.val;
  }
  return kw::NotHit;
}

// Room for new entries: a unit of a few entries doubles its room; a full unit
// of more grows by one entry while it is small, then by a quarter. Programs
// append a few categories to many units whose entries were read at their
// exact size; growing by one keeps each new room in the size class of the
// old one, so the memory a unit gives back serves the next unit that grows.
namespace {

size_t GrownCapacity(size_t n) {
  if (n < 8) return n == 0 ? 1 : 2 * n;
  return n < 32 ? n + 1 : n + n / 4;
}

}  // namespace

void cUnit::Append(std::string_view cat, std::string_view val, std::string_view act) {
  if (entries_.size() == entries_.capacity()) {
    entries_.reserve(GrownCapacity(entries_.size()));
  }
  entries_.push_back(cInfo{std::string(cat), std::string(val), std::string(act)});
}

void cUnit::SetData(std::string_view cat, std::string_view val) {
  if (cInfo* info = Find(cat)) {
    info->val = val;
    return;
  }
  Append(cat, val, kw::NotHit);
}

void cUnit::SetActData(std::string_view cat, std::string_view act) {
  if (cInfo* info = Find(cat)) {
    info->act = act;
    return;
  }
  Append(cat, kw::NotHit, act);
}

void cUnit::SetEntry(std::string_view cat, std::string_view val, std::string_view act) {
  if (cInfo* info = Find(cat)) {
    info->val = val;
    info->act = act;
    return;
  }
  Append(cat, val, act);
}

// The room for the new categories is taken once, at its exact size: merges
// add a few entries to each of many units, and doubling the room of every
// unit would cost far more memory than the entries themselves.
void cUnit::AddRange(const cUnit& u) {
  if (&u == this) return;
  size_t added = 0;
  for (const cInfo& info : u.entries_) added += Find(info.cat) == nullptr ? 1 : 0;
  if (entries_.size() + added > entries_.capacity()) entries_.reserve(entries_.size() + added);
  for (const cInfo& info : u.entries_) SetEntry(info.cat, info.val, info.act);
}

void cUnit::RemoveLast() {
  if (!entries_.empty()) entries_.pop_back();
}
