#pragma once
// cNetUnitList is the unit list that the netlist reader fills: a cUnitList
// with the operations that making part, pin and net units needs. Each unit
// is made in the run's arena and appended. An index by "REF", kept as units
// are added, finds a reference's part and all its units without walking the
// list; units must be added only through this class, and their "TYPE" and
// "REF" must not change meanwhile.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/unit_arena.h"
#include "common/unit_list.h"

class cNetUnitList {
 public:
  explicit cNetUnitList(cUnitArena& arena) : arena_(arena) {}
  cNetUnitList(const cNetUnitList&) = delete;
  cNetUnitList& operator=(const cNetUnitList&) = delete;

  // The first unit in list order whose "TYPE" is "Ref" and whose "REF"
  // equals `ref`, or null.
  cUnit* SearchRefUnit(std::string_view ref) const;
  // The unit appended last, or null while the list is empty.
  cUnit* GetLast() const { return units_.empty() ? nullptr : units_.back(); }

  // Append a new unit whose entries are set, in this order, to the values
  // given for "KEY", "DEVKEY", "TYPE", "RTYPE", "REFNUM", "REF" (and "PIN"),
  // or "KEY", "DEVKEY", "TYPE", "ALIAS" for a net.
  void Add(const std::string& key, const std::string& devkey, const std::string& type,
           const std::string& rtype, const std::string& refnum, const std::string& ref);
  void AddPin(const std::string& key, const std::string& devkey, const std::string& type,
              const std::string& rtype, const std::string& refnum, const std::string& ref,
              const std::string& pin);
  void AddNet(const std::string& key, const std::string& devkey, const std::string& type,
              const std::string& alias);

  // Every unit added with a "REF" equal to `ref`, in list order.
  const std::vector<cUnit*>& UnitsOfRef(std::string_view ref) const;

  const cUnitList& units() const { return units_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  template <typename V>
  using ByRef = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  cUnit* AddRefUnit(const std::string& key, const std::string& devkey, const std::string& type,
                    const std::string& rtype, const std::string& refnum, const std::string& ref);

  cUnitArena& arena_;
  cUnitList units_;
  ByRef<cUnit*> first_part_;
  ByRef<std::vector<cUnit*>> by_ref_;
  const std::vector<cUnit*> none_;
};
