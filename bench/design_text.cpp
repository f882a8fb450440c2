// The design file marks one pin of each power net as its source: a
// connector's pin carries its found values itself, a regulator's output takes
// its signal and level from the rating of its part. Every other power pin of
// a part of more than two pins is an input expecting the net's level and
// voltage.

#include "bench/design_text.h"

#include <string_view>
#include <vector>

#include "bench/bench_random.h"

namespace {

constexpr size_t kPinsPerNetTie = 100;

// The power nets of the board with their level and voltage.
struct cRail {
  std::string_view net, level, volt;
};
const cRail* RailOf(const std::string& net) {
  static const cRail rails[] = {{"GND", "L", "0"}, {"+3V3", "H", "3.3"}, {"+1V8", "H", "1.8"},
                                {"+5V", "H", "5"}, {"+1V2", "H", "1.2"}, {"VBAT", "H", "3.7"}};
  for (const cRail& rail : rails) {
    if (rail.net == net) return &rail;
  }
  return nullptr;
}

std::string RefType(const std::string& ref) {
  return ref.substr(0, ref.find_first_of("0123456789"));
}

// The pin that feeds each power net, by net index (-1: none, and for other
// nets): a connector's pin where one lies on the net, else an IC's pin (a
// regulator's output).
std::vector<int> PowerSources(const cSyntheticBoard& board) {
  std::vector<int> sources(board.nets.size(), -1);
  for (size_t n = 0; n < board.nets.size(); ++n) {
    if (!RailOf(board.nets[n].name)) continue;
    for (const char* kind : {"J", "U"}) {
      for (int p : board.nets[n].pins) {
        const cGenPart& part =
            board.parts[static_cast<size_t>(board.pins[static_cast<size_t>(p)].part)];
        if (sources[n] < 0 && part.pin_count > 2 && RefType(part.ref) == kind) sources[n] = p;
      }
    }
  }
  return sources;
}

// The source of a power net: a connector's pin carries its found values
// itself; a regulator's output gets its signal and level from the rating of
// its part, and its voltage here.
std::string SourceAttributes(const cRail& rail, const cGenPart& part) {
  const std::string level(rail.level), volt(rail.volt);
  std::string text = "IOTYPE:Out,cSIG:POW,cLOGIC:" + level + ",cVOLT:" + volt + ",";
  if (RefType(part.ref) == "J") text += "jSIG:POW,jLOGIC:" + level + ",";
  return text + "jVOLT:" + volt + ",";
}

// The design attributes of pin `i`, after the net it lies on and its part: power
// pins of parts of more than two pins, signal pins of those parts, and the
// pins of two-pin parts with the resistor's value and the open flag of a
// part not fitted.
std::string DesignAttributes(const cSyntheticBoard& board, int i, const std::vector<int>& sources,
                             cBenchRandom& rnd) {
  const cGenPin& pin = board.pins[static_cast<size_t>(i)];
  const cGenPart& part = board.parts[static_cast<size_t>(pin.part)];
  const cRail* rail = RailOf(board.nets[static_cast<size_t>(pin.net)].name);
  if (rail && sources[static_cast<size_t>(pin.net)] == i) return SourceAttributes(*rail, part);
  const std::string open = part.fitted ? "" : "IMP:0,";
  if (part.PassesWalk()) {
    const std::string value = RefType(part.ref) == "R" ? "VALUE:" + part.value + "," : "";
    return "IOTYPE:IO," + value + open;
  }
  if (rail) {
    return "IOTYPE:In,cSIG:POW,cLOGIC:" + std::string(rail->level) +
           ",cVOLT:" + std::string(rail->volt) + "," + open;
  }
  static const std::vector<std::string> dirs = {"In", "Out", "IO"};
  return "IOTYPE:" + rnd.Pick(dirs) + ",cSIG:SIG,cLOGIC:H," + open;
}

// Whether a net's name can stand in a record's key: no comment, item or
// field separator in it.
bool PlainName(const std::string& name) { return name.find_first_of("/,;:") == std::string::npos; }

// The pin count of every part of more than two pins, and "NonConnect" on
// every net of one pin.
void WritePartAndNetRecords(std::ostream& out, const cSyntheticBoard& board,
                            const std::string& prefix) {
  out << "[#] Pin counts and unconnected nets\n";
  for (const cGenPart& part : board.parts) {
    if (part.pin_count <= 2) continue;
    out << "[>]KEY:" << prefix << '.' << part.ref << ",;PinCount:" << part.pin_count << ",;\n";
  }
  for (const cGenNet& net : board.nets) {
    if (net.pins.size() != 1 || !PlainName(net.name)) continue;
    out << "[>]KEY:" << prefix << '.' << net.name << ",;R_TERMS:NonConnect,;\n";
  }
}

// Connectors (references "J...") are of the connector type "CN", on the
// part and on its pins.
void WriteConnectorTypes(std::ostream& out) {
  out << "[#] Connectors are of the connector type\n";
  out << "[>]TYPE:Ref,<AST>REF:J*,;RTYPE:CN,;\n";
  out << "[>]TYPE:Pin,<AST>REF:J*,;RTYPE:CN,;\n";
}

// A "[&]" record per hundred pins joining two signal nets, as a designer
// adds them for links the netlist lacks (solder jumpers, net ties).
void WriteNetTies(std::ostream& out, const cSyntheticBoard& board, const std::string& prefix,
                  cBenchRandom& rnd) {
  std::vector<std::string> names;
  for (const cGenNet& net : board.nets) {
    if (!RailOf(net.name) && PlainName(net.name)) names.push_back(net.name);
  }
  if (names.size() < 2) return;
  const size_t ties = board.pins.size() / kPinsPerNetTie;
  for (size_t i = 0; i < ties; ++i) {
    out << "[&]KeyA:" << prefix << '.' << rnd.Pick(names) << ",KeyB:" << prefix << '.'
        << rnd.Pick(names) << ",;\n";
  }
}

}  // namespace

void WriteDesignText(std::ostream& out, const cSyntheticBoard& board, const std::string& prefix,
                     uint64_t seed) {
  cBenchRandom rnd(seed);
  const std::vector<int> sources = PowerSources(board);
  out << "[#] Design data of the synthetic board\n";
  for (size_t i = 0; i < board.pins.size(); ++i) {
    const cGenPin& pin = board.pins[i];
    const cGenPart& part = board.parts[static_cast<size_t>(pin.part)];
    out << "[>]KEY:" << prefix << '.' << part.ref << '.' << pin.name << ",;"
        << DesignAttributes(board, static_cast<int>(i), sources, rnd) << ";\n";
  }
  WritePartAndNetRecords(out, board, prefix);
  WriteConnectorTypes(out);
  WriteNetTies(out, board, prefix, rnd);
}
