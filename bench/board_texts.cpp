/*
 * Writes a synthetic board's netlist, bill of materials and tagged text file by walking its parts,
 * pins and nets in index order. A pin is named by its part's reference, a point and the pin's
 * name. Only the tagged text draws numbers, from a cBenchRandom seeded by the caller, so the same
 * board and seed give the same output.
 */
#include "bench/board_texts.h"

#include <string_view>
#include <vector>

#include "bench/bench_random.h"

namespace {

constexpr size_t kPinsPerNetLine = 12;
constexpr int kPinsPerConnectionRecord = 100;
constexpr int kPinsPerTrailingComment = 1000;

std::string PinToken(const cSyntheticBoard& board, int pin) {
  const cGenPin& p = board.pins[static_cast<size_t>(pin)];
  return board.parts[static_cast<size_t>(p.part)].ref + "." + p.name;
}

void WriteNetLines(std::ostream& out, const cSyntheticBoard& board, const cGenNet& net) {
  out << net.name << " ;";
  for (size_t i = 0; i < net.pins.size(); ++i) {
    // After every twelve pins the net goes on in a new line that starts with a blank, so a net of
    // 25 pins takes three lines.
    if (i > 0 && i % kPinsPerNetLine == 0) out << "\n ";
    out << ' ' << PinToken(board, net.pins[i]);
  }
  out << '\n';
}

void WriteCsvCell(std::ostream& out, const std::string& cell) {
  // Only a cell holding a comma is quoted, so that the row keeps its five columns.
  if (cell.find(',') == std::string::npos) {
    out << cell;
  } else {
    out << '"' << cell << '"';
  }
}

// The attributes of one pin, after the power net it lies on.
std::string PinAttributes(const std::string& net, const cGenPart& part, cBenchRandom& rnd) {
  if (net == "GND") return "IOTYPE:In,cSIG:GND,cLOGIC:L,cVOLT:0,";
  static const std::vector<std::pair<std::string_view, std::string_view>> supplies = {
      {"+3V3", "3.3"}, {"+1V8", "1.8"}, {"+5V", "5"}, {"+1V2", "1.2"}, {"VBAT", "3.7"}};
  for (const auto& [name, volt] : supplies) {
    if (net != name) continue;
    // A number is drawn only for parts of more than two pins, so every pin of such a part on a
    // supply net shifts the sequence for all later pins.
    const char* dir = part.pin_count > 2 && rnd.Chance(5) ? "Out" : "In";
    return std::string("IOTYPE:") + dir + ",cSIG:POW,cLOGIC:H,cVOLT:" + std::string(volt) + ",";
  }
  // Passable parts return before Pick, so they draw no number.
  if (part.PassesWalk()) return "IOTYPE:IO,";
  static const std::vector<std::string> dirs = {"In", "Out", "IO"};
  return "IOTYPE:" + rnd.Pick(dirs) + ",cSIG:SIG,cLOGIC:H,";
}

void WriteWildcardRecords(std::ostream& out) {
  out << "[#] Part attributes by reference pattern\n";
  out << "[>]<AST>REF:R*,TYPE:Ref,;TAIATU:50V,;\n";
  out << "[>]<NAST>REF:C**,TYPE:Ref,;TAIATU:25V,;\n";
  out << "[>]TYPE:Ref,<AST>RTYPE:U*,;PACKAGE:IC,;\n";
  out << "[>]<AST>KEY:*.Y*,;FTYPE:XTAL,;\n";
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
  out << "[#] Pin attributes of the synthetic board\n";
  for (size_t i = 0; i < board.pins.size(); ++i) {
    const cGenPin& pin = board.pins[i];
    const cGenPart& part = board.parts[static_cast<size_t>(pin.part)];
    const std::string& net = board.nets[static_cast<size_t>(pin.net)].name;
    out << "[>]KEY:" << prefix << '.' << part.ref << '.' << pin.name << ",;"
        << PinAttributes(net, part, rnd) << ";";
    // Pins 0, 1000, 2000 and so on get the trailing text, so any board with a pin has at least
    // one.
    if (i % kPinsPerTrailingComment == 0) out << " / checked";
    out << '\n';
  }
  WriteWildcardRecords(out);
  const uint32_t pins = static_cast<uint32_t>(board.pins.size());
  // There are pins / 100 records, so none for fewer than 100 pins. Both ends are drawn from all
  // the pins and may be the same pin.
  for (uint32_t i = 0; i < pins / kPinsPerConnectionRecord; ++i) {
    out << "[&]KeyA:" << prefix << '.' << PinToken(board, static_cast<int>(rnd.Below(pins)))
        << ",KeyB:" << prefix << '.' << PinToken(board, static_cast<int>(rnd.Below(pins)))
        << ",;\n";
  }
}
