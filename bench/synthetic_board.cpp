// The board is made in two passes: parts are drawn by weighted kinds until
// the pin budget is spent (test points of one pin fill the rest), then every
// pin is routed either to a power net by the rules of its part kind (ICs
// tie some pins to ground and to their supply, capacitors decouple a supply,
// resistors pull up) or into a shuffled pool that is cut into signal nets of
// one to five pins.

#include "bench/synthetic_board.h"

#include <algorithm>

#include "bench/bench_random.h"

namespace {

// How the pins of a kind of part are routed to the power nets.
enum class cWiring { kIc, kDecoupling, kPullUp, kTransistor, kConnector, kSignal };

// One kind of part: its reference prefix, its weight in the draw, how its pins are wired, and the
// lists it draws its pin count, package, value and maker from. A value that is repeated in a list
// is drawn more often, as 8 is among the IC pin counts.
struct cPartKind {
  std::string prefix;
  int weight;
  cWiring wiring;
  std::vector<int> pin_counts;
  std::vector<std::string> packages;  // empty: named after the pin count
  std::vector<std::string> values;    // empty: named after the pin count
  std::vector<std::string> makers;
};

// The weights add up to 92. MakeParts numbers parts by their kind's place in this list. J is the
// only kind with no values, so its parts take "Conn_01x" and their pin count.
const std::vector<cPartKind>& PartKinds() {
  // clang-format off
  static const std::vector<cPartKind> kinds = {
      {"R", 34, cWiring::kPullUp, {2}, {"R_0402_1005Metric", "R_0603_1608Metric"},
       {"10k", "4.7k", "100k", "0", "22", "1k", "47k", "2.2k", "49.9"},
       {"Yageo", "Vishay", "Panasonic", ""}},
      {"C", 34, cWiring::kDecoupling, {2},
       {"C_0402_1005Metric", "C_0603_1608Metric", "C_0805_2012Metric"},
       {"100nF", "1uF", "10uF", "22pF", "4.7uF", "0.1uF"},
       {"Murata Manufacturing Co., Ltd.", "Samsung Electro-Mechanics", "Taiyo Yuden", "Yageo"}},
      {"L", 3, cWiring::kSignal, {2}, {"L_1210_3225Metric"}, {"4.7uH", "10uH", "2.2uH"},
       {"Wurth Elektronik", "Bourns"}},
      {"FB", 2, cWiring::kSignal, {2}, {"L_0603_1608Metric"}, {"600R"}, {"Murata Electronics"}},
      {"D", 5, cWiring::kSignal, {2}, {"D_SOD-123", "LED_0603_1608Metric"},
       {"1N4148W", "BAT54", "LED_Green", "SMBJ5.0A"}, {"Diodes, Inc.", "ON Semiconductor"}},
      {"Y", 1, cWiring::kSignal, {2}, {"Crystal_SMD_3215-2Pin_3.2x1.5mm"}, {"32.768kHz"},
       {"Epson"}},
      {"Q", 4, cWiring::kTransistor, {3}, {"SOT-23"}, {"BSS138", "MMBT3904", "AO3401A"},
       {"ON Semiconductor", "Diodes, Inc.", "Alpha & Omega"}},
      {"J", 3, cWiring::kConnector, {2, 4, 6, 10, 20, 40}, {}, {}, {"Molex", "JST", "Amphenol"}},
      {"U", 6, cWiring::kIc, {5, 8, 8, 14, 16, 20, 28, 32, 48, 64, 100, 144, 256}, {},
       {"LM1117-3.3", "STM32F407VGTx", "TPS62130", "SN65DSI86", "TUSB8041", "LTC4020",
        "74LVC1G08", "MCP2221A"},
       {"Texas Instruments", "STMicroelectronics", "Analog Devices", "Microchip"}},
  };
  // clang-format on
  return kinds;
}

const cPartKind& PickKind(cBenchRandom& rnd) {
  const std::vector<cPartKind>& kinds = PartKinds();
  int total = 0;
  for (const cPartKind& k : kinds) total += k.weight;
  // The loop subtracts weights until r falls inside one: r = 70 passes R (leaving 36) and C
  // (leaving 2) and lands on L, whose weight is 3.
  int r = static_cast<int>(rnd.Below(static_cast<uint32_t>(total)));
  for (const cPartKind& k : kinds) {
    if (r < k.weight) return k;
    r -= k.weight;
  }
  return kinds.back();
}

std::string CountedPackage(const cPartKind& kind, int pins) {
  const std::string n = std::to_string(pins);
  // Only J and U, the kinds with no packages, come here: a 14-pin IC gets "SOIC-14…", a 48-pin one
  // "QFN-48…" and a 100-pin one "BGA-100…".
  if (kind.wiring == cWiring::kConnector) return "PinHeader_1x" + n + "_P2.54mm";
  if (pins <= 16) return "SOIC-" + n + "_3.9x9.9mm_P1.27mm";
  if (pins <= 64) return "QFN-" + n + "-1EP_7x7mm_P0.4mm";
  return "BGA-" + n + "_15.0x15.0mm";
}

// Ball names of a grid package ("A1", "B12", "AA3"), numbers otherwise.
std::string PinName(int i, int pin_count) {
  if (pin_count < 100) return std::to_string(i + 1);
  static const std::string rows = "ABCDEFGHJKLMNPRTUVWY";
  // The grid is square, with the smallest side whose square holds every pin: 10 for 100 pins, 16
  // for 256. Pin 17 of 100 lies in row 1 and column 8, so it is "B8"; the 20 row letters leave out
  // I, O, Q, S, X and Z.
  int side = 1;
  while (side * side < pin_count) ++side;
  const int row = i / side;
  const int n = static_cast<int>(rows.size());
  std::string name =
      row < n ? std::string(1, rows[row]) : std::string(1, rows[row / n - 1]) + rows[row % n];
  return name + std::to_string(i % side + 1);
}

void AddPart(cSyntheticBoard& board, cGenPart part, int pin_count) {
  // A part's pins are contiguous from first_pin, and each pin stays on net -1 until MakeNets gives
  // it a net.
  part.first_pin = static_cast<int>(board.pins.size());
  part.pin_count = pin_count;
  const int index = static_cast<int>(board.parts.size());
  for (int i = 0; i < pin_count; ++i) board.pins.push_back({index, PinName(i, pin_count), -1});
  board.parts.push_back(std::move(part));
}

// The draws come in a fixed order: package and value (each only when its list has entries), then
// maker, then fitted. Inserting or reordering a draw changes every later value for the same seed.
cGenPart DrawPart(const cPartKind& kind, int pins, int number, cBenchRandom& rnd) {
  cGenPart part;
  part.ref = kind.prefix + std::to_string(number);
  part.package = kind.packages.empty() ? CountedPackage(kind, pins) : rnd.Pick(kind.packages);
  part.value = kind.values.empty() ? "Conn_01x" + std::to_string(pins) : rnd.Pick(kind.values);
  part.maker = rnd.Pick(kind.makers);
  part.fitted = !rnd.Chance(3);
  return part;
}

cGenPart TestPoint(int number) {
  cGenPart part;
  part.ref = "TP" + std::to_string(number);
  part.package = "TestPoint_Pad_D1.0mm";
  part.value = "TestPoint";
  return part;
}

// Parts of every kind, each kind numbered from 1, until `pin_count` pins.
std::vector<cWiring> MakeParts(cSyntheticBoard& board, int pin_count, cBenchRandom& rnd) {
  std::vector<cWiring> wiring;
  std::vector<int> numbers(PartKinds().size(), 0);
  int test_points = 0;
  int left = pin_count;
  while (left > 0) {
    const cPartKind& kind = PickKind(rnd);
    const int pins = rnd.Pick(kind.pin_counts);
    // A part too large for the pins left becomes a one-pin test point, so the board ends with
    // exactly pin_count pins. With 3 pins left and a 14-pin IC drawn, a TP takes one pin and the
    // loop draws again.
    if (pins > left) {
      AddPart(board, TestPoint(++test_points), 1);
      wiring.push_back(cWiring::kSignal);
      left -= 1;
      continue;
    }
    // The kind's index comes from its address in the static list that PickKind returns into. It
    // selects a counter per kind, so R1, R2… and C1, C2… count separately.
    const size_t k = static_cast<size_t>(&kind - PartKinds().data());
    AddPart(board, DrawPart(kind, pins, ++numbers[k], rnd), pins);
    wiring.push_back(kind.wiring);
    left -= pins;
  }
  return wiring;
}

const std::vector<std::string>& PowerNetNames() {
  static const std::vector<std::string> names = {"GND", "+3V3", "+1V8", "+5V", "+1V2", "VBAT"};
  return names;
}
// RoutePart's codes are indices into PowerNetNames: 0 is GND, 1 to 5 are supplies, and kSignal
// sends the pin to the pool.
constexpr int kGnd = 0;
constexpr int kSignal = -1;

int PickSupply(cBenchRandom& rnd) {
  // Of the values 0-99, 0-54 give +3V3, 55-74 +1V8, 75-86 +5V, 87-94 +1V2 and 95-99 VBAT.
  const uint32_t r = rnd.Below(100);
  if (r < 55) return 1;
  if (r < 75) return 2;
  if (r < 87) return 3;
  if (r < 95) return 4;
  return 5;
}

// The power net of each pin of one part, or kSignal.
std::vector<int> RoutePart(const cGenPart& part, cWiring wiring, cBenchRandom& rnd) {
  std::vector<int> nets(static_cast<size_t>(part.pin_count), kSignal);
  // The supply is drawn for every part, even where the wiring ignores it.
  const int supply = PickSupply(rnd);
  switch (wiring) {
    case cWiring::kIc:
      for (int& n : nets) {
        const uint32_t r = rnd.Below(100);
        // Of the values 0-99, 0-13 tie the pin to GND and 14-21 tie it to the supply.
        n = r < 14 ? kGnd : r < 22 ? supply : kSignal;
      }
      break;
    case cWiring::kDecoupling:
      // This yields exactly two codes, which fits only because every capacitor has two pins;
      // MakeNets reads one code per pin.
      if (rnd.Chance(55)) nets = {supply, kGnd};
      break;
    case cWiring::kPullUp:
      // Pull-ups set the first pin and transistors the second, so both need parts with that many
      // pins, as R (2) and Q (3) have.
      if (rnd.Chance(20)) nets[0] = supply;
      break;
    case cWiring::kTransistor:
      if (rnd.Chance(30)) nets[1] = kGnd;
      break;
    case cWiring::kConnector:
      // Code 3 is +5V.
      for (int& n : nets) n = rnd.Chance(10) ? kGnd : rnd.Chance(5) ? 3 : kSignal;
      break;
    case cWiring::kSignal:
      break;
  }
  return nets;
}

int AddNet(cSyntheticBoard& board, std::string name, std::vector<int> pins) {
  const int index = static_cast<int>(board.nets.size());
  for (int p : pins) board.pins[static_cast<size_t>(p)].net = index;
  board.nets.push_back({std::move(name), std::move(pins)});
  return index;
}

// A signal net's name in one of the styles of a schematic netlist; the
// counter keeps named signals unique.
std::string SignalNetName(const cSyntheticBoard& board, int first_pin, int counter,
                          cBenchRandom& rnd) {
  static const std::vector<std::string> sheets = {"CPU",     "Power Supply", "USB Hub",
                                                  "Display", "Audio",        "Ethernet"};
  static const std::vector<std::string> signals = {"D",  "A",  "EN",  "SDA",     "SCL",
                                                   "TX", "RX", "CLK", "RESET_N", "GPIO"};
  const uint32_t style = rnd.Below(100);
  const cGenPin& pin = board.pins[static_cast<size_t>(first_pin)];
  // Below 45 the net is named after its first pin, as "Net-(R12-Pad2)"; from 45 to 84 it takes a
  // sheet path, as "/CPU/SDA17". Otherwise the counter is padded to five digits: 42 gives
  // "NET00042".
  if (style < 45) {
    return "Net-(" + board.parts[static_cast<size_t>(pin.part)].ref + "-Pad" + pin.name + ")";
  }
  if (style < 85) return "/" + rnd.Pick(sheets) + "/" + rnd.Pick(signals) + std::to_string(counter);
  std::string number = std::to_string(counter);
  if (number.size() < 5) number.insert(0, 5 - number.size(), '0');
  return "NET" + number;
}

int SignalNetSize(cBenchRandom& rnd) {
  // Of the values 0-99, 0-3 give one pin, 4-51 two, 52-76 three, 77-90 four and 91-99 five.
  const uint32_t r = rnd.Below(100);
  if (r < 4) return 1;  // an unconnected pin on a net of its own
  if (r < 52) return 2;
  if (r < 77) return 3;
  if (r < 91) return 4;
  return 5;
}

// Power nets come first, in PowerNetNames order and only when they have pins, so GND is net 0 only
// when some pin is grounded.
void MakeNets(cSyntheticBoard& board, const std::vector<cWiring>& wiring, cBenchRandom& rnd) {
  std::vector<std::vector<int>> power(PowerNetNames().size());
  std::vector<int> pool;
  for (size_t i = 0; i < board.parts.size(); ++i) {
    const cGenPart& part = board.parts[i];
    const std::vector<int> nets = RoutePart(part, wiring[i], rnd);
    for (int k = 0; k < part.pin_count; ++k) {
      const int pin = part.first_pin + k;
      const int net = nets[static_cast<size_t>(k)];
      std::vector<int>& pins = net == kSignal ? pool : power[static_cast<size_t>(net)];
      pins.push_back(pin);
    }
  }
  for (size_t n = 0; n < power.size(); ++n) {
    if (!power[n].empty()) AddNet(board, PowerNetNames()[n], std::move(power[n]));
  }
  rnd.Shuffle(pool);
  int counter = 0;
  for (size_t at = 0; at < pool.size();) {
    // The last net takes what is left: with 3 pins left and 5 drawn it gets 3. Since every size is
    // at least 1, pins[0] exists.
    const size_t size = std::min(pool.size() - at, static_cast<size_t>(SignalNetSize(rnd)));
    std::vector<int> pins(pool.begin() + static_cast<long>(at),
                          pool.begin() + static_cast<long>(at + size));
    std::string name = SignalNetName(board, pins[0], ++counter, rnd);
    AddNet(board, std::move(name), std::move(pins));
    at += size;
  }
}

}  // namespace

cSyntheticBoard MakeSyntheticBoard(int pin_count, uint64_t seed) {
  cBenchRandom rnd(seed);
  cSyntheticBoard board;
  const std::vector<cWiring> wiring = MakeParts(board, pin_count, rnd);
  MakeNets(board, wiring, rnd);
  return board;
}
