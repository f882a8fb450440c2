/*
 * Tests how cPrjCtrl writes a project as text and reads it back, and how it loads and saves
 * project files. Writing gives seven tagged sections in a fixed order, each preceded by a line
 * end, with one more line end at the close. Reading accepts the sections in any order, groups
 * lines into units and lists where their numbers change, and links connections and paths to units
 * by key. Every text load goes through Load, which also runs CheckProject, and the Describe
 * helpers flatten units and lists into short strings for comparison. The disk tests cover refusing
 * non-project files, whole-file replacement and write failures.
 */
#include "common/project_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/con_file.h"
#include "common/keywords.h"
#include "common/parallel.h"
#include "common/project_check.h"
#include "common/section_lines.h"
#include "common/unit.h"
#include "common/unit_file.h"
#include "tests/common/temp_folder.h"
#include "tests/test_names.h"

namespace {

namespace fs = std::filesystem;

// The exact error text a load returns, and writes to its error stream, when a number field cannot
// be read; tests compare it byte for byte.
constexpr char kUnreadable[] = "Error: [cCon2File::Text(cUnit *u)] *** error  異常発生\n";

// Returns the written text so whole outputs can be compared as strings.
std::string Write(const cProject& prj) {
  std::ostringstream out;
  cPrjCtrl::WriteProject(out, prj);
  return out.str();
}

// Loads `text` into `prj`; a project that loads must pass its check.
Status Load(cProject& prj, std::string_view text) {
  std::ostringstream err;
  Status status = cPrjCtrl::LoadProjectText(prj, text, "p.qmp", err);
  if (status.ok()) {
    // A non-fatal check, so the caller still gets the status and can assert on it.
    EXPECT_EQ(CheckProject(prj), std::nullopt);
  }
  return status;
}

// A unit as "cat=val" pairs (with "/act" when the attribute is not
// "NotHit"), joined by blanks.
std::string Describe(const cUnit& u) {
  std::string s;
  for (const cInfo& i : u.entries()) {
    if (!s.empty()) s += ' ';
    // For example, an entry A with value 1 and an empty attribute gives "A=1/", and with attribute
    // NotHit it gives "A=1".
    s += i.cat + '=' + i.val;
    if (i.act != "NotHit") s += '/' + i.act;
  }
  return s;
}

// Every unit in braces, so that units without entries show.
std::string Describe(const cUnitList& ul) {
  std::string s;
  for (const cUnit* u : ul) s += '{' + Describe(*u) + '}';
  return s;
}

// Every list in brackets.
std::string Describe(const cULList& ull) {
  std::string s;
  for (const cUnitList& ul : ull) s += '[' + Describe(ul) + ']';
  return s;
}

cUnit* AddUnit(cProject& prj, cUnitList& list,
               std::vector<std::pair<const char*, const char*>> data) {
  // The unit is allocated in the project's arena, so the project owns it and lists hold only
  // pointers; an empty data list gives a unit without entries.
  cUnit* u = prj.arena.New();
  for (const auto& [cat, val] : data) u->SetData(cat, val);
  list.Add(u);
  return u;
}

// A project with every section, empty units and lists among them, and the
// values the grammar writes in special ways.
void FillSample(cProject& prj) {
  prj.params.SetData("PSD_QM_X", "PASSED");
  // An empty value and an empty attribute are both written as NON, as the expected text below
  // shows.
  prj.params.SetData("Title", "");
  prj.params.SetActData("Title", "");
  AddUnit(prj, prj.files, {{"FILEPATH", "/tmp/a:b.net"}});
  cUnit* ic = AddUnit(prj, prj.units, {{"TYPE", "Ref"}, {"KEY", "IC1"}});
  ic->act = "ua";
  // Written as no lines at all, so the next unit keeps number 2 in the output and a reload
  // renumbers it to 1.
  cUnit* no_key = AddUnit(prj, prj.units, {});
  cUnit* pin = AddUnit(prj, prj.units, {{"TYPE", "Pin"}, {"KEY", "IC1.1"}, {"DEVKEY", "IC1"}});
  cUnit* net = AddUnit(prj, prj.units, {{"TYPE", "Net"}, {"KEY", "N1"}});
  prj.cons.Add(pin, net, "IC1.1", "N1");
  // A connection whose first key is empty is left out when written; one with only an empty second
  // key is written with "KEY_B:".
  prj.cons.Add(nullptr, nullptr, "", "x");
  prj.cons.Add(nullptr, nullptr, "IC1", "");
  prj.cons.Add(net, nullptr, "N1", "IC1.1");
  // Written as AGAIN:true, yet after a reload the text says false, as the rewritten output shows.
  prj.cons[3].again = true;
  cUnitList path;
  for (cUnit* u : {ic, pin, net}) path.Add(u);
  prj.paths.Add(path);
  // The empty path is written as "[PL_];" and the path holding only the keyless unit as
  // PLKEY:NotHit.
  prj.paths.Add(cUnitList());
  prj.paths.Add(cUnitList());
  prj.paths[2].Add(no_key);
  cUnitList rules0, rules2;
  cUnit* title = AddUnit(prj, rules0, {{"R_TITLE", "t"}});
  // An empty attribute on a rule entry is written as ACT:NON.
  title->SetActData("R_TITLE", "");
  // This empty rule unit is skipped, so the next one is written as UnitNumber 2; the empty list
  // added below makes the third list ULNumber 2, and a reload closes both gaps.
  AddUnit(prj, rules0, {});
  AddUnit(prj, rules0, {{"A", "1"}, {"B", "2"}});
  AddUnit(prj, rules2, {{"C", "3"}});
  prj.rules.Add(rules0);
  prj.rules.Add(cUnitList());
  prj.rules.Add(rules2);
  AddUnit(prj, prj.results, {{"Result", "OK"}});
}

TEST(ProjectFileTest, WriteReadWriteRoundTrip) {
  cProject first;
  FillSample(first);
  const std::string written = Write(first);
  EXPECT_EQ(
      written,
      "\n"
      "[PP_]UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:PSD_QM_X,VAL:PASSED,;\n"
      "[PP_]UnitACT:NON,InfoNumber:1,ACT:NON,CAT:Title,VAL:NON,;\n"
      "\n"
      "[FL_]UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:FILEPATH,VAL:/tmp/a:b.net,;\n"
      "\n"
      "[UL_]UnitNumber:0,UnitACT:ua,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Ref,;\n"
      "[UL_]UnitNumber:0,UnitACT:ua,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:IC1,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Pin,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:IC1.1,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:2,ACT:NotHit,CAT:DEVKEY,VAL:IC1,;\n"
      "[UL_]UnitNumber:3,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Net,;\n"
      "[UL_]UnitNumber:3,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:N1,;\n"
      "\n"
      "[CL_]KEY_A:IC1.1,KEY_B:N1,CON_A:IC1.1,CON_B:N1,AGAIN:false,;\n"
      "[CL_]KEY_A:IC1,KEY_B:,AGAIN:false,;\n"
      "[CL_]KEY_A:N1,KEY_B:IC1.1,CON_A:N1,AGAIN:true,;\n"
      "\n"
      "[PL_]PLKEY:IC1,PLKEY:IC1.1,PLKEY:N1,;\n"
      "[PL_];\n"
      "[PL_]PLKEY:NotHit,;\n"
      "\n"
      "[RL_]ULNumber:0,UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NON,CAT:R_TITLE,VAL:t,;\n"
      "[RL_]ULNumber:0,UnitNumber:2,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:A,VAL:1,;\n"
      "[RL_]ULNumber:0,UnitNumber:2,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:B,VAL:2,;\n"
      "[RL_]ULNumber:2,UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:C,VAL:3,;\n"
      "\n"
      "[ARL]UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:Result,VAL:OK,;\n"
      "\n");

  // Reading drops units and lists without entries, the units' own
  // attributes and the path whose key names no unit; it links every
  // connection and writes "ObjectType" on parts and nets.
  const std::string rewritten =
      "\n"
      "[PP_]UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:PSD_QM_X,VAL:PASSED,;\n"
      "[PP_]UnitACT:NON,InfoNumber:1,ACT:NON,CAT:Title,VAL:NON,;\n"
      "\n"
      "[FL_]UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:FILEPATH,VAL:/tmp/a:b.net,;\n"
      "\n"
      "[UL_]UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Ref,;\n"
      "[UL_]UnitNumber:0,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:IC1,;\n"
      "[UL_]UnitNumber:0,UnitACT:NON,InfoNumber:2,ACT:NotHit,CAT:ObjectType,VAL:Part,;\n"
      "[UL_]UnitNumber:1,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Pin,;\n"
      "[UL_]UnitNumber:1,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:IC1.1,;\n"
      "[UL_]UnitNumber:1,UnitACT:NON,InfoNumber:2,ACT:NotHit,CAT:DEVKEY,VAL:IC1,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:TYPE,VAL:Net,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:KEY,VAL:N1,;\n"
      "[UL_]UnitNumber:2,UnitACT:NON,InfoNumber:2,ACT:NotHit,CAT:ObjectType,VAL:Net,;\n"
      "\n"
      "[CL_]KEY_A:IC1.1,KEY_B:N1,CON_A:IC1.1,CON_B:N1,AGAIN:false,;\n"
      "[CL_]KEY_A:IC1,KEY_B:,CON_A:IC1,CON_B:NotHit,AGAIN:false,;\n"
      "[CL_]KEY_A:N1,KEY_B:IC1.1,CON_A:N1,CON_B:IC1.1,AGAIN:false,;\n"
      "\n"
      "[PL_]PLKEY:IC1,PLKEY:IC1.1,PLKEY:N1,;\n"
      "\n"
      "[RL_]ULNumber:0,UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NON,CAT:R_TITLE,VAL:t,;\n"
      "[RL_]ULNumber:0,UnitNumber:1,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:A,VAL:1,;\n"
      "[RL_]ULNumber:0,UnitNumber:1,UnitACT:NON,InfoNumber:1,ACT:NotHit,CAT:B,VAL:2,;\n"
      "[RL_]ULNumber:1,UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:C,VAL:3,;\n"
      "\n"
      "[ARL]UnitNumber:0,UnitACT:NON,InfoNumber:0,ACT:NotHit,CAT:Result,VAL:OK,;\n"
      "\n";
  cProject second;
  // Loading the first output and writing again gives the normalized text; loading that gives it
  // unchanged, so it is a fixed point of load and write.
  ASSERT_TRUE(Load(second, written).ok());
  EXPECT_EQ(Write(second), rewritten);

  cProject third;
  ASSERT_TRUE(Load(third, rewritten).ok());
  EXPECT_EQ(Write(third), rewritten);
}

TEST(ProjectFileTest, EmptyProjectIsEightLineEnds) {
  cProject prj;
  // One line end before each of the seven sections and one after the last, with no section lines
  // in between.
  EXPECT_EQ(Write(prj), "\n\n\n\n\n\n\n\n");
  cProject loaded;
  ASSERT_TRUE(Load(loaded, "\n\n\n\n\n\n\n\n").ok());
  EXPECT_EQ(Write(loaded), "\n\n\n\n\n\n\n\n");
}

// Each case loads one [UL_] text and compares the units it yields. A value runs to the next comma,
// and a later line of a category replaces its value and attribute in place. The tag must start the
// line in capitals, and a tag with nothing after it adds no unit. Reading starts in unit 0 and
// begins a new unit wherever UnitNumber changes by value, so a first line numbered otherwise
// leaves an empty unit before it, and a missing number leaves the unit unchanged.
TEST(ProjectFileTest, UnitLineGrammar) {
  struct Case {
    const char* name;
    std::string text;
    std::string units;
  } cases[] = {
      {"colon in a value", "[UL_]UnitNumber:0,CAT:PATH,VAL:C:\\data,;", "{PATH=C:\\data/}"},
      {"field name inside a value", "[UL_]CAT:X,VAL:a:CAT:b,;", "{b=a:CAT:b/}"},
      {"comma ends a value", "[UL_]CAT:X,VAL:a,b,ACT:z,;", "{X=a/z}"},
      {"NON is a text", "[UL_]UnitACT:NON,InfoNumber:0,ACT:NON,CAT:NON,VAL:NON,;", "{NON=NON/NON}"},
      {"tabs and blanks", "[UL_] C\tA T :\tKey 1\t,VAL : v ,;", "{Key 1= v /}"},
      {"no category", "[UL_]UnitNumber:0,VAL:v,;", "{}"},
      {"empty category", "[UL_]CAT:,VAL:v,;", "{}"},
      {"tail after the last comma", "[UL_]CAT:X,VAL:y;", "{X=/}"},
      {"unknown names", "[UL_]FOO:1,CAT:X,BAR,VAL:y,;", "{X=y/}"},
      {"later line of a category",
       "[UL_]CAT:A,VAL:1,ACT:a,;\n[UL_]CAT:B,VAL:2,;\n[UL_]CAT:A,VAL:3,ACT:c,;", "{A=3/c B=2/}"},
      {"CR LF line ends", "[UL_]CAT:A,VAL:1,;\r\n[UL_]CAT:B,VAL:2,;\r\n", "{A=1/ B=2/}"},
      {"lines not taken", "[UL_]\n[UL_]\r\n[UL\n[ul_]CAT:A,VAL:1,;\n [UL_]CAT:B,VAL:2,;\n", ""},
      {"number gaps",
       "[UL_]UnitNumber:0,CAT:A,VAL:1,;\n[UL_]UnitNumber:5,CAT:B,VAL:2,;\n"
       "[UL_]UnitNumber:9,CAT:C,VAL:3,;",
       "{A=1/}{B=2/}{C=3/}"},
      {"first number not 0", "[UL_]UnitNumber:2,CAT:A,VAL:1,;", "{}{A=1/}"},
      {"007 is 7", "[UL_]UnitNumber:007,CAT:A,VAL:1,;\n[UL_]UnitNumber:7,CAT:B,VAL:2,;",
       "{}{A=1/ B=2/}"},
      {"2abc is 2", "[UL_]UnitNumber:2abc,CAT:A,VAL:1,;\n[UL_]UnitNumber: 2,CAT:B,VAL:2,;",
       "{}{A=1/ B=2/}"},
      {"only changes count",
       "[UL_]UnitNumber:0,CAT:A,VAL:1,;\n[UL_]UnitNumber:1,CAT:B,VAL:2,;\n"
       "[UL_]UnitNumber:0,CAT:C,VAL:3,;",
       "{A=1/}{B=2/}{C=3/}"},
      {"number inside a value",
       "[UL_]UnitNumber:0,CAT:A,VAL:x:UnitNumber:1,;\n[UL_]UnitNumber:1,CAT:B,VAL:2,;",
       "{}{A=x:UnitNumber:1/ B=2/}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProject prj;
    ASSERT_TRUE(Load(prj, c.text).ok());
    EXPECT_EQ(Describe(prj.units), c.units);
  }
}

// The [UL_] lines of `text` as a section.
cSectionLines UnitSection(std::string_view text) {
  cSectionLines lines("[UL_]");
  // Splits at each line end, keeping it, and keeps only lines that start with the unit tag; a last
  // line without a line end runs to the end of the text.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (text.substr(start, 5) == "[UL_]") lines.Add(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Units read in groups on several threads are the units read at once, also
// where numbers repeat, skip, change twice in a line or are left out.
TEST(ProjectFileTest, UnitsReadInGroupsAreTheUnitsReadAtOnce) {
  std::string text;
  unsigned seed = 7;
  // A fixed-seed linear congruential generator, so every run builds the same text; next(n) returns
  // a value from 0 to n-1.
  auto next = [&seed](unsigned n) { return (seed = seed * 1103515245 + 12345) / 65536 % n; };
  int num = 3;
  for (int i = 0; i < 400; ++i) {
    std::string items = "CAT:C" + std::to_string(next(4)) + ",VAL:v" + std::to_string(i) + ",;";
    // Case 0 moves the number on by 0 to 2, case 1 sets it to 0 to 4, case 2 writes a line without
    // a number, case 3 puts a second number, one higher, after the first, case 4 puts a connection
    // line before the unit line, and the other three cases count up by one.
    switch (next(8)) {
      case 0:
        num += static_cast<int>(next(3));
        break;  // may stay the same
      case 1:
        num = static_cast<int>(next(5));
        break;  // may go back
      case 2:
        text += "[UL_]" + items + "\n";
        continue;  // no number
      case 3:
        items = "UnitNumber:" + std::to_string(num + 1) + "," + items;
        break;
      case 4:
        text += "[CL_]KEY_A:a,KEY_B:b,;\r\n";
        break;  // another section between
      default:
        ++num;
    }
    text += "[UL_]UnitNumber:" + std::to_string(num) + "," + items + "\n";
  }
  // The connection lines are filtered out here, so every load below sees the same unit lines.
  const cSectionLines lines = UnitSection(text);
  cUnitArena arena;
  cUnitList at_once;
  // The last argument is the number of pieces; 1 reads all lines as one group and gives the
  // reference result.
  ASSERT_TRUE(cUL2File::Load(lines, arena, at_once, 1));
  // Guards that the generated text yields enough units for splitting to matter.
  ASSERT_GT(at_once.size(), 100u);
  // Tries 2, 9, 16, 23, 30 and 37 pieces.
  for (size_t pieces = 2; pieces <= 40; pieces += 7) {
    SCOPED_TRACE(pieces);
    cUnitList in_groups;
    ASSERT_TRUE(cUL2File::Load(lines, arena, in_groups, pieces));
    EXPECT_EQ(Describe(in_groups), Describe(at_once));
  }
  // One unreadable number at the end must fail the whole load and leave the output list empty,
  // whether it is read as one piece or as eight.
  const std::string bad_text = text + "[UL_]UnitNumber:x,CAT:A,VAL:1,;\n";
  const cSectionLines bad = UnitSection(bad_text);
  for (size_t pieces : {1u, 8u}) {
    cUnitList out;
    EXPECT_FALSE(cUL2File::Load(bad, arena, out, pieces));
    EXPECT_TRUE(out.empty());
  }
}

// A project of several megabytes, which loading reads in pieces on several
// threads, saves as the same bytes, on one thread as on many.
TEST(ProjectFileTest, LargeProjectReadInPiecesSavesTheSameBytes) {
  const int units = 20000;
  std::string ul, cl, pl;
  for (int u = 0; u < units; ++u) {
    const std::string head = "[UL_]UnitNumber:" + std::to_string(u) + ",UnitACT:NON,InfoNumber:";
    const std::string key = Numbered("K", u);
    ul += head + "0,ACT:NotHit,CAT:KEY,VAL:" + key + ",;\n";
    ul += head + "1,ACT:NotHit,CAT:TYPE,VAL:Pin,;\n";
    ul += head + "2,ACT:a" + std::to_string(u % 7) + ",CAT:NAME,VAL:pin number " + key + ",;\n";
    // Each unit's connection and path point to a scattered unit, so links reach across the whole
    // list.
    const std::string next = Numbered("K", (u * 7919 + 1) % units);
    cl += "[CL_]KEY_A:" + key + ",KEY_B:" + next + ",CON_A:" + key + ",CON_B:" + next +
          ",AGAIN:false,;\n";
    pl += "[PL_]PLKEY:" + key + ",PLKEY:" + next + ",PLKEY:K" + std::to_string(u / 3) + ",;\n";
  }
  // Empty parameter and file sections give the leading line ends, and empty rule and result
  // sections give the trailing ones, matching the writer's layout byte for byte.
  const std::string text = "\n\n\n" + ul + "\n" + cl + "\n" + pl + "\n\n\n";
  ASSERT_GT(text.size(), size_t{4} << 20);
  // One worker, sixteen, and sixteen of which only three threads start.
  for (const auto& [workers, startable] : {std::pair{size_t{1}, cWorkerCountForTests::kAnyThreads},
                                           {size_t{16}, cWorkerCountForTests::kAnyThreads},
                                           {size_t{16}, size_t{3}}}) {
    SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(startable) + " start");
    // Forces the worker count for this iteration only; with 16 workers of which 3 start, loading
    // must still give the same result.
    cWorkerCountForTests forced(workers, startable);
    cProject prj;
    ASSERT_TRUE(Load(prj, text).ok());
    EXPECT_EQ(prj.units.size(), static_cast<size_t>(units));
    // For the last connection, (19999 · 7919 + 1) mod 20000 is 12082, written here as 12081 + 1; B
    // must be unit 12082, so keys resolve to units in file order.
    EXPECT_EQ(prj.cons[units - 1].B, prj.units[(units - 1) * 7919 % units + 1]);
    // EXPECT_TRUE on the comparison keeps a failure from printing two multi-megabyte strings.
    EXPECT_TRUE(Write(prj) == text);
  }
}

TEST(ProjectFileTest, ParameterUnitIgnoresNumbersAndOwnAttribute) {
  cProject prj;
  prj.params.SetData("B", "old");
  ASSERT_TRUE(Load(prj,
                   "[PP_]UnitACT:u,InfoNumber:5,CAT:A,VAL:1,;\n"
                   "[PP_]UnitNumber:3,InfoNumber:0,CAT:B,VAL:2,ACT:b,;\n"
                   "[PP_]CAT:C,;")
                  .ok());
  // B existed before the load, so its entry is updated in place and keeps its position; A and C
  // are appended, C with an empty value since its line has no VAL.
  EXPECT_EQ(Describe(prj.params), "B=2/b A=1/ C=/");
  // UnitACT on a parameter line is not kept, and UnitNumber and InfoNumber do not split the
  // parameters.
  EXPECT_EQ(prj.params.GetAct(), "");
}

TEST(ProjectFileTest, SectionsMayStandInterleaved) {
  cProject prj;
  ASSERT_TRUE(Load(prj,
                   "[CL_]KEY_A:k2,KEY_B:k1,AGAIN:false,;\n"
                   "[UL_]UnitNumber:0,CAT:KEY,VAL:k1,;\n"
                   "[PP_]CAT:P,VAL:p,;\n"
                   "[ARL]CAT:R,VAL:r,;\n"
                   "[UL_]UnitNumber:0,CAT:TYPE,VAL:Pin,;\n"
                   "[RL_]ULNumber:0,UnitNumber:0,CAT:X,VAL:x,;\n"
                   "[UL_]UnitNumber:1,CAT:KEY,VAL:k2,;\n"
                   "[PL_]PLKEY:k1,PLKEY:k2,;\n")
                  .ok());
  EXPECT_EQ(Describe(prj.units), "{KEY=k1/ TYPE=Pin/}{KEY=k2/}");
  EXPECT_EQ(Describe(prj.params), "P=p/");
  EXPECT_EQ(Describe(prj.results), "{R=r/}");
  EXPECT_EQ(Describe(prj.rules), "[{X=x/}]");
  ASSERT_EQ(prj.cons.size(), 1u);
  // The connection stands before any unit line yet is linked, so linking happens after all
  // sections are read: KEY_A k2 names unit 1 and KEY_B k1 names unit 0.
  EXPECT_EQ(prj.cons[0].A, prj.units[1]);
  EXPECT_EQ(prj.cons[0].B, prj.units[0]);
  ASSERT_EQ(prj.paths.size(), 1u);
  EXPECT_EQ(prj.paths[0][1], prj.units[1]);
  // However the sections stand in the input, the parameters are written first.
  EXPECT_EQ(Write(prj).substr(0, 6), "\n[PP_]");
}

// A byte-order mark before the first line is skipped, so that line is read;
// the save holds no mark.
TEST(ProjectFileTest, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string text = "[PP_]CAT:P,VAL:p,;\n[UL_]UnitNumber:0,CAT:KEY,VAL:k1,;\n";
  cProject plain, marked;
  ASSERT_TRUE(Load(plain, text).ok());
  // Without skipping the mark, the first line would not start with its tag.
  ASSERT_TRUE(Load(marked, "\xEF\xBB\xBF" + text).ok());
  EXPECT_EQ(Describe(marked.params), "P=p/");
  EXPECT_EQ(Write(marked), Write(plain));
}

// Each case loads [RL_] lines and compares the rule lists. A list begins where ULNumber changes
// and a unit where UnitNumber changes, compared by value, so 007 equals 7 and 2abc reads as 2. A
// missing number keeps the previous one, so after a list change the carried unit number 3 makes a
// later UnitNumber:3 add to the same unit. A new list always begins a new unit, and a line without
// category still opens an empty unit. Unlike units, a first ULNumber other than 0 adds no empty
// list before it.
TEST(ProjectFileTest, RuleListGrouping) {
  struct Case {
    const char* name;
    std::string text;
    std::string rules;
  } cases[] = {
      {"lists and units",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n[RL_]ULNumber:0,UnitNumber:0,CAT:B,VAL:2,;\n"
       "[RL_]ULNumber:0,UnitNumber:1,CAT:C,VAL:3,;\n[RL_]ULNumber:1,UnitNumber:0,CAT:D,VAL:4,;",
       "[{A=1/ B=2/}{C=3/}][{D=4/}]"},
      {"missing numbers are unchanged",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n"
       "[RL_]UnitNumber:1,CAT:B,VAL:2,;\n[RL_]CAT:C,VAL:3,;",
       "[{A=1/}{B=2/ C=3/}]"},
      {"new list with the same unit number",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:1,UnitNumber:0,CAT:B,VAL:2,;",
       "[{A=1/}][{B=2/}]"},
      {"new list keeps the unit number",
       "[RL_]ULNumber:0,UnitNumber:3,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:1,CAT:B,VAL:2,;\n[RL_]UnitNumber:3,CAT:C,VAL:3,;",
       "[{A=1/}][{B=2/ C=3/}]"},
      {"gaps and a first line that is not 0",
       "[RL_]ULNumber:4,UnitNumber:3,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:9,UnitNumber:7,CAT:B,VAL:2,;",
       "[{A=1/}][{B=2/}]"},
      {"007 and 2abc",
       "[RL_]ULNumber:7,UnitNumber:2,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:007,UnitNumber:2abc,CAT:B,VAL:2,;",
       "[{A=1/ B=2/}]"},
      {"numbers only matter where they change",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:1,UnitNumber:0,CAT:B,VAL:2,;\n"
       "[RL_]ULNumber:0,UnitNumber:0,CAT:C,VAL:3,;",
       "[{A=1/}][{B=2/}][{C=3/}]"},
      {"a line without category still begins a unit",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n"
       "[RL_]ULNumber:0,UnitNumber:1,VAL:x,;\n"
       "[RL_]ULNumber:0,UnitNumber:2,CAT:B,VAL:2,;",
       "[{A=1/}{}{B=2/}]"},
      {"interleaved",
       "[RL_]ULNumber:0,UnitNumber:0,CAT:A,VAL:1,;\n[UL_]UnitNumber:0,CAT:U,VAL:u,;\n"
       "[RL_]ULNumber:0,UnitNumber:0,CAT:B,VAL:2,;",
       "[{A=1/ B=2/}]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProject prj;
    ASSERT_TRUE(Load(prj, c.text).ok());
    EXPECT_EQ(Describe(prj.rules), c.rules);
  }
}

TEST(ProjectFileTest, NumberThatIsNoNumberFailsTheLoad) {
  // Each text has a number field that is not a number, is empty or is too large to hold, in the
  // unit, file, result and rule sections.
  const std::string cases[] = {
      "[UL_]UnitNumber:abc,CAT:A,VAL:1,;",
      "[UL_]UnitNumber:0,CAT:A,VAL:1,;\n[UL_]UnitNumber:,CAT:B,VAL:2,;",
      "[FL_]UnitNumber:x1,CAT:A,VAL:1,;",
      "[ARL]UnitNumber:99999999999,CAT:A,VAL:1,;",
      "[RL_]ULNumber:abc,UnitNumber:0,CAT:A,VAL:1,;",
      "[RL_]ULNumber:0,UnitNumber:abc,CAT:A,VAL:1,;",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    cProject prj;
    const Status status = Load(prj, text);
    // The load fails with exit code 1 and only the fixed unreadable text, with nothing for
    // standard output.
    EXPECT_EQ(status.exit_code(), 1);
    EXPECT_EQ(status.err(), kUnreadable);
    EXPECT_EQ(status.out(), "");
  }
}

TEST(ProjectFileTest, ConnectionLines) {
  cProject prj;
  ASSERT_TRUE(Load(prj,
                   "[UL_]UnitNumber:0,CAT:KEY,VAL:a:b,;\n"
                   "[CL_]KEY_A:a:b,KEY_B:c,d,AGAIN:true,;\n"
                   "[CL_]x,K EY_A:k,KEY_B:\tm n,;\n"
                   "[CL_]KEY_B:only,AGAIN:true,;\n")
                  .ok());
  // The expectations show that keys keep colons and inner blanks, that AGAIN reads false after a
  // project load even where the line says true, and that the line without KEY_A is kept with an
  // empty key.
  ASSERT_EQ(prj.cons.size(), 3u);
  EXPECT_EQ(prj.cons[0].keyA, "a:b");
  EXPECT_EQ(prj.cons[0].keyB, "d");
  EXPECT_FALSE(prj.cons[0].again);
  EXPECT_EQ(prj.cons[0].A, prj.units[0]);
  // KEY_B names no unit, yet B is set to a unit whose TYPE is NULL.
  EXPECT_EQ(prj.cons[0].B->GetData(kw::TYPE), "NULL");
  EXPECT_EQ(prj.cons[1].keyA, "k");
  EXPECT_EQ(prj.cons[1].keyB, "m n");
  // Neither key names a unit, and each end still gets a unit of its own.
  EXPECT_NE(prj.cons[1].A, prj.cons[1].B);
  EXPECT_EQ(prj.cons[2].keyA, "");
  std::ostringstream cl;
  cCon2File::Text(cl, prj.cons, kw::TagCL);
  // An end linked to a NULL-type unit is written as NotHit, and the connection with an empty KEY_A
  // is left out.
  EXPECT_EQ(cl.str(),
            "[CL_]KEY_A:a:b,KEY_B:d,CON_A:a:b,CON_B:NotHit,AGAIN:false,;\n"
            "[CL_]KEY_A:k,KEY_B:m n,CON_A:NotHit,CON_B:NotHit,AGAIN:false,;\n");
}

TEST(ProjectFileTest, ConnectionMarkReadsTrueOnlyFromTrue) {
  const std::pair<const char*, bool> cases[] = {
      {"AGAIN:true,", true},     {"AGAIN:True,", false},  {"AGAIN:1,", false},
      {"AGAIN:\ttrue\t,", true}, {"AGAIN: true,", false}, {"AGAIN:true;", false},
  };
  for (const auto& [items, again] : cases) {
    SCOPED_TRACE(items);
    // True only for exactly "true" followed by a comma; tabs around it are trimmed but a blank is
    // not, and case matters.
    EXPECT_EQ(cCon2File::_1Gyo2Con(items).again, again);
  }
}

TEST(ProjectFileTest, PathKeysResolveToTheFirstUnitAndMissesAreDropped) {
  cProject prj;
  ASSERT_TRUE(Load(prj,
                   "[UL_]UnitNumber:0,CAT:KEY,VAL:a,;\n"
                   "[UL_]UnitNumber:1,CAT:TYPE,VAL:Ref,;\n"
                   "[UL_]UnitNumber:2,CAT:KEY,VAL:a,;\n"
                   "[UL_]UnitNumber:3,CAT:KEY,VAL:b,;\n"
                   "[UL_]UnitNumber:4,CAT:KEY,VAL:n,;\n"
                   "[UL_]UnitNumber:4,CAT:TYPE,VAL:NULL,;\n"
                   "[PL_]PLKEY:a,PLKEY:zz,PLKEY:b,;\n"
                   "[PL_]PLKEY:zz,;\n"
                   "[PL_];\n"
                   "[PL_]PLKEY:NotHit,PLKEY: a,;\n"
                   "[PL_]x:y,PLKEY:n,PLKEY:b,;\n")
                  .ok());
  // Copies each path into a vector so the whole result compares at once.
  std::vector<std::vector<cUnit*>> paths;
  for (const cUnitList& p : prj.paths) paths.emplace_back(p.begin(), p.end());
  const cUnitList& u = prj.units;
  // Key a resolves to unit 0, the first of two, and zz to nothing, and a path left empty is
  // dropped. NotHit resolves to unit 1, the first unit without KEY, while " a" with its blank
  // matches nothing. n, whose unit has TYPE NULL, is dropped.
  EXPECT_EQ(paths, (std::vector<std::vector<cUnit*>>{{u[0], u[3]}, {u[1]}, {u[3]}}));
}

TEST(ProjectFileTest, LoadingTwiceAppendsEverythingButParameters) {
  const std::string text =
      "[PP_]CAT:P,VAL:p,;\n[UL_]CAT:KEY,VAL:k,;\n[CL_]KEY_A:k,KEY_B:k,AGAIN:false,;\n"
      "[PL_]PLKEY:k,;\n[RL_]CAT:R,VAL:r,;\n";
  cProject prj;
  ASSERT_TRUE(Load(prj, text).ok());
  ASSERT_TRUE(Load(prj, text).ok());
  // Parameters are replaced by category, so P appears once, while units, connections, paths and
  // rules are appended.
  EXPECT_EQ(Describe(prj.params), "P=p/");
  EXPECT_EQ(prj.units.size(), 2u);
  EXPECT_EQ(prj.cons.size(), 2u);
  EXPECT_EQ(prj.paths.size(), 2u);
  EXPECT_EQ(prj.rules.size(), 2u);
  // The second load's connection links to the first unit with key k, so lookups search the whole
  // list, earlier units included.
  EXPECT_EQ(prj.cons[1].A, prj.units[0]);
}

using ProjectFileOnDiskTest = TempFolderTest;

// Checks `path` and saves `prj` to it, as a program does.
Status SaveTo(const cProject& prj, const std::string& path) {
  std::optional<cSaveTarget> target;
  // Checks the path first and fills target only when the check passes; the save runs only then,
  // and otherwise the check's status is returned.
  const Status checked = cPrjCtrl::OpenProjectSaveTarget(path, &target);
  return checked.ok() ? cPrjCtrl::Save_PrjFile(prj, *target) : checked;
}

TEST_F(ProjectFileOnDiskTest, MissingFileGivesEmptyContainersAndTheReadersTexts) {
  cProject prj;
  std::ostringstream err;
  const std::string path = dir_ / "none.qmp";
  // A missing file still loads without error: each section's reader reports its failure on err,
  // and the project stays empty.
  EXPECT_TRUE(cPrjCtrl::Load_PrjFile(prj, path, err).ok());
  EXPECT_EQ(err.str(), std::string("cUnit2File失敗\ncUL2File失敗\ncUL2File失敗\ncCon2File失敗\n"
                                   "cPath2File失敗\n") +
                           kUnreadable + "cUL2File失敗\n");
  EXPECT_EQ(Write(prj), "\n\n\n\n\n\n\n\n");
}

TEST_F(ProjectFileOnDiskTest, OpenedFileIsAnnouncedOnce) {
  const std::string path = dir_ / "p.qmp";
  // Written in text mode with CRLF line ends and a leading empty line, both of which loading
  // accepts.
  std::ofstream(path) << "\r\n[UL_]UnitNumber:0,CAT:KEY,VAL:k,;\r\n";
  cProject prj;
  std::ostringstream err;
  EXPECT_TRUE(cPrjCtrl::Load_PrjFile(prj, path, err).ok());
  EXPECT_EQ(err.str(), "opened " + path + "\n");
  EXPECT_EQ(Describe(prj.units), "{KEY=k/}");
}

// Another program's input is no project: given as the project to load, it
// is refused with its path before anything is loaded (no "opened" line);
// given as the output, it is not replaced, and the check before the load
// says so. A file of empty lines, an empty file, the section tags alone, a
// project with lines of its own (also one whose first project line comes
// late) and one saved with a byte-order mark are projects.
TEST_F(ProjectFileOnDiskTest, AFileThatIsNoProjectIsNeitherLoadedNorReplaced) {
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    bool replaced;
  } cases[] = {
      {"netlist", "$PACKAGES\nRES ! 10k ; R1\n$NETS\nVCC ; R1.1\n$END\n", false, false},
      {"tagged file", "[>]<AST>KEY:B.U1,;VALUE:10k,;\n", false, false},
      {"one line end", "\n", true, true},
      {"empty", "", true, true},
      {"the section tags alone", "[PP_]\n[FL_]\n[UL_]\n[CL_]\n[PL_]\n[RL_]\n[ARL]\n", true, true},
      {"notes among the project's lines", "notes\n[UL_]UnitNumber:0,CAT:KEY,VAL:k,;\n", true, true},
      {"a late project line", std::string(200000, '\n') + "notes\n[UL_]UnitNumber:0,;\n", true,
       true},
      {"a byte-order mark", "\xEF\xBB\xBF[PP_]CAT:P,VAL:p,;\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / "p.qmp";
    // Binary mode keeps the bytes exact, so the file sizes checked below match.
    std::ofstream(path, std::ios::binary) << c.bytes;
    cProject prj;
    std::ostringstream err;
    const Status loaded = cPrjCtrl::Load_PrjFile(prj, path, err);
    EXPECT_EQ(loaded.ok(), c.loads);
    // A loaded file is announced once; a refused one reports its path in the status and leaves err
    // and the project empty.
    if (c.loads) {
      EXPECT_EQ(err.str(), "opened " + path + "\n");
    } else {
      EXPECT_EQ(loaded.err(), "cannot read project file " + path + ": not a project file\n");
      EXPECT_EQ(err.str(), "");
      EXPECT_EQ(Write(prj), "\n\n\n\n\n\n\n\n");
    }
    std::optional<cSaveTarget> target;
    const Status checked = cPrjCtrl::OpenProjectSaveTarget(path, &target);
    // Saves an empty project of eight line ends, so a replaced file has size 8 and a kept one
    // keeps its old size.
    const Status saved = SaveTo(cProject(), path);
    EXPECT_EQ(checked.ok(), c.replaced);
    EXPECT_EQ(saved.ok(), c.replaced);
    if (!c.replaced) {
      const std::string want =
          "cannot write project file " + path + ": not a project file: not replaced\n";
      EXPECT_EQ(checked.err(), want);
      EXPECT_EQ(saved.err(), want);
    }
    EXPECT_EQ(fs::file_size(path), c.replaced ? 8u : c.bytes.size());
  }
}

TEST_F(ProjectFileOnDiskTest, SaveWritesTheWholeProjectOrNothing) {
  cProject prj;
  FillSample(prj);
  const std::string path = dir_ / "out.qmp";
  // The old file's longer content must not survive as a tail after the save.
  std::ofstream(path) << "\n[PP_]an older project's parameters, longer than nothing\n";
  ASSERT_TRUE(SaveTo(prj, path).ok());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), Write(prj));
  // The folder holds only the target, so no side file remains after saving.
  EXPECT_EQ(Files(), std::vector<std::string>{"out.qmp"});

  ASSERT_TRUE(cPrjCtrl::Clear_PrjFile(path).ok());
  // Clearing leaves a single byte.
  EXPECT_EQ(fs::file_size(path), 1u);
}

TEST_F(ProjectFileOnDiskTest, SaveKeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = dir_ / "p.qmp";
  std::ofstream(path) << "\n[PP_]old\n";
  // Mode is owner read and write plus group read, which the replaced file must keep.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(SaveTo(cProject(), path).ok());
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::file_size(path), 8u);

  // A target that may not be written is refused and nothing changes: one
  // below a file, and a read-only file for all but root, who may write any.
  cProject filled;
  FillSample(filled);
  // A path below a regular file cannot be created.
  std::vector<std::string> refused = {path + "/below"};
  // A root process may write a read-only file, so that case runs only for other users.
  if (geteuid() != 0) {
    fs::permissions(path, fs::perms::owner_read);
    refused.push_back(path);
  }
  for (const std::string& target : refused) {
    SCOPED_TRACE(target);
    EXPECT_EQ(SaveTo(filled, target).exit_code(), 1);
    EXPECT_EQ(fs::file_size(path), 8u);
    EXPECT_EQ(Files(), std::vector<std::string>{"p.qmp"});
  }
}

TEST_F(ProjectFileOnDiskTest, UnwritableTargetFailsWithItsPath) {
  fs::create_directory(dir_ / "folder");
  // One target's folder does not exist, and the other target is itself a folder.
  const std::string targets[] = {dir_ / "missing" / "out.qmp", dir_ / "folder"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const Status status = SaveTo(cProject(), target);
    EXPECT_EQ(status.exit_code(), 1);
    // The message must begin with the fixed text and the target path and end with a line end; the
    // rest is not compared.
    EXPECT_EQ(status.err().rfind("cannot write project file " + target + ": ", 0), 0u)
        << status.err();
    EXPECT_EQ(status.err().back(), '\n');
  }
  // The folder target is left as a folder, and no other file appears.
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(Files(), std::vector<std::string>{"folder"});
}

}  // namespace
