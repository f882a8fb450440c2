#pragma once
// cNetFile reads a netlist into part, pin and net units and their
// connections. The file has a package section ("$PACKAGES") and a net
// section ("$NETS" up to "$END"), in either order; markers are found
// anywhere inside a line; a byte-order mark at the file's start is
// skipped. Net lines 'NET ; U1.7 C1.2' make one net unit,
// one pin unit per pin token and one part unit per new reference, with a
// connection from the net and from the part to each pin; a line without
// ";" adds pins to the current net. Package lines 'PKG ! value ; U1 U2'
// then set "MODEL" on the named parts and their pins, and "IMP" "1" on the
// parts.
//
// Every "KEY" and "DEVKEY" made is the key prefix, ".", and a name; the key
// prefix is the prefix given, or the netlist's path when that is empty.
// The project file cannot hold a "," inside a value, so every "," of a
// stored value (a net name, a package value, the key prefix) is stored as
// the byte 0x02; pin lists still take "," as a separator.
// The units are made in the run's arena; the reader's lists only point at
// them and at its connections, which the caller appends to the project.

#include <string>
#include <string_view>
#include <vector>

#include "common/connection.h"
#include "common/status.h"
#include "common/unit_arena.h"
#include "import/net_unit_list.h"

class cNetFile {
 public:
  explicit cNetFile(cUnitArena& arena) : units_(arena) {}
  cNetFile(const cNetFile&) = delete;
  cNetFile& operator=(const cNetFile&) = delete;

  // Reads the netlist at `fname` with the key prefix `prefix`. A reader
  // loads one netlist. A file that cannot be opened fails with exit code 1
  // and its report texts, and nothing is read.
  Status LoadNetFile(const std::string& fname, const std::string& prefix);
  // The same on the netlist's text; `fname` only stands in for the prefix.
  void LoadNetText(std::string_view text, const std::string& fname, const std::string& prefix);

  // The two passes over the netlist's lines (text-mode lines, without
  // their line ends): first the net section, then the package section.
  void File2Net(const std::vector<std::string_view>& lines);
  void File2Package(const std::vector<std::string_view>& lines);

  // One net line or continuation line; returns the current net after it
  // (null while no net line has come).
  cUnit* _MakePinConNetRef(std::string_view buf, cUnit* net_prev);
  // One package line.
  void _MakePart(std::string_view buf);

  // The units made: for each net line its net, then for each pin token its
  // pin, followed by its part when the reference is new.
  const cUnitList& units() const { return units_.units(); }
  // The connections made, in the order made.
  const cConList& cons() const { return cons_; }
  const std::string& fname() const { return fname_; }
  const std::string& prefix() const { return prefix_; }

 private:
  void _MakePin(const std::string& token, cUnit* net);

  cNetUnitList units_;
  cConList cons_;
  std::string fname_;
  std::string prefix_;
  std::string key_prefix_;  // as stored in keys
};
