#include "bench/board_texts.h"

#include <string_view>
#include <vector>

#include "bench/bench_random.h"

namespace {

constexpr size_t kPinsPerNetLine = 12;
constexpr size_t kPinsPerConnectionRecord = 100;
constexpr int kPinsPerTrailingComment = 1000;

std::string PinToken(const cSyntheticBoard& board, int pin) {
  const cGenPin& p = board.pins[static_cast<size_t>(pin)];
  return board.parts[static_cast<size_t>(p.part)].ref + "." + p.name;
}

void WriteNetLines(std::ostream& out, const cSyntheticBoard& board, const cGenNet& net) {
  out << net.name << " ;";
  for (size_t i = 0; i < net.pins.size(); ++i) {
    if (i > 0 && i % kPinsPerNetLine == 0) out << "\n ";
    out << ' ' << PinToken(board, net.pins[i]);
  }
  out << '\n';
}

void WriteCsvCell(std::ostream& out, const std::string& cell) {
  if (cell.find(',') == std::string::npos) {
    out << cell;
  } else {
    out << '"' << cell << '"';
  }
}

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

// The attributes of pin `i`, after the net it lies on and its part: power
// pins of parts of more than two pins, signal pins of those parts, and the
// pins of two-pin parts with the resistor's value and the open flag of a
// part not fitted.
std::string PinAttributes(const cSyntheticBoard& board, int i, const std::vector<int>& sources,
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

void WriteWildcardRecords(std::ostream& out) {
  out << "[#] Part attributes by reference pattern\n";
  out << "[>]<AST>REF:R*,TYPE:Ref,;TAIATU:50V,;\n";
  out << "[>]<NAST>REF:C**,TYPE:Ref,;TAIATU:25V,;\n";
  out << "[>]TYPE:Ref,<AST>RTYPE:U*,;PACKAGE:IC,;\n";
  out << "[>]<AST>KEY:*.Y*,;FTYPE:XTAL,;\n";
  out << "[#] Connectors (references J...) are of the connector type, on the part and its pins\n";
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
  const size_t ties = board.pins.size() / kPinsPerConnectionRecord;
  for (size_t i = 0; i < ties; ++i) {
    out << "[&]KeyA:" << prefix << '.' << rnd.Pick(names) << ",KeyB:" << prefix << '.'
        << rnd.Pick(names) << ",;\n";
  }
}

}  // namespace

void WriteNetlist(std::ostream& out, const cSyntheticBoard& board) {
  out << "$PACKAGES\n";
  for (const cGenPart& part : board.parts) {
    out << part.package << " ! " << part.value << " ; " << part.ref << '\n';
  }
  out << "$NETS\n";
  for (const cGenNet& net : board.nets) WriteNetLines(out, board, net);
  out << "$END\n";
}

void WriteBom(std::ostream& out, const cSyntheticBoard& board) {
  out << "Ref,Value,Model,Maker,Imp\n";
  for (const cGenPart& part : board.parts) {
    out << part.ref << ',' << part.value << ',' << part.package << ',';
    WriteCsvCell(out, part.maker);
    out << ',' << (part.fitted ? "1" : "0") << '\n';
  }
}

void WriteTaggedText(std::ostream& out, const cSyntheticBoard& board, const std::string& prefix,
                     uint64_t seed) {
  cBenchRandom rnd(seed);
  const std::vector<int> sources = PowerSources(board);
  out << "[#] Pin attributes of the synthetic board\n";
  for (size_t i = 0; i < board.pins.size(); ++i) {
    const cGenPin& pin = board.pins[i];
    const cGenPart& part = board.parts[static_cast<size_t>(pin.part)];
    out << "[>]KEY:" << prefix << '.' << part.ref << '.' << pin.name << ",;"
        << PinAttributes(board, static_cast<int>(i), sources, rnd) << ";";
    if (i % kPinsPerTrailingComment == 0) out << " / checked";
    out << '\n';
  }
  WritePartAndNetRecords(out, board, prefix);
  WriteWildcardRecords(out);
  WriteNetTies(out, board, prefix, rnd);
}
