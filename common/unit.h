#pragma once
// cUnit is the one record type of the system: parts, pins, nets, parameters,
// rules and results. It is an ordered list of entries (cInfo), each a
// category with a value and an attribute; categories are unique, compared
// byte for byte, and keep the order in which they were first set. A category
// the unit lacks reads as "NotHit".

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

struct cInfo {
  std::string cat;  // category name
  std::string val;  // the category's value
  std::string act;  // attribute text, saved as the entry's "ACT"

  const std::string& GetCat() const { return cat; }
  const std::string& GetVal() const { return val; }
  const std::string& GetAct() const { return act; }
};

class cUnit {
 public:
  cUnit() = default;
  // A unit whose entries are stored in `memory` (a run's arena).
  explicit cUnit(std::pmr::memory_resource* memory) : entries_(memory) {}

  // The value of `cat`, or "NotHit" when the unit has no such entry.
  const std::string& GetData(std::string_view cat) const;
  // Sets the value of `cat` in place, or appends a new entry whose
  // attribute is "NotHit".
  void SetData(std::string_view cat, std::string_view val);
  // Sets the attribute of `cat` in place, or appends a new entry whose value
  // is "NotHit" (so it still reads as absent).
  void SetActData(std::string_view cat, std::string_view act);
  // SetData(cat, val) followed by SetActData(cat, act), in one lookup.
  void SetEntry(std::string_view cat, std::string_view val, std::string_view act);
  // Merges `u` entry by entry: its value, then its attribute.
  void AddRange(const cUnit& u);
  void Clear() { entries_.clear(); }
  // Makes room for `n` entries in all, for a caller that knows how many
  // will come.
  void Reserve(size_t n) { entries_.reserve(n); }
  void RemoveLast();

  const std::pmr::vector<cInfo>& entries() const { return entries_; }
  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }

  // The unit's own attribute, saved on every line of the unit as "UnitACT"
  // and never restored by loading.
  const std::string& GetAct() const { return act; }
  std::string act;

 private:
  cInfo* Find(std::string_view cat);
  void Append(std::string_view cat, std::string_view val, std::string_view act);
  std::pmr::vector<cInfo> entries_;
};
