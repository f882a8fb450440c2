// The import reads the nets in file order: for each net its unit, then for
// each pin of the net the pin's unit, followed by the part's unit when the
// part is met for the first time; each pin is joined to its net and to its
// part. The package lines then give every part and its pins a "MODEL" and
// the part the flag "IMP".

#include "bench/board_project.h"

#include "common/keywords.h"

namespace {

// The text before the first digit, and the text from it.
std::string RefType(const std::string& ref) {
  return ref.substr(0, ref.find_first_of("0123456789"));
}
std::string RefNumber(const std::string& ref) {
  const size_t at = ref.find_first_of("0123456789");
  return at == std::string::npos ? "" : ref.substr(at);
}

cUnit* NewUnit(cProject& prj, const std::string& key, const std::string& devkey,
               const std::string& type) {
  cUnit* u = prj.arena.New();
  u->SetData(kw::KEY, key);
  u->SetData(kw::DEVKEY, devkey);
  u->SetData(kw::TYPE, type);
  prj.units.Add(u);
  return u;
}

cUnit* NewPartUnit(cProject& prj, const std::string& prefix, const cGenPart& part) {
  const std::string key = prefix + "." + part.ref;
  cUnit* u = NewUnit(prj, key, key, kw::Ref);
  u->SetData(kw::RTYPE, RefType(part.ref));
  u->SetData(kw::REFNUM, RefNumber(part.ref));
  u->SetData(kw::REF, part.ref);
  return u;
}

cUnit* NewPinUnit(cProject& prj, const std::string& prefix, const cGenPart& part,
                  const cGenPin& pin) {
  cUnit* u =
      NewUnit(prj, prefix + "." + part.ref + "." + pin.name, prefix + "." + part.ref, kw::Pin);
  u->SetData(kw::RTYPE, RefType(part.ref));
  u->SetData(kw::REFNUM, RefNumber(part.ref));
  u->SetData(kw::REF, part.ref);
  u->SetData(kw::PIN, pin.name);
  return u;
}

cUnit* NewNetUnit(cProject& prj, const std::string& prefix, const cGenNet& net) {
  const std::string key = prefix + "." + net.name;
  cUnit* u = NewUnit(prj, key, key, kw::Net);
  u->SetData(kw::ALIAS, net.name);
  return u;
}

void Connect(cProject& prj, cUnit* a, cUnit* b) {
  prj.cons.Add(a, b, a->GetData(kw::KEY), b->GetData(kw::KEY));
}

void ApplyPackages(const cSyntheticBoard& board, const cBoardUnits& units) {
  for (size_t i = 0; i < board.parts.size(); ++i) {
    const cGenPart& part = board.parts[i];
    units.parts[i]->SetData(kw::MODEL, part.value);
    units.parts[i]->SetData(kw::IMP, "1");
    for (int k = 0; k < part.pin_count; ++k) {
      units.pins[static_cast<size_t>(part.first_pin + k)]->SetData(kw::MODEL, part.value);
    }
  }
}

}  // namespace

cBoardUnits FillProjectAsImported(const cSyntheticBoard& board, const std::string& prefix,
                                  cProject& prj) {
  cBoardUnits units;
  units.parts.assign(board.parts.size(), nullptr);
  units.pins.assign(board.pins.size(), nullptr);
  for (const cGenNet& net : board.nets) {
    cUnit* net_unit = NewNetUnit(prj, prefix, net);
    units.nets.push_back(net_unit);
    for (int p : net.pins) {
      const cGenPin& pin = board.pins[static_cast<size_t>(p)];
      const cGenPart& part = board.parts[static_cast<size_t>(pin.part)];
      cUnit* pin_unit = NewPinUnit(prj, prefix, part, pin);
      units.pins[static_cast<size_t>(p)] = pin_unit;
      cUnit*& part_unit = units.parts[static_cast<size_t>(pin.part)];
      if (part_unit == nullptr) part_unit = NewPartUnit(prj, prefix, part);
      Connect(prj, net_unit, pin_unit);
      Connect(prj, part_unit, pin_unit);
    }
  }
  ApplyPackages(board, units);
  prj.params.SetData(kw::PSD_ + "QM_NetImport", kw::PASSED);
  return units;
}

void AddPaths(const std::vector<cWalk>& walks, const cBoardUnits& units, cProject& prj) {
  for (const cWalk& walk : walks) {
    cUnitList path;
    path.Reserve(walk.size());
    for (const cWalkStep& step : walk) {
      const size_t i = static_cast<size_t>(step.index);
      switch (step.kind) {
        case cWalkStep::cKind::kPart:
          path.Add(units.parts[i]);
          break;
        case cWalkStep::cKind::kPin:
          path.Add(units.pins[i]);
          break;
        case cWalkStep::cKind::kNet:
          path.Add(units.nets[i]);
          break;
      }
    }
    prj.paths.AddList(std::move(path));
  }
}
