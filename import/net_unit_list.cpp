/*
 * Builds the netlist's units in the arena and keeps two lookups by reference beside the list.
 * Every part and pin unit joins the per-reference list, and only the first unit typed "Ref" joins
 * the part lookup. Net units join the list alone, so neither lookup ever returns them.
 */
#include "import/net_unit_list.h"

#include "common/keywords.h"
#include "common/unit.h"

cUnit* cNetUnitList::SearchRefUnit(std::string_view ref) const {
  // The hash and std::equal_to<> are transparent, so the view is looked up without building a
  // std::string.
  const auto found = first_part_.find(ref);
  return found == first_part_.end() ? nullptr : found->second;
}

cUnit* cNetUnitList::AddRefUnit(const std::string& key, const std::string& devkey,
                                const std::string& type, const std::string& rtype,
                                const std::string& refnum, const std::string& ref) {
  cUnit* unit = arena_.New();
  unit->SetData(kw::KEY, key);
  unit->SetData(kw::DEVKEY, devkey);
  unit->SetData(kw::TYPE, type);
  unit->SetData(kw::RTYPE, rtype);
  unit->SetData(kw::REFNUM, refnum);
  unit->SetData(kw::REF, ref);
  units_.Add(unit);
  // operator[] makes the reference's vector on first use, so units appear in it in the order they
  // were added.
  by_ref_[ref].push_back(unit);
  // try_emplace leaves an existing entry alone, so a second "Ref" unit of one reference is still
  // listed but SearchRefUnit keeps returning the first.
  if (type == kw::Ref) first_part_.try_emplace(ref, unit);
  return unit;
}

void cNetUnitList::Add(const std::string& key, const std::string& devkey, const std::string& type,
                       const std::string& rtype, const std::string& refnum,
                       const std::string& ref) {
  AddRefUnit(key, devkey, type, rtype, refnum, ref);
}

void cNetUnitList::AddPin(const std::string& key, const std::string& devkey,
                          const std::string& type, const std::string& rtype,
                          const std::string& refnum, const std::string& ref,
                          const std::string& pin) {
  // "PIN" is set after the unit is filed, which is harmless because neither lookup uses it.
  AddRefUnit(key, devkey, type, rtype, refnum, ref)->SetData(kw::PIN, pin);
}

void cNetUnitList::AddNet(const std::string& key, const std::string& devkey,
                          const std::string& type, const std::string& alias) {
  cUnit* unit = arena_.New();
  unit->SetData(kw::KEY, key);
  unit->SetData(kw::DEVKEY, devkey);
  unit->SetData(kw::TYPE, type);
  unit->SetData(kw::ALIAS, alias);
  units_.Add(unit);
}

const std::vector<cUnit*>& cNetUnitList::UnitsOfRef(std::string_view ref) const {
  const auto found = by_ref_.find(ref);
  // Falls back to the member none_ rather than a temporary, so the returned reference stays valid.
  return found == by_ref_.end() ? none_ : found->second;
}
