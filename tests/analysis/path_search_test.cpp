#include "analysis/path_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/keywords.h"
#include "common/project_file.h"
#include "tests/analysis/reference_search.h"
#include "tests/test_names.h"

namespace {

using Strings = std::vector<std::string>;

constexpr char kEmpty[] = "(empty)";

// The first line in which `ours` differs from `reference`, or nothing.
std::string FirstDifference(const std::string& ours, const std::string& reference) {
  std::istringstream a(ours), b(reference);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, x));
    const bool more_b = static_cast<bool>(std::getline(b, y));
    if (!more_a && !more_b) return "";
    if (x != y || more_a != more_b) {
      return "line " + std::to_string(line) + ":\n  ours      " + x + "\n  reference " + y;
    }
  }
}

// Random small boards in which every rule of the search has a chance to
// fire: parts of all types, pins of every direction with found and expected
// values, nets with and without signals, units marked from earlier runs,
// and connections in any order, doubled, looped back to their unit, between
// pins, or to keys that name no unit.
class cRandomBoard {
 public:
  explicit cRandomBoard(uint32_t seed) : rng_(seed) {}

  std::string ProjectText() {
    cProject prj;
    std::vector<cUnit*> parts, pins, nets, all;
    for (int i = 0, n = Between(1, 4); i < n; ++i) nets.push_back(Net(prj, i));
    for (int i = 0, n = Between(1, 5); i < n; ++i) {
      cUnit* part = Part(prj, i);
      parts.push_back(part);
      for (int k = 0, m = Between(1, 4); k < m; ++k) pins.push_back(PinOf(prj, part, k, parts));
    }
    if (Chance(20)) Add(prj, "TYPE=Other,KEY=O1,DEVKEY=" + Key(Pick(parts)));
    all.insert(all.end(), prj.units.begin(), prj.units.end());
    for (cUnit* pin : pins) {
      cUnit* part = prj.units.SearchUnit(kw::KEY, pin->GetData(kw::DEVKEY));
      if (Chance(90)) Connect(pin, Pick(nets));
      if (part && Chance(90)) Connect(pin, part);
    }
    for (int i = 0, n = Between(0, 4); i < n; ++i) Connect(Pick(all), Pick(all));
    if (Chance(15)) cons_.push_back(cCon{nullptr, nullptr, "Missing", Key(Pick(all))});
    if (Chance(50)) std::shuffle(cons_.begin(), cons_.end(), rng_);
    for (const cCon& c : cons_) prj.cons.Add(c);
    if (Chance(30)) AddOldPath(prj, all);
    std::ostringstream out;
    cPrjCtrl::WriteProject(out, prj);
    return WithEmptyValues(out.str());
  }

  std::string Mode() {
    return Pick(Strings{"GND", "Pow", "All", "In", "Out", "InOut", "NotHit", "Off"});
  }
  bool Chance(int percent) { return Between(0, 99) < percent; }

 private:
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  T Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(Between(0, static_cast<int>(v.size()) - 1))];
  }
  static std::string Key(const cUnit* u) { return u->GetData(kw::KEY); }
  // The project file stores an empty value as "NON"; a file written by hand
  // may hold one, and so do these boards: kEmpty stands for it until then.
  static std::string WithEmptyValues(std::string text) {
    const std::string from = "VAL:" + std::string(kEmpty) + ",";
    for (size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), "VAL:,");
    return text;
  }
  // "cat=value" with a value from `values`, or nothing, `percent` of the time.
  std::string Maybe(int percent, const std::string& cat, const Strings& values) {
    return Chance(percent) ? "," + cat + "=" + Pick(values) : "";
  }

  cUnit* Add(cProject& prj, const std::string& text) {
    cUnit* u = prj.arena.New();
    std::istringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
      const size_t eq = entry.find('=');
      u->SetData(entry.substr(0, eq), entry.substr(eq + 1));
    }
    prj.units.Add(u);
    return u;
  }
  cUnit* Net(cProject& prj, int i) {
    const std::string key = Chance(5) ? "NULL" : Numbered("N", i);
    return Add(prj, "TYPE=Net,KEY=" + key + Maybe(40, "jSIG", {"POW", kEmpty, "SIG"}) +
                        Maybe(10, "R_TERMS", {"NonConnect"}) + Maybe(10, "Passed", {"True"}));
  }
  cUnit* Part(cProject& prj, int i) {
    type_ = Pick(Strings{"U", "IC", "R", "R", "C", "L", "D", "X", "J", "FB"});
    return Add(prj, "TYPE=Ref,KEY=P" + std::to_string(i) + ",RTYPE=" + type_ +
                        Maybe(40, "PinCount", {"0", "1", "2", "3", "14"}) +
                        Maybe(10, "TermEach", {"NotTerm"}) + Maybe(10, "IMP", {"0", "1"}) +
                        Maybe(10, "Passed", {"True", "False"}));
  }
  cUnit* PinOf(cProject& prj, const cUnit* part, int k, const std::vector<cUnit*>& parts) {
    const std::string devkey = Chance(10) ? Key(Pick(parts)) : Key(part);
    const std::string type = Chance(5) ? "Net" : "Pin";
    return Add(prj, "TYPE=" + type + ",KEY=" + Key(part) + "." + std::to_string(k) +
                        ",DEVKEY=" + devkey + ",RTYPE=" + (Chance(90) ? type_ : "U") +
                        Maybe(80, "IOTYPE", {"In", "Out", "Out", "IO", kEmpty}) +
                        Maybe(60, "cSIG", {"POW", "SIG"}) + Maybe(60, "cLOGIC", {"H", "L", "NON"}) +
                        Maybe(40, "jSIG", {"POW", kEmpty, "NotHit", "SIG"}) +
                        Maybe(40, "jLOGIC", {"L", "H"}) + Maybe(30, "jVOLT", {"3.3", "0"}) +
                        Maybe(50, "VALUE", {kEmpty, "1K", "999", "4.7K", "1M", "10"}) +
                        Maybe(10, "IMP", {"0"}) + Maybe(10, "SearchStatus", {"End"}) +
                        Maybe(10, "Passed", {"True"}));
  }
  void Connect(cUnit* a, cUnit* b) {
    if (Chance(50)) std::swap(a, b);
    cons_.push_back(cCon{a, b, Key(a), Key(b)});
  }
  void AddOldPath(cProject& prj, const std::vector<cUnit*>& all) {
    cUnitList path;
    path.Add(Pick(all));
    path.Add(Pick(all));
    prj.paths.Add(path);
  }

  std::mt19937 rng_;
  std::string type_;        // "RTYPE" of the part being made
  std::vector<cCon> cons_;  // in netlist order, shuffled half of the time
};

struct cRun {
  std::string project, err;
};

// Loads `text`, runs the searches in `modes` one after the other with
// `search`, and gives the saved project and the error output after each.
template <typename Search>
std::vector<cRun> RunModes(const std::string& text, const Strings& modes, Search search) {
  cProject prj;
  std::ostringstream load_err;
  EXPECT_TRUE(cPrjCtrl::LoadProjectText(prj, text, "board.prj", load_err).ok());
  std::vector<cRun> runs;
  for (const std::string& mode : modes) {
    std::ostringstream err, saved;
    search(prj, mode, err);
    cPrjCtrl::WriteProject(saved, prj);
    runs.push_back({saved.str(), err.str()});
  }
  return runs;
}

TEST(PathSearchTest, SameProjectAsTheStraightforwardSearchOnRandomBoards) {
  size_t paths = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    cRandomBoard board(seed);
    const std::string text = board.ProjectText();
    Strings modes = seed % 3 == 0 ? Strings{"GND", "Pow", "All"} : Strings{};
    while (modes.size() < 4) modes.push_back(board.Mode());
    const std::vector<cRun> ours = RunModes(text, modes, cPrjCtrl::SearchPaths);
    const std::vector<cRun> reference = RunModes(text, modes, ReferenceSearchPaths);
    for (size_t i = 0; i < modes.size(); ++i) {
      SCOPED_TRACE("after " + modes[i]);
      ASSERT_EQ(FirstDifference(ours[i].project, reference[i].project), "");
      ASSERT_EQ(ours[i].err, reference[i].err);
    }
    for (size_t at = 0; (at = ours.back().project.find("[PL_]", at)) != std::string::npos; ++at) {
      ++paths;
    }
  }
  EXPECT_GT(paths, 1000u);  // the boards give the walks something to find
}

}  // namespace
